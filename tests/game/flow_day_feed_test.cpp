/*
 * Tests the feeding step that follows a day: a hungry human takes food cards one at a time until
 * its need, held in food_value, is down to 0, and dies if the food runs out first. The tests lay
 * out humans and food, run a day, feed, and then check the lists, the recorded deaths and the
 * notice that opens. Where food is left over and the next-day notice is expected, a tent provides
 * the storage that keeps the sell prompt away.
 */
#include <gtest/gtest.h>

#include "flow_day_fixture.h"

namespace {

using flowtest::FlowDayFixture;
using flowtest::kFood1;
using flowtest::kFood2;
using flowtest::kFood3;
using flowtest::kSpearman;
using flowtest::kVillager;
using flowtest::kWood;

TEST_F(FlowDayFixture, FoodFliesToTheEaterOneCardAtATimeAndLeftoversKeepTheirFood) {
    spawn(flowtest::kTent, {0, 2, 0}, false);           // room for what is left
    fog::Card& h = spawn(kSpearman, {0, 0, 0}, false);  // needs 2
    fog::Card& one = spawn(kFood1, {-3, 0, 0}, false);
    fog::Card& three = spawn(kFood3, {3, 0, 0});
    // The card is destroyed when eaten, so its plain reference may not be used after feeding; the
    // Ref turns false instead.
    eng::Ref<fog::Card> first(one);
    int food_before = gc().had_food_value;
    run_day();

    click("Human_Eat");
    frames(15);  // half the flight
    ASSERT_TRUE(first);
    float gone = flowtest::apart(one.transform().position(), {-3, 0, 0});
    float left = flowtest::apart(one.transform().position(), h.transform().position());
    // Half way along a path of 3 units the card must be clear of both ends.
    EXPECT_GT(gone, 0.5f);
    EXPECT_GT(left, 0.5f);
    EXPECT_LT(flowtest::apart(three.transform().position(), {3, 0, 0}), 0.01f);  // waits its turn

    feed();
    EXPECT_FALSE(first);
    // The need of 2 takes the whole card worth 1 and then 1 of the 3, which leaves 2.
    EXPECT_EQ(three.food_value, 2);
    EXPECT_EQ(three.right_text->text(), "2");
    EXPECT_EQ(gc().had_food_value, food_before - 2);
    EXPECT_EQ(h.food_value, 0);
    EXPECT_TRUE(open(gc().notice_feed_end));
    EXPECT_TRUE(three.can_drag);  // a leftover can be moved again
}

TEST_F(FlowDayFixture, AHumanThatEatsEverythingAndStillNeedsFoodDies) {
    fog::Card& h = spawn(kVillager, {0, 0, 0}, false);
    spawn(kFood2, {-3, 0, 0}, false);
    spawn(kFood2, {3, 0, 0});
    run_day();
    // Set after the day has run, since a fresh start puts the need back. The food gives 2 + 2 = 4,
    // short of 5, so all of it is eaten and the human still dies.
    h.food_value = 5;
    feed();
    EXPECT_TRUE(gc().food_card_list.empty());
    EXPECT_TRUE(gc().human_card_list.empty());
    EXPECT_TRUE(open(gc().notice_one_die));
    EXPECT_EQ(gc().die_ids, std::vector<std::string>{kVillager});
    ASSERT_EQ(gc().die_poss.size(), 1u);
    EXPECT_LT(flowtest::apart(gc().die_poss[0], {0, 0, 0}), 1.0f);  // where it stood, give or take a nudge
    EXPECT_EQ(reports("human_hungry_die"), std::vector<std::string>{std::string(kVillager) + "2"});
}

TEST_F(FlowDayFixture, WithoutFoodEveryUnfedHumanDiesAndFedOnesLive) {
    fog::Card& fed = spawn(kVillager, {-2, 0, 0}, false);
    spawn(kVillager, {0, 0, 0}, false);
    spawn(kSpearman, {2, 0, 0});
    spawn("42020000000005", {4, 0, 0});  // a basic card, counted in the reports
    run_day();
    // With no need left, this villager lives although there is no food at all.
    fed.food_value = 0;
    feed();
    ASSERT_EQ(gc().human_card_list.size(), 1u);
    EXPECT_EQ(gc().human_card_list[0].get(), &fed);
    EXPECT_EQ(gc().die_ids, (std::vector<std::string>{kVillager, kSpearman}));
    EXPECT_EQ(reports("human_hungry_die"),
              (std::vector<std::string>{std::string(kVillager) + "2", std::string(kSpearman) + "2"}));
    EXPECT_EQ(reports("human_hungry_die_basic_count"), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(audio.by_name["die"], 2);
    EXPECT_TRUE(open(gc().notice_one_die));
    EXPECT_FALSE(gc().is_day_start);
}

TEST_F(FlowDayFixture, IdleLoneFoodFirstThenIdleStacksThenProducingOnes) {
    fog::Card& h = spawn(kVillager, {0, 2, 0}, false);
    fog::Card& busy = spawn(kFood1, {-4, 0, 0}, false);
    fog::Card& carrying = spawn(kFood1, {-1, 0, 0}, false);
    fog::Card& rider = spawn(kWood, {-1, -0.3f, -0.01f}, false);
    rider.Set_Child(carrying.transform());
    fog::Card& lone = spawn(kFood1, {3, 0, 0});
    // The bar only has to be showing to mark the stack as producing; no countdown is started.
    busy.show_decoration(fog::Card::Decoration::ProgressBar, true);  // its stack is producing

    // The carrying card is nearer to the human, about 2.2 units against 3.6, so being idle and
    // alone counts for more than distance.
    EXPECT_EQ(h.Find_food(), &lone);
    lone.Destroy_Card(lone.transform(), true, false);
    EXPECT_EQ(h.Find_food(), &carrying);

    // Eating it leaves what it carried behind, as a stack of its own (cards nearby may nudge it aside).
    eng::Vec3 rider_at = rider.transform().position();
    run_day();
    feed();
    EXPECT_EQ(rider.transform().parent(), nullptr);
    EXPECT_EQ(rider.cards.size(), 1u);
    EXPECT_LT(flowtest::apart(rider.transform().position(), rider_at), 0.8f);
    ASSERT_EQ(gc().food_card_list.size(), 1u);
    EXPECT_EQ(gc().food_card_list[0].get(), &busy);
    EXPECT_EQ(h.Find_food(), &busy);
}

TEST_F(FlowDayFixture, TheDayEndControlPressedTwiceFeedsOnce) {
    spawn(flowtest::kTent, {0, 2, 0}, false);
    fog::Card& h = spawn(kSpearman, {0, 0, 0}, false);  // needs 2
    for (float x : {-3.0f, -1.5f, 3.0f}) spawn(kFood1, {x, 0, 0}, false);
    frames(40);
    run_day();
    click("Human_Eat");
    // Fifteen frames are half a flight, so after three the first card is still in the air and the
    // second press falls in the middle of feeding. A need of 2 takes two of the three cards, and
    // one must remain.
    frames(3);
    click("Human_Eat");
    feed();
    EXPECT_EQ(gc().food_card_list.size(), 1u);
    EXPECT_EQ(h.food_value, 0);
    EXPECT_TRUE(open(gc().notice_feed_end));
}

}  // namespace
