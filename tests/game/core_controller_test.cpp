/*
 * Tests the totals the controller keeps as cards join and leave the board (coins, storage, food
 * and hunger) and the texts, play area and notices that follow from them. The fixture starts a
 * game before each test, and the cases then compare with values read beforehand or write the
 * controller's fields directly. After such a write a test calls Check_Storage_Level, Update_text
 * or Dis_Card_To_All, or spawns a card, to make the controller act on it.
 */
#include <gtest/gtest.h>

#include "common/game_fixture.h"

namespace {

using fog::Card;
using fogtest::GameFixture;

class ControllerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_game();
        // A clean board: whatever a new game lays out is not part of these cases.
        base_cards = gc().had_card_value;
        base_capacity = gc().all_card_value;
    }
    int base_cards = 0;
    int base_capacity = 0;
};

TEST_F(ControllerTest, ANewGameShowsItsBoardAndCountersBeforeAnyCard) {
    ASSERT_EQ(base_cards, 0);  // only the starter pack is out, still shut
    ASSERT_FALSE(gc().bg.empty());
    // storage_level is also the index into bg, so the level and the background on show have to
    // change together.
    EXPECT_TRUE(gc().bg[static_cast<size_t>(gc().storage_level)]->active_self());
    EXPECT_EQ(gc().coin_text->text(), "0");
    EXPECT_EQ(gc().storage_text->text(), "0/0" + gc().Get("bar_storage_1"));
}

TEST_F(ControllerTest, GetFallsBackToTheKeyAndFormatsNumberedArguments) {
    EXPECT_EQ(gc().Get("no_such_key_at_all"), "no_such_key_at_all");
    EXPECT_EQ(gc().Get("{0} and {1}"), "{0} and {1}");  // no arguments: unchanged, braces included
    // Arguments count from zero: {1} takes b and {0} takes a. {7} has no argument and stays as
    // written.
    EXPECT_EQ(gc().Get("{1}-{0}-{7}", {"a", "b"}), "b-a-{7}");
}

TEST_F(ControllerTest, RecipeListsFollowTheTableOrder) {
    ASSERT_TRUE(gc().stackRule.has_value());
    ASSERT_EQ(gc().need_list.size(), gc().stackRule->size());
    ASSERT_EQ(gc().get_list.size(), gc().stackRule->size());
    size_t i = 0;
    // Both lists are parallel to the table: position i belongs to its i-th rule. Lists filled in
    // another order would pair a need with the wrong result.
    for (const auto& [key, value] : *gc().stackRule) {
        EXPECT_EQ(gc().need_list[i], key);
        EXPECT_EQ(gc().get_list[i], value);
        ++i;
    }
}

TEST_F(ControllerTest, CountersFollowRegistrationByKind) {
    int coins = gc().coin_count, food = gc().had_food_value, eat = gc().all_food_value;
    spawn("10050111505102", {0, 0, 0}, false);  // villager: eats 1
    spawn("60010000000005", {1, 0, 0}, false);  // coin chest: holds 1
    for (int i = 0; i < 3; ++i) spawn("01000000000001", {-1.0f - i, 0, 0}, false);
    spawn("51010100000002", {2, 0, 0}, false);  // food worth 1
    // Three coin cards add 3 and the chest adds the 1 it holds. Storage also grows by 3, but from
    // the villager, the chest and the food.
    EXPECT_EQ(gc().coin_count, coins + 4);
    EXPECT_EQ(gc().had_card_value, base_cards + 3);  // coins never count against storage
    EXPECT_EQ(gc().all_food_value, eat + 1);
    EXPECT_EQ(gc().had_food_value, food + 1);
    EXPECT_EQ(gc().coin_text->text(), std::to_string(coins + 4));
}

// The id differs from the villager's only in its last two digits, yet the card stays out of the
// hunger total and the human list while still taking up storage.
TEST_F(ControllerTest, HumansFromPicture12OnDoNotEat) {
    int eat = gc().all_food_value;
    auto humans = gc().human_card_list.size();
    Card& c = spawn("10050111505113", {0, 0, 0}, false);  // picture number 13: index 12
    EXPECT_EQ(gc().all_food_value, eat);
    EXPECT_EQ(gc().human_card_list.size(), humans);
    EXPECT_EQ(gc().had_card_value, base_cards + 1);
    (void)c;
}

TEST_F(ControllerTest, EnemiesAndLocationsOnlyJoinTheRegistry) {
    auto n = gc().all_card_list.size();
    int cards = gc().had_card_value, coins = gc().coin_count;
    spawn("30990034508106", {0, 0, 0}, false);
    spawn("80000000000001", {1, 0, 0}, false);
    EXPECT_EQ(gc().all_card_list.size(), n + 2);
    EXPECT_EQ(gc().had_card_value, cards);
    EXPECT_EQ(gc().coin_count, coins);
}

TEST_F(ControllerTest, TwentiethCoinCompletesTaskFourteenOnce) {
    // One coin takes the total from 19 to exactly 20, which moves the task from 1 to 2. The next
    // coin makes 21 and leaves a task put back to 1 alone.
    gc().coin_count = 19;
    gc().task_prefs["task_14"] = 1;
    spawn("01000000000001", {0, 0, 0}, false);
    EXPECT_EQ(gc().task_prefs["task_14"], 2);

    gc().task_prefs["task_14"] = 1;
    spawn("01000000000001", {1, 0, 0}, false);  // already past 20
    EXPECT_EQ(gc().task_prefs["task_14"], 1);
}

TEST_F(ControllerTest, StorageLevelOnlyRisesAndLabelTurnsRedWhenOverCapacity) {
    gc().all_card_value = 30;
    gc().Check_Storage_Level();
    int level = gc().storage_level;
    // Capacity 35 gives level 1 and its bounds; going back to 30 afterwards must not lower the
    // level again.
    gc().all_card_value = 35;
    gc().Check_Storage_Level();
    EXPECT_EQ(gc().storage_level, std::max(level, 1));
    EXPECT_FLOAT_EQ(gc().max_x, 8.3f);
    EXPECT_FLOAT_EQ(gc().max_y, 2.2f);
    EXPECT_FLOAT_EQ(gc().min_x, -8.3f);
    EXPECT_FLOAT_EQ(gc().min_y, -4.3f);
    gc().all_card_value = 30;
    gc().Check_Storage_Level();
    EXPECT_EQ(gc().storage_level, 1);
    EXPECT_TRUE(gc().bg[1]->active_self());
    EXPECT_FALSE(gc().bg[0]->active_self());

    // 3 of 2 is over capacity and red, while 2 of 2 is just full and stays white. At level 1 the
    // label uses the text numbered 2, one above the level.
    gc().all_card_value = 2;
    gc().had_card_value = 3;
    gc().Update_text();
    EXPECT_EQ(gc().storage_text->text(), "3/2" + gc().Get("bar_storage_2"));
    EXPECT_EQ(gc().storage_text->color, (eng::Color{1, 0, 0, 1}));
    gc().had_card_value = 2;
    gc().Update_text();
    EXPECT_EQ(gc().storage_text->color, (eng::Color{1, 1, 1, 1}));
}

// At 160 the check changes neither the level nor the bounds that belong to it.
TEST_F(ControllerTest, CapacityOf160KeepsTheCurrentLevel) {
    int level = gc().storage_level;
    float max_x = gc().max_x;
    gc().all_card_value = 160;
    gc().Check_Storage_Level();
    EXPECT_EQ(gc().storage_level, level);
    EXPECT_FLOAT_EQ(gc().max_x, max_x);
}

TEST_F(ControllerTest, DeathIsRecordedOnlyWhenAsked) {
    Card& a = spawn("10050111505102", {0, 0, 0}, false);
    Card& b = spawn("10050111505102", {2, 0, 0}, false);
    gc().is_day_start = true;
    gc().Dis_Card_To_All(a, false);
    EXPECT_TRUE(gc().die_ids.empty());
    EXPECT_TRUE(gc().is_day_start);

    // Read before the call, so the record is compared with where the card stood. die_ids and
    // die_poss run parallel, one entry in each per recorded death.
    eng::Vec3 where = b.transform().position();
    gc().Dis_Card_To_All(b, true);
    EXPECT_EQ(gc().die_ids, std::vector<std::string>{"10050111505102"});
    ASSERT_EQ(gc().die_poss.size(), 1u);
    EXPECT_EQ(gc().die_poss[0], where);
    EXPECT_FALSE(gc().is_day_start);
}

TEST_F(ControllerTest, SellingDownAfterTheDayOpensTheNextDayNoticeOnce) {
    ASSERT_TRUE(gc().text_card_beyond && gc().notice_feed_end && gc().notice_blood_moon);
    spawn("43010000000003", {-2, 0, 0}, false);  // something that still sells stays on the board
    Card& extra = spawn("43010000000003", {0, 0, 0}, false);
    Card& another = spawn("43010000000003", {1, 0, 0}, false);  // still there to sell after the first
    gc().is_day_start = false;
    gc().Load_bar->set_fill_amount(1.5f);  // clamps: the day has run out
    gc().text_card_beyond->set_active(true);
    // With three cards out the capacity becomes 1. The first removal leaves 2 of 1, so the prompt
    // stays; the second leaves 1 of 1 and closes it.
    gc().all_card_value = gc().had_card_value - 2;  // two over capacity
    gc().day_num = 5;
    gc().Dis_Card_To_All(extra, false);
    EXPECT_TRUE(gc().text_card_beyond->active_self()) << "still one over";

    gc().all_card_value = gc().had_card_value - 1;
    gc().Dis_Card_To_All(another, false);
    EXPECT_FALSE(gc().text_card_beyond->active_self());
    EXPECT_TRUE(gc().notice_feed_end->active_self());
    // The countdown runs to day 31: 31 - 5 = 26.
    EXPECT_EQ(gc().blood_time_text->text(), "26");
}

}  // namespace
