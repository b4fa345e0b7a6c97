/*
 * Tests the cycle of a day: Click_Day_Load starts it, the bar fills, running out raises day_num
 * and opens the day-end notice, feeding follows, and then comes either the sell step or the notice
 * for the next day. Selling down to capacity or skipping the sale leads on to that next-day
 * notice, whose control starts the following day. The tests drive this with frames, clicks and
 * direct calls and check the notices and the reported events. Once a day has run out, day_num
 * already names the coming day, and Resume_Day must not start the old one again.
 */
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/render/screen.h"
#include "flow_day_fixture.h"

namespace {

using flowtest::FlowDayFixture;
using flowtest::kFood1;
using flowtest::kVillager;

struct LengthCase {
    int speed;
    double pause_s;     // the day pauses this long, 10 s in
    double expected_s;  // running time of the day
};

class DayLengthTest : public FlowDayFixture, public ::testing::WithParamInterface<LengthCase> {};

// At 60 frames a second a 120 s day takes 7200 frames at speed 1 and 3600 at speed 2. In the
// paused case 600 frames run, 600 stand still and 6600 follow: 7800, which is (120 + 10) * 60.
TEST_P(DayLengthTest, BarFillsAtTheGameSpeedAndStandsStillWhilePaused) {
    const LengthCase& p = GetParam();
    gc().max_load_value = 120;
    gc().time_scale = p.speed;
    int day = gc().day_num;
    gc().Click_Day_Load(false);
    int n = 0;
    if (p.pause_s > 0) {
        frames(600);
        n += 600;
        // Clearing is_day_start is all it takes to pause the day; Resume_Day sets it again.
        gc().is_day_start = false;
        float fill = gc().Load_bar->fill_amount();
        frames(static_cast<int>(p.pause_s * 60));
        n += static_cast<int>(p.pause_s * 60);
        EXPECT_FLOAT_EQ(gc().Load_bar->fill_amount(), fill);
        gc().Resume_Day();
        EXPECT_TRUE(gc().is_day_start);
    }
    // The limit of 200 s ends the loop if the notice never opens, and the check on n then fails
    // instead of the test hanging.
    while (!open(gc().notice_day_end) && n < 60 * 200) {
        frames(1);
        ++n;
    }
    // One step of the bar is 3 frames.
    EXPECT_NEAR(n, (p.expected_s + p.pause_s) * 60, 3);
    EXPECT_EQ(gc().day_num, day + 1);
    // Resuming is not a new start, so the paused case has a single report too.
    EXPECT_EQ(reports("Day_Start").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DayLengthTest,
                         ::testing::Values(LengthCase{1, 0, 120}, LengthCase{2, 0, 60},
                                           LengthCase{1, 10, 120}));

TEST_F(FlowDayFixture, RunningOutRaisesTheDayBeforeTheNoticeAndLeavesTheBarFull) {
    gc().day_num = 5;
    gc().Click_Day_Load(false);
    EXPECT_EQ(reports("Day_Start"), std::vector<std::string>{"5"});
    EXPECT_TRUE(gc().is_day_start);
    EXPECT_FALSE(gc().Day_Run_Out());
    ASSERT_TRUE(run_until(120, [&] { return open(gc().notice_day_end); }));
    // The number has moved on to 6 while the text still shows the day that ended. The counter is
    // back at 0 but the bar stays full, so the counter alone cannot tell a day that has run out
    // from one that has just begun.
    EXPECT_EQ(gc().day_num, 6);
    EXPECT_EQ(gc().day_text->text(), "5");
    EXPECT_FALSE(gc().is_day_start);
    EXPECT_EQ(gc().Load_bar->fill_amount(), 1.0f);
    EXPECT_EQ(gc().current_load_value, 0.0f);
    EXPECT_TRUE(gc().Day_Run_Out());

    // Ending a pause now must not restart a day that has run out.
    gc().Resume_Day();
    EXPECT_FALSE(gc().is_day_start);
}

TEST_F(FlowDayFixture, ASecondStartReplacesTheRunningDay) {
    // The second start comes 2 s into a 10 s day and carries on from there, so the end stays at
    // 600 frames in all, not 720. The 120 frames after it would give a leftover routine time to
    // raise the day once more.
    gc().max_load_value = 10;
    gc().Click_Day_Load(false);
    frames(120);
    gc().Click_Day_Load(false);
    int n = 120;
    while (!open(gc().notice_day_end) && n < 60 * 30) {
        frames(1);
        ++n;
    }
    EXPECT_NEAR(n, 600, 3);  // two routines would have ended it after 6 s
    EXPECT_EQ(gc().day_num, 2);
    frames(120);
    EXPECT_EQ(gc().day_num, 2);
}

// The argument tells the two starts apart: true puts health and food value back to the 5 and 1 of
// the id and refreshes the text, false leaves them as they are. A food value of 0 means the human
// needs nothing more.
TEST_F(FlowDayFixture, AFreshDayHealsAndMakesHumansHungryAResumedOneDoesNot) {
    fog::Card& h = spawn(kVillager, {0, 0, 0});
    h.health = 1;
    h.food_value = 0;
    h.right_text->set_text("1");
    gc().Click_Day_Load(false);  // a restored board resumes its day
    EXPECT_EQ(h.health, 1);
    EXPECT_EQ(h.food_value, 0);
    gc().Click_Day_Load(true);
    EXPECT_EQ(h.health, 5);
    EXPECT_EQ(h.food_value, 1);
    EXPECT_EQ(h.right_text->text(), "5");
}

TEST_F(FlowDayFixture, FogComesOnItsDaysOnlyWhenAsked) {
    for (int day = 1; day <= 40; ++day) {
        for (bool spawn_fog : {true, false}) {
            gc().day_num = day;
            int before = count_tag("Fog");
            gc().Click_Day_Load(spawn_fog);
            // Multiples of 4 bring fog from day 8 on, and from day 34 on it comes daily. So days 4
            // and 33 have none, while 8, 12, 34 and 35 have one.
            bool expected = spawn_fog && (day % 4 == 0 ? day >= 8 : day >= 34);
            EXPECT_EQ(count_tag("Fog") - before, expected ? 1 : 0) << "day " << day << " fog " << spawn_fog;
        }
    }
    for (auto& c : gc().all_card_list) {
        if (!c || c->game_object().tag != "Fog") continue;
        // The place where the fog appeared is tested, not where it is now.
        eng::Vec3 p = c->spawn_pos;
        EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y &&
                    p.z == 0);
    }
}

struct TaskCase {
    int before;
    int after;
};
class TaskHookTest : public FlowDayFixture, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(TaskHookTest, Day24CompletesTask26UnlessItsRewardWasTaken) {
    // The map and the stored preference start out equal and must end equal, so a change that
    // reaches only one of them fails. State 3 means the reward was taken and must not drop back to
    // 2.
    gc().task_prefs["task_26"] = GetParam().before;
    prefs->set_int("task_26", GetParam().before);
    gc().day_num = 24;
    gc().Click_Day_Load(false);
    EXPECT_EQ(gc().task_prefs["task_26"], GetParam().after);
    EXPECT_EQ(prefs->get_int("task_26", -1), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(States, TaskHookTest,
                         ::testing::Values(TaskCase{0, 2}, TaskCase{1, 2}, TaskCase{3, 3}));

struct NoticeCase {
    int ending_day;
    bool blood_moon;
    const char* countdown;  // nullptr: the countdown is hidden
};
class NextDayNoticeTest : public FlowDayFixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NextDayNoticeTest, FeedingWithoutHumansGoesStraightToTheNoticeOfTheComingDay) {
    const NoticeCase& p = GetParam();
    // run_day raises the day by one, so the notice is about ending_day + 1. Ending day 1 gives a
    // countdown of 31 - 2 = 29, ending day 30 brings the blood moon on 31, and ending day 33 leads
    // to day 34, where the countdown is hidden.
    gc().day_num = p.ending_day;
    run_day();
    feed();
    EXPECT_FALSE(open(gc().notice_day_end));
    EXPECT_EQ(open(gc().notice_blood_moon), p.blood_moon);
    EXPECT_EQ(open(gc().notice_feed_end), !p.blood_moon);
    const eng::Color red{1, 0, 0, 1};
    EXPECT_EQ(gc().day_text->color == red, p.blood_moon);
    if (!p.blood_moon) {
        if (p.countdown) {
            EXPECT_TRUE(gc().blood_time_text->game_object().active_self());
            EXPECT_EQ(gc().blood_time_text->text(), p.countdown);
        } else {
            EXPECT_FALSE(gc().blood_time_text->game_object().active_self());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Days, NextDayNoticeTest,
                         ::testing::Values(NoticeCase{1, false, "29"}, NoticeCase{30, true, nullptr},
                                           NoticeCase{33, false, nullptr}));

TEST_F(FlowDayFixture, OverCapacityIsLeftBySellingEvenAfterAPauseEnds) {
    fog::Card& a = spawn(kFood1, {-1, 0, 0}, false);
    fog::Card& b = spawn(kFood1, {1, 0, 0});
    run_day();
    feed();
    ASSERT_TRUE(open(gc().notice_card_beyond));
    click("To_Sell_Card");
    EXPECT_FALSE(open(gc().notice_card_beyond));
    EXPECT_TRUE(gc().text_card_beyond->active_self());

    gc().Resume_Day();  // what the end of any pause does
    EXPECT_FALSE(gc().is_day_start);

    a.Destroy_Card(a.transform(), true, true);
    EXPECT_TRUE(gc().text_card_beyond->active_self());  // one card still over
    b.Destroy_Card(b.transform(), true, true);
    EXPECT_FALSE(gc().text_card_beyond->active_self());
    EXPECT_TRUE(open(gc().notice_feed_end));
}

// Humans count against storage but cannot be sold: with the tent sold, the sell prompt takes what can be
// sold and then lets the next day come, instead of holding the game for ever.
TEST_F(FlowDayFixture, ASellPromptWithNothingLeftToSellGivesWayToTheNextDay) {
    for (bool with_berry : {false, true}) {
        SCOPED_TRACE(with_berry);
        // Both rounds share one game, so the cards of the first must go before the second is laid
        // out.
        clear_board();
        spawn(kVillager, {-2, 0, 0}, false);
        spawn(kVillager, {0, 0, 0}, false);
        spawn(kFood1, {2, 0, 0}, false);
        spawn(kFood1, {2, 1, 0}, false);
        // The two villagers eat two of the three berries. The pointer is used after feeding, so
        // this berry has to be the one left over. Without it nothing can be sold, and the click on
        // To_Sell_Card must open the next-day notice by itself.
        fog::Card* berry = with_berry ? &spawn(kFood1, {-2, 1, 0}) : nullptr;
        if (!berry) frames(40);
        run_day();
        feed();
        ASSERT_TRUE(open(gc().notice_card_beyond));
        click("To_Sell_Card");
        if (berry) {
            EXPECT_TRUE(gc().text_card_beyond->active_self()) << "a berry is still there to sell";
            EXPECT_FALSE(open(gc().notice_feed_end));
            berry->Destroy_Card(berry->transform(), true, true);
        }
        EXPECT_FALSE(gc().text_card_beyond->active_self());
        EXPECT_TRUE(open(gc().notice_feed_end));
        EXPECT_GT(gc().had_card_value, gc().all_card_value) << "the villagers stay";
        click("Click_Day_Load");
        EXPECT_TRUE(gc().is_day_start);
    }
}

struct SoldDownCase {
    int coming_day;
    bool blood_moon;
};

class SoldDownTest : public FlowDayFixture, public ::testing::WithParamInterface<SoldDownCase> {};

// Selling down to capacity opens the notice the coming day needs; past the blood moon that is an ordinary
// day, which brings its daily fog.
TEST_P(SoldDownTest, SellingDownOpensTheComingDaysNotice) {
    const SoldDownCase& c = GetParam();
    // run_day adds one, which makes coming_day the day the notices are about.
    gc().day_num = c.coming_day - 1;
    fog::Card& a = spawn(kFood1, {-1, 0, 0}, false);
    fog::Card& b = spawn(kFood1, {1, 0, 0});
    run_day();
    feed();
    ASSERT_TRUE(open(gc().notice_card_beyond));
    click("To_Sell_Card");
    a.Destroy_Card(a.transform(), true, true);
    b.Destroy_Card(b.transform(), true, true);
    EXPECT_EQ(open(gc().notice_blood_moon), c.blood_moon);
    EXPECT_EQ(open(gc().notice_feed_end), !c.blood_moon);
    if (c.blood_moon) return;
    // Counted before the click, so that only fog brought by the new day is measured.
    int fogs = count_tag("Fog");
    click("Click_Day_Load");
    bool fog_day = c.coming_day % 4 == 0 ? c.coming_day >= 8 : c.coming_day >= 34;
    EXPECT_EQ(count_tag("Fog") - fogs, fog_day ? 1 : 0);
}

// Days 31 and 33 both get the blood moon notice, and 34 is an ordinary day again. The three
// ordinary days here all bring fog: 12 as a multiple of 4, 34 and 41 because they are not before
// day 34.
INSTANTIATE_TEST_SUITE_P(Days, SoldDownTest,
                         ::testing::Values(SoldDownCase{12, false}, SoldDownCase{31, true},
                                           SoldDownCase{33, true}, SoldDownCase{34, false},
                                           SoldDownCase{41, false}));

TEST_F(FlowDayFixture, AdvertSkipKeepsTheExcessCardsAndOpensTheNextDay) {
    spawn(kFood1, {-1, 0, 0}, false);
    spawn(kFood1, {1, 0, 0});
    run_day();
    feed();
    ASSERT_TRUE(open(gc().notice_card_beyond));
    // The reward is called directly, without the control that offers the advert. Both cards stay
    // although they are over capacity.
    gc().Ad_Skip_Sell_Reward();
    EXPECT_FALSE(open(gc().notice_card_beyond));
    EXPECT_TRUE(open(gc().notice_feed_end));
    EXPECT_EQ(gc().had_card_value, 2);
    EXPECT_EQ(reports("Finish_Ad_Skip_Sell"), std::vector<std::string>{"2"});

    // A reward arriving again after the step was answered changes nothing.
    gc().Ad_Skip_Sell_Reward();
    EXPECT_EQ(reports("Finish_Ad_Skip_Sell").size(), 1u);
}

TEST_F(FlowDayFixture, AdvertSkipWithoutAnAdvertLeavesTheStepOpen) {
    spawn(kFood1, {-1, 0, 0}, false);
    spawn(kFood1, {1, 0, 0});
    run_day();
    feed();
    ASSERT_TRUE(open(gc().notice_card_beyond));
    // Only the control is pressed here. The click is reported, but no reward follows, so the sell
    // step must stay open.
    click("Ad_Skip_Sell");
    frames(2);
    EXPECT_EQ(reports("Click_Ad_Skip_Sell"), std::vector<std::string>{"2"});
    EXPECT_TRUE(open(gc().notice_card_beyond));
    EXPECT_FALSE(open(gc().notice_feed_end));
    EXPECT_TRUE(reports("Finish_Ad_Skip_Sell").empty());
}

TEST_F(FlowDayFixture, NoticeControlsAnswerPressesOnScreenThroughClosedNotices) {
    // Sends a touch to the spot where the control is drawn, so a notice lying in front could catch
    // it. The wait comes first because the position is read once and has to be the final one. A
    // failed ASSERT_NE leaves only the lambda, not the test.
    auto press = [&](const std::string& name) {
        frames(20);  // the notice pops in
        eng::GameObject* control = scene().find(name);
        ASSERT_NE(control, nullptr);
        eng::Vec2 at = eng::screen_position(*control, scene().main_camera()->viewport());
        scene().input().push_touch({0, eng::TouchPhase::Began, at, {}});
        frames(1);
        scene().input().push_touch({0, eng::TouchPhase::Ended, at, {}});
        frames(2);
    };
    run_day();
    press("Human_Eat");
    EXPECT_FALSE(open(gc().notice_day_end));
    ASSERT_TRUE(open(gc().notice_feed_end));
    press("Click_Day_Load");
    EXPECT_FALSE(open(gc().notice_feed_end));
    EXPECT_EQ(reports("Day_Start").size(), 2u);
    // The closed feeding notice still lies in front of the day-end notice, shrunk away.
    ASSERT_TRUE(run_until(120, [&] { return open(gc().notice_day_end); }));
    press("Human_Eat");
    EXPECT_FALSE(open(gc().notice_day_end));
    EXPECT_TRUE(open(gc().notice_feed_end));
}

TEST_F(FlowDayFixture, ControlsOfClosedNoticesDoNothing) {
    // None of these notices is open yet, so the four clicks may not start a day, show the sell
    // prompt or begin feeding.
    click("Click_Day_Load");
    click("Click_BloodMoon");
    click("To_Sell_Card");
    click("Human_Eat");
    frames(10);
    EXPECT_TRUE(reports("Day_Start").empty());
    EXPECT_FALSE(gc().is_day_start);
    EXPECT_FALSE(gc().text_card_beyond->active_self());
    EXPECT_FALSE(open(gc().notice_feed_end));

    // Once the next-day notice is answered, a second press starts no second day.
    run_day();
    feed();
    ASSERT_TRUE(open(gc().notice_feed_end));
    // The first click closes the notice and the second meets a closed one. One report from run_day
    // and one from here make 2.
    click("Click_Day_Load");
    click("Click_Day_Load");
    EXPECT_EQ(reports("Day_Start").size(), 2u);
}

}  // namespace
