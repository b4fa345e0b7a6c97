/*
 * Plays short scripted days to check what follows a villager's death, from the revival prompt to a
 * revival, a refusal or the end of the game, and then what the blood moon warns of, releases and
 * restores. A case spawns cards, kills one directly or lets it starve at the meal, and then
 * presses a control by name or calls the controller. It judges the result by the controller's
 * state, the notices that are open and the reports in the log. Frames have to run between a death
 * and the answer, because the prompt is looked for two frames after the kill.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs.h"
#include "flow_day_fixture.h"
#include "game/board/progress_bar.h"
#include "game/combat/fog.h"
#include "game/combat/fog_placement.h"
#include "game/flow/blood_moon.h"
#include "game/flow/coach.h"
#include "game/flow/export_scene_info.h"

namespace {

using flowtest::FlowDayFixture;
using flowtest::kSpearman;
using flowtest::kVillager;

const eng::Color kRed{1, 0, 0, 1};

// Differs from the fixture's board clearing in the last argument, which is true here. The callers
// run two frames afterwards before they look for the prompt.
void kill(fog::Card& h) {
    h.Destroy_Card(h.transform(), true, true);
}

class GameOverTest : public FlowDayFixture {
  protected:
    std::filesystem::path save() const { return data_dir / "my.xml"; }
    std::filesystem::path backup() const { return data_dir / "my.xml.bak"; }
    // A bare root element is enough, since the refusal cases that use these files check whether
    // they still exist and do not load them.
    void write_saves() {
        std::ofstream(save()) << "<root/>";
        std::ofstream(backup()) << "<root/>";
    }
};

TEST_F(GameOverTest, OneRewardBringsBackEveryoneWhoFellWhereTheyFell) {
    // This villager survives and stays at index 0 of human_card_list, so the revived cards are
    // read at 1 and 2, in the order they fell.
    spawn(kVillager, {-3, 0, 0}, false);
    fog::Card& a = spawn(kVillager, {0, 1, 0}, false);
    fog::Card& b = spawn(kSpearman, {2, -1, 0});
    // The fixture's one-second day would run out in the 30 frames before the deaths and the 40
    // after the reward, at the 60 frames a second that run_day reckons with.
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    frames(30);
    kill(a);
    kill(b);
    frames(2);
    // A death stops the day while the prompt waits for its answer.
    EXPECT_FALSE(gc().is_day_start);
    ASSERT_TRUE(open(gc().notice_one_die));

    gc().Ad_To_Reborn_Reward();
    frames(40);
    EXPECT_EQ(reports("Finish_Ad_To_ReBorn").size(), 1u);
    EXPECT_FALSE(open(gc().notice_one_die));
    EXPECT_TRUE(gc().is_day_start);
    // Both lists have to be emptied by the reward. The second reward further down finds nobody in
    // them and must leave the board at three humans.
    EXPECT_TRUE(gc().die_ids.empty());
    EXPECT_TRUE(gc().die_poss.empty());
    ASSERT_EQ(gc().human_card_list.size(), 3u);
    fog::Card* va = gc().human_card_list[1].get();
    fog::Card* vb = gc().human_card_list[2].get();
    EXPECT_EQ(va->objectID, kVillager);
    EXPECT_EQ(vb->objectID, kSpearman);
    EXPECT_LT(flowtest::apart(va->transform().position(), {0, 1, 0}), 0.01f);
    EXPECT_LT(flowtest::apart(vb->transform().position(), {2, -1, 0}), 0.01f);
    // The spearman comes back at full health and still has to eat: 8 and 2 are the figures the
    // fixture gives for this card.
    EXPECT_EQ(vb->health, 8);
    EXPECT_EQ(vb->food_value, 2);
    // The day goes on without a notice.
    EXPECT_FALSE(open(gc().notice_feed_end) || open(gc().notice_blood_moon) || open(gc().notice_card_beyond));

    // A late second reward revives nobody.
    gc().Ad_To_Reborn_Reward();
    EXPECT_EQ(gc().human_card_list.size(), 3u);
}

TEST_F(GameOverTest, RevivalAfterHungerGoesOnToTheNextDayWithoutColouringTheLabel) {
    // The tent gives the board room for 12, so the day number and not the capacity decides which
    // notice follows the prompt.
    spawn(flowtest::kTent, {3, 0, 0}, false);
    spawn(kVillager, {0, 0, 0});
    // The day's end turns 30 into 31, the first day of the blood moon, so its notice is the one
    // that must follow the revival.
    gc().day_num = 30;
    run_day();
    feed();  // no food: the villager starves
    ASSERT_TRUE(open(gc().notice_one_die));
    gc().Ad_To_Reborn_Reward();
    EXPECT_EQ(gc().human_card_list.size(), 1u);
    EXPECT_TRUE(open(gc().notice_blood_moon));
    EXPECT_FALSE(gc().day_text->color == kRed);
    EXPECT_FALSE(gc().is_day_start);  // the day has run out; the blood moon starts the next
}

TEST_F(GameOverTest, NoAdvertReadyKeepsThePromptOpen) {
    fog::Card& h = spawn(kVillager, {0, 0, 0});
    kill(h);
    frames(2);
    click("Ad_To_Reborn");
    frames(2);
    // The press is reported although no advert can be shown, and the fallen villager stays in
    // die_ids, the list a revival empties.
    EXPECT_EQ(reports("Click_Ad_To_ReBorn"), std::vector<std::string>{"1"});
    EXPECT_TRUE(open(gc().notice_one_die));
    EXPECT_EQ(gc().die_ids.size(), 1u);
}

// The rewarded advert as the game shows it: the viewer closes it or watches it to the end.
class AdvertTest : public GameOverTest {
  protected:
    void SetUp() override {
        GameOverTest::SetUp();
        // One setting stands for one advert: the cases set the flag again before they expect
        // another to be available.
        publisher.advert_ready = true;
    }
    // Checks before each frame and once more after the last, so a condition met on the final frame
    // still counts. With a predicate that is always false it simply runs max_frames frames.
    bool until(const std::function<bool()>& pred, int max_frames) {
        for (int i = 0; i < max_frames && !pred(); ++i) frames(1);
        return pred();
    }
};

TEST_F(AdvertTest, AWatchedAdvertRevivesAndAClosedOneChangesNothing) {
    spawn(flowtest::kTent, {3, 0, 0}, false);
    spawn(kVillager, {-2, 0, 0}, false);
    fog::Card& h = spawn(kVillager, {0, 1, 0});
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    frames(10);
    kill(h);
    frames(2);

    click("Ad_To_Reborn");
    ASSERT_TRUE(publisher.showing());
    publisher.finish_advert(false);
    // Spends the whole 30 frames, so that a revival wrongly granted for a closed advert would have
    // time to appear.
    until([] { return false; }, 30);
    EXPECT_TRUE(open(gc().notice_one_die));
    EXPECT_EQ(gc().human_card_list.size(), 1u);
    EXPECT_TRUE(reports("Finish_Ad_To_ReBorn").empty());

    publisher.advert_ready = true;
    click("Ad_To_Reborn");
    ASSERT_TRUE(publisher.showing());
    publisher.finish_advert(true);
    // The reward may take some frames to arrive after the advert ends, so the second human is
    // waited for and not expected at once.
    ASSERT_TRUE(until([&] { return gc().human_card_list.size() == 2; }, 60));
    until([] { return false; }, 40);
    EXPECT_FALSE(open(gc().notice_one_die));
    EXPECT_TRUE(gc().is_day_start);
    EXPECT_LT(flowtest::apart(gc().human_card_list[1]->transform().position(), {0, 1, 0}), 0.01f);
    EXPECT_EQ(reports("Click_Ad_To_ReBorn"), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(reports("Finish_Ad_To_ReBorn"), std::vector<std::string>{"1"});
}

// The text of a label under a screen object, or "" when it has none.
std::string text_under(eng::GameObject* obj) {
    // A null object gives the empty text as well.
    auto* label = obj ? obj->get_in_children<eng::TextLabel>() : nullptr;
    return label ? label->text() : "";
}

// The network allows one revival a game day: the second fall of the day gets a prompt that says so and
// shows no advert, a continued game keeps the count, the next day allows one again, and a new game starts
// with a full day.
TEST_F(AdvertTest, RevivalsStopAtTheDaysCapUntilTheNextDay) {
    publisher.revival_cap = 1;
    spawn(flowtest::kTent, {3, 0, 0}, false);
    spawn(kVillager, {-2, 0, 0}, false);
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    // One round of the case: a villager falls, the prompt opens and its revive control is pressed.
    // The villager at -2 stays alive throughout, so none of these deaths is that of the last
    // human. A failed ASSERT here leaves the lambda but not the test around it.
    auto fall_and_press = [&] {
        fog::Card& h = spawn(kVillager, {0, 1, 0});
        kill(h);
        frames(2);
        ASSERT_TRUE(open(gc().notice_one_die));
        click("Ad_To_Reborn");
    };
    eng::GameObject* revive = scene().find("Ad_To_Reborn");
    eng::GameObject* line = scene().find("notice_one_die_Line");
    // Taken before the first fall, to be compared with the label on the next day, when the used-up
    // wording must be gone again.
    const std::string offer = text_under(revive);

    fall_and_press();
    ASSERT_TRUE(publisher.showing());
    publisher.finish_advert(true);
    ASSERT_TRUE(until([&] { return !open(gc().notice_one_die); }, 60));
    EXPECT_EQ(gc().rewarded_left(fog::RewardedUse::Revival), 0);

    // With an advert ready again, the cap alone can explain why none is shown on the second fall.
    publisher.advert_ready = true;
    fall_and_press();
    EXPECT_FALSE(publisher.showing()) << "no advert once the day's revival is used";
    EXPECT_EQ(text_under(revive), gc().Get("ui_revive_none"));
    EXPECT_EQ(text_under(line), gc().Get("ui_one_die_none"));
    ASSERT_EQ(gc().notice_one_die->transform().child_count(), 2);  // its body, then the note
    EXPECT_EQ(text_under(&gc().notice_one_die->transform().child(1)->game_object()),
              gc().Get("ui_revive_used_up"));
    // A press counts as a click even when the cap refuses it: two presses, one finished advert.
    EXPECT_EQ(reports("Click_Ad_To_ReBorn").size(), 2u);
    EXPECT_EQ(reports("Finish_Ad_To_ReBorn").size(), 1u);
    click("No_Reborn");
    EXPECT_TRUE(gc().is_day_start);

    // Leaving and continuing the same day gives it nothing back.
    gc().is_day_start = false;
    // The save is written and the scene loaded anew, so the count of 0 checked below must have
    // come through storage and not from the old controller.
    fog::ExportSceneInfoToXML::instance->ExportXML();
    engine->load_scene_now("Game");
    ASSERT_FALSE(gc().all_card_list.empty());
    EXPECT_EQ(gc().rewarded_left(fog::RewardedUse::Revival), 0);

    // The allowance goes by the day number: one day on, the single revival is back without any
    // other reset.
    gc().day_num += 1;
    EXPECT_EQ(gc().rewarded_left(fog::RewardedUse::Revival), 1);
    EXPECT_EQ(gc().rewarded_left(fog::RewardedUse::FreeCoin), 1000) << "each use has its own count";
    publisher.advert_ready = true;
    gc().Click_Day_Load(false);
    fall_and_press();
    // The control is looked up again because `revive` points into the scene that the load
    // replaced.
    EXPECT_EQ(text_under(scene().find("Ad_To_Reborn")), offer);
    EXPECT_TRUE(publisher.showing());
    publisher.finish_advert(true);
    frames(5);

    // A new board starts with the whole day's allowance, whatever the last game used.
    std::filesystem::remove(save());
    // The backup goes too, so that the load has neither file to continue from.
    std::filesystem::remove(backup());
    engine->load_scene_now("Game");
    EXPECT_EQ(gc().rewarded_left(fog::RewardedUse::Revival), 1);
    // The stored key must be absent altogether, so that a new game cannot inherit the day of the
    // last one.
    EXPECT_FALSE(prefs->has("advert_day"));
}

// The first two flags set the scene and the last two are the expected outcome. The game ends when
// there is no survivor, and the day runs on when there is one and it had not yet ended.
struct RefusalCase {
    const char* name;
    bool survivor;
    bool at_day_end;
    bool game_over;
    bool day_runs;
};
class RefusalTest : public GameOverTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusingResumesTheDayOrGoesOnOrEndsTheGame) {
    const RefusalCase& p = GetParam();
    spawn(flowtest::kTent, {-3, 0, 0}, false);
    if (p.survivor) spawn(kSpearman, {3, 0, 0}, false);
    fog::Card& h = spawn(kVillager, {0, 0, 0});
    // Task progress is put in the controller's map and in the prefs. A game over has to remove the
    // prefs entry, while the idea's entry below outlives it.
    gc().task_prefs["task_1"] = 1;
    prefs->set_int("task_1", 1);
    prefs->set_int("90010000000001", 1);  // an idea: stays known
    write_saves();
    if (p.at_day_end) {
        run_day();
        // The others count as fed, so h alone goes hungry. Otherwise the spearman would starve as
        // well and the survivor case would turn into a game over.
        for (auto& c : gc().human_card_list)
            if (c.get() != &h) c->food_value = 0;
        feed();  // no food: the unfed villager starves
    } else {
        gc().max_load_value = 100;
        gc().Click_Day_Load(false);
        frames(30);
        kill(h);
        frames(2);
    }
    ASSERT_TRUE(open(gc().notice_one_die));
    click("No_Reborn");
    EXPECT_FALSE(open(gc().notice_one_die));
    EXPECT_TRUE(gc().die_ids.empty());
    EXPECT_EQ(gc().is_day_start, p.day_runs);
    EXPECT_EQ(gc().is_gameover, p.game_over);
    EXPECT_EQ(open(gc().notice_die), p.game_over);
    // The feed-end notice belongs to the day's end with a survivor. During the day a refusal opens
    // no such notice, and after a game over the final notice stands in its place.
    EXPECT_EQ(open(gc().notice_feed_end), p.at_day_end && !p.game_over);
    EXPECT_EQ(!std::filesystem::exists(save()), p.game_over);
    EXPECT_EQ(!std::filesystem::exists(backup()), p.game_over);
    EXPECT_EQ(!prefs->has("task_1"), p.game_over);
    EXPECT_TRUE(prefs->has("90010000000001"));
    if (p.game_over) {
        // The day's end has already moved the number from 1 to 2 by the time a villager starves,
        // so the same refusal reports a different day.
        EXPECT_EQ(reports("game_over_day"), std::vector<std::string>{p.at_day_end ? "2" : "1"});
        EXPECT_EQ(reports("game_over_card"), std::vector<std::string>{"1"});  // the tent
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest,
                         ::testing::Values(RefusalCase{"SurvivorDuringTheDay", true, false, false, true},
                                           RefusalCase{"LastHumanDuringTheDay", false, false, true, false},
                                           RefusalCase{"SurvivorAtTheDayEnd", true, true, false, false},
                                           RefusalCase{"LastHumanAtTheDayEnd", false, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fight lost just as the day ran out: the prompt comes up over "Night falls" before anyone has eaten.
// Answered either way, the meal comes next, and only after it the over-capacity notice.
class DeathAtNightfallTest : public GameOverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeathAtNightfallTest, TheAnswerLeavesTheDayEndToTheMeal) {
    const bool revived = GetParam();
    spawn(kVillager, {-3, 0, 0}, false);
    fog::Card& fallen = spawn(kVillager, {0, 0, 0}, false);
    // Three food cards feed either number of villagers. No tent is placed, which puts the board
    // over capacity.
    for (float x : {2.0f, 3.0f, 4.0f}) spawn(flowtest::kFood1, {x, 1, 0}, false);
    run_day();
    kill(fallen);
    frames(2);
    ASSERT_TRUE(open(gc().notice_one_die));
    ASSERT_TRUE(open(gc().notice_day_end));
    // Makes sure the board is over capacity before the answer. If it were not, the check that the
    // over-capacity notice stays closed would prove nothing.
    ASSERT_GT(gc().had_card_value, gc().all_card_value);

    if (revived)
        gc().Ad_To_Reborn_Reward();
    else
        click("No_Reborn");
    EXPECT_FALSE(open(gc().notice_one_die));
    EXPECT_TRUE(open(gc().notice_day_end));
    EXPECT_FALSE(open(gc().notice_card_beyond)) << "over capacity before the meal";
    EXPECT_FALSE(open(gc().notice_feed_end));
    EXPECT_FALSE(gc().is_day_start);
    ASSERT_EQ(gc().human_card_list.size(), revived ? 2u : 1u);

    feed();
    EXPECT_FALSE(open(gc().notice_day_end));
    EXPECT_TRUE(open(gc().notice_card_beyond));
    EXPECT_FALSE(open(gc().notice_one_die)) << "someone went hungry";
    for (auto& h : gc().human_card_list) EXPECT_EQ(h->food_value, 0);
    // Three food less one for each villager at the meal: 3 - 2 = 1 after a revival, 3 - 1 = 2
    // after a refusal.
    EXPECT_EQ(gc().had_food_value, revived ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeathAtNightfallTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Revived" : "Refused"); });

// The game-over notice sums the game up and offers a new game at once or the title screen.
TEST_F(GameOverTest, TheEndSumsUpTheGameAndOffersANewOneOrTheTitle) {
    spawn(kVillager, {-2, 0, 0}, false);
    spawn(kVillager, {0, 0, 0});
    gc().task_prefs["task_1"] = 2;
    gc().task_prefs["task_2"] = 3;
    gc().task_prefs["task_3"] = 1;
    gc().cards_made = 7;
    gc().day_num = 4;
    // Loops over a copy, because killing takes cards out of human_card_list. The copied references
    // keep the iteration independent of that.
    for (auto c : std::vector<eng::Ref<fog::Card>>(gc().human_card_list)) kill(*c);
    frames(2);
    click("No_Reborn");
    ASSERT_TRUE(open(gc().notice_die));
    // Day 4 was not finished, so 3 days count as survived. The villagers are the two that died,
    // and tasks 1 and 2 with values 2 and 3 count as done while task 3 with value 1 does not.
    EXPECT_EQ(gc().game_over_summary->text(),
              "Days survived: 3   Villagers: 2\nCards made: 7   Tasks done: 2");

    click("Game_New");
    frames(2);
    ASSERT_NE(engine->scene(), nullptr);
    EXPECT_EQ(engine->scene()->name(), "Game");
    EXPECT_FALSE(gc().is_gameover) << "a fresh game scene";
    EXPECT_EQ(reports("Start_New_Game").size(), 1u);
}

TEST_F(GameOverTest, AfterTheEndNothingRestartsTheDayOrWritesTheBoardBack) {
    fog::Card& h = spawn(kVillager, {0, 0, 0});
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    frames(10);
    kill(h);
    frames(2);
    click("No_Reborn");
    ASSERT_TRUE(gc().is_gameover);
    gc().Resume_Day();  // a pause ending behind the game-over notice
    EXPECT_FALSE(gc().is_day_start);
    // Long enough for more than two of the three-second save intervals that the kill campaign
    // reckons with, so a writer still at work would have left a file.
    seconds(8);
    EXPECT_FALSE(std::filesystem::exists(save()));
}

TEST_F(GameOverTest, PromptControlsDoNothingOnceThePromptIsClosed) {
    spawn(kVillager, {0, 0, 0});
    click("No_Reborn");
    click("Ad_To_Reborn");
    gc().Ad_To_Reborn_Reward();
    EXPECT_FALSE(gc().is_gameover);
    EXPECT_FALSE(gc().is_day_start);
    // A press on the closed prompt is dropped before it is reported, unlike a press on an open
    // prompt with no advert ready.
    EXPECT_TRUE(reports("Click_Ad_To_ReBorn").empty());
    EXPECT_EQ(gc().human_card_list.size(), 1u);
}

struct MoonCase {
    int day;
    int fogs;
};
class BloodMoonTest : public FlowDayFixture, public ::testing::WithParamInterface<MoonCase> {};

TEST_P(BloodMoonTest, PlacesItsFogsRestoresHumansAndStartsTheDay) {
    fog::Card& h = spawn(kVillager, {0, 0, 0});
    // Hurt and already fed, so that both values have to change: health from 2 to 5 and food still
    // to eat from 0 to 1.
    h.health = 2;
    h.food_value = 0;
    gc().day_num = GetParam().day;
    gc().open_notice(*gc().notice_blood_moon);
    click("Click_BloodMoon");
    EXPECT_EQ(count_tag("Fog"), GetParam().fogs);
    EXPECT_FALSE(open(gc().notice_blood_moon));
    EXPECT_EQ(h.health, 5);
    EXPECT_EQ(h.food_value, 1);
    EXPECT_EQ(h.right_text->text(), "5");
    EXPECT_EQ(gc().day_text->text(), std::to_string(GetParam().day));
    EXPECT_TRUE(gc().is_day_start);
    // Six frames are about 0.1 s, enough for the day's progress to take its first 0.05 s step.
    frames(6);
    EXPECT_GT(gc().current_load_value, 0.0f);
}

// The number of fogs falls by one a day from day 31, and day 35 lies past the end and gets none.
INSTANTIATE_TEST_SUITE_P(Days, BloodMoonTest,
                         ::testing::Values(MoonCase{31, 3}, MoonCase{32, 2}, MoonCase{33, 1},
                                           MoonCase{35, 0}));

// The warning's numbers are what the blood moon's fogs really release, day by day.
TEST_F(FlowDayFixture, TheBloodMoonForecastIsWhatItsFogsRelease) {
    const fog::BloodMoonForecast f = fog::forecast_blood_moon(*gc().scene_values);
    EXPECT_EQ(gc().Get(f.strongest), "Fog Wyrm");
    EXPECT_EQ(f.strongest_health, fog::Card::Get_health(f.strongest));
    gc().max_load_value = 1000;
    for (int d = 0; d < fog::kBloodMoonDays; ++d) {
        SCOPED_TRACE(d);
        // Enemies released on the previous pass would be added to this day's health, so they are
        // removed, with a frame for the removal to take effect.
        for (fog::Card* e : fog::enemies_on_board(scene())) scene().destroy(e->game_object());
        frames(1);
        gc().day_num = fog::kBloodMoonFirstDay + d;
        gc().open_notice(*gc().notice_blood_moon);
        click("Click_BloodMoon");
        frames(1);  // the fogs start their countdowns
        // Cuts the countdown to 0.01 s so that the release comes within a few frames. It has to
        // follow the frame above, in which the countdown is first set.
        for (auto& c : gc().all_card_list)
            if (fog::Fog* fg = c ? c->game_object().get<fog::Fog>() : nullptr) fg->current_time = 0.01f;
        ASSERT_TRUE(run_until(120, [&] { return count_tag("Fog") == 0; }));
        int health = 0;
        for (fog::Card* e : fog::enemies_on_board(scene())) health += e->health;
        EXPECT_EQ(health, f.enemy_health[static_cast<size_t>(d)]);
        EXPECT_GT(health, 0);
    }
}

// The tip strip warns of the blood moon on the week before it, with its day and what it brings.
TEST_F(FlowDayFixture, TheTipsWarnOfTheBloodMoonTheWeekBeforeIt) {
    struct Case {
        int day;
        const char* tip;
        const char* says;
    };
    const fog::BloodMoonForecast f = fog::forecast_blood_moon(*gc().scene_values);
    gc().max_load_value = 1000;
    gc().Click_Day_Load(false);
    // Counted back from day 31: 31 - 24 = 7 days opens the warning, 31 - 30 = 1 reads as tomorrow,
    // day 23 is eight days off and too early, and on the day itself the warning is gone. An empty
    // key means that no tip is shown.
    for (const Case& c : {Case{23, "", ""}, Case{24, "tips_blood_moon", "in 7 days, on day 31"},
                          Case{30, "tips_blood_moon_tomorrow", "tomorrow"}, Case{31, "", ""}}) {
        SCOPED_TRACE(c.day);
        gc().day_num = c.day;
        frames(2);
        fog::Coach& coach = *fog::Coach::instance;
        EXPECT_EQ(coach.tip_key, c.tip);
        if (*c.tip == 0) continue;
        const std::string text = coach.tip_text->text();
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("Fog Wyrm (" + std::to_string(f.strongest_health) + " health)"),
                  std::string::npos)
            << text;
        for (int h : f.enemy_health) EXPECT_NE(text.find(std::to_string(h)), std::string::npos) << text;
        // A brace left in the text would mean a placeholder that was never filled in.
        EXPECT_EQ(text.find('{'), std::string::npos) << text;
    }
    gc().is_day_start = false;
    frames(2);
    EXPECT_EQ(fog::Coach::instance->tip_key, "") << "no tip while the day is paused";
}

TEST_F(FlowDayFixture, BloodMoonResumesPausedBarsAndLeavesRunningOnesRunning) {
    fog::Card& running = spawn(kVillager, {-3, 0, 0}, false);
    fog::Card& paused = spawn(kVillager, {3, 0, 0});
    running.show_decoration(fog::Card::Decoration::ProgressBar, true);
    paused.show_decoration(fog::Card::Decoration::ProgressBar, true);
    auto& run_bar = *running.progress_bar->get<fog::ProgressBar>();
    auto& pause_bar = *paused.progress_bar->get<fog::ProgressBar>();
    run_bar.Progress_Start(running, 30);
    pause_bar.Progress_Start(paused, 30);
    // Stopped with its 30 seconds untouched, so any value below 30 at the end shows that the blood
    // moon set it going again.
    pause_bar.Progress_Stop();
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    seconds(2);
    float left = run_bar.current_time;
    // Two seconds in, about 28 of the 30 are left. Being clearly below 30, this value can tell a
    // bar that kept running from one that was started afresh.
    ASSERT_LT(left, 29.0f);
    ASSERT_FALSE(pause_bar.running());

    gc().day_num = 31;
    gc().Click_BloodMoon();
    EXPECT_TRUE(pause_bar.running());
    EXPECT_TRUE(run_bar.running());
    EXPECT_NEAR(run_bar.current_time, left, 0.06f);  // not restarted with no time left
    seconds(1);
    EXPECT_LT(pause_bar.current_time, 30.0f);
}

}  // namespace
