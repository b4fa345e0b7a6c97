/*
 * Checks the task and idea book against the game controller: how states move, how the book draws
 * them, and how claims, adverts and scrolling act on them. A task state runs from 0 (closed)
 * through 1 (open) and 2 (done, reward waiting) to 3 (claimed). States live both in the
 * controller's maps and in the stored settings, so tests look at both where the two must agree or
 * may differ. Book tests set their states first, then open the page, click rows through their own
 * components and read the window's labels and buttons.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/screen.h"
#include "game/progress/ad_text.h"
#include "game/progress/formula_item.h"
#include "game/progress/list_scroll.h"
#include "game/progress_fixture.h"

namespace {

using fog::Card;
using fog::FormulaItem;
using fog::TaskWindow;
using namespace progresstest;

// The card id in the first field of task_5's reward entry; the idea reward test asserts this
// before relying on it.
constexpr const char* kIdea = "90010000000001";

class TaskTest : public ProgressFixture {
  protected:
    // Writes the state to the controller's map and to the stored settings, so a test starts with
    // the two in agreement.
    void set_task(int n, int state) {
        std::string key = "task_" + std::to_string(n);
        gc().task_prefs[key] = state;
        fog::store_state(prefs.get(), key, state);
    }
};

// States of tasks 5 and 6 before and after task 5 is completed.
struct UpgradeCase {
    int before_5, before_6;
    int after_5, after_6;
};

class UpgradeTest : public TaskTest, public ::testing::WithParamInterface<UpgradeCase> {};

// Completing task 5 raises it to at least 2 and opens task 6 if that was 0. From {1, 0} the first
// call gives {2, 1} and the second changes nothing; {2, 3} stays as it is from the start. Both
// calls are reported even when no state moves.
TEST_P(UpgradeTest, CompletingNeverLowersAStateAndIsAlwaysReported) {
    const UpgradeCase& c = GetParam();
    set_task(5, c.before_5);
    set_task(6, c.before_6);
    sink->lines.clear();
    gc().Task_upgrade(5);
    gc().Task_upgrade(5);
    EXPECT_EQ(task(5), c.after_5);
    EXPECT_EQ(task(6), c.after_6);
    EXPECT_EQ(stored("task_5"), c.after_5);
    EXPECT_EQ(stored("task_6"), c.after_6);
    EXPECT_EQ(reports("Task_Finish"), (std::vector<std::string>{"task_5", "task_5"}));
}

INSTANTIATE_TEST_SUITE_P(States, UpgradeTest,
                         ::testing::Values(UpgradeCase{0, 0, 2, 1}, UpgradeCase{1, 0, 2, 1},
                                           UpgradeCase{3, 0, 3, 1}, UpgradeCase{2, 3, 2, 3}));

TEST_F(TaskTest, ATaskTheBookDoesNotListReadsAsNotYetOpen) {
    // With no entry in the map, task 26 must count as 0, so completing task 25 takes it to 1 in
    // the map and in the settings.
    gc().task_prefs.erase("task_26");
    gc().Task_upgrade(25);
    EXPECT_EQ(task(26), 1);
    EXPECT_EQ(stored("task_26"), 1);
}

// Stored states from an earlier run, read when the scene loads.
class StoredTaskTest : public TaskTest {
  protected:
    void before_start() override {
        prefs->set_int("task_2", 3);
        prefs->set_int("51030500000005", 1);
    }
};

TEST_F(StoredTaskTest, ListsFollowTheTextTableAndTheStoredSettings) {
    ASSERT_GE(gc().task_list.size(), 26u);
    // Index n - 1 must hold task n, which is numeric order: sorted as text, task_10 would come
    // straight after task_1.
    for (int n = 1; n <= 26; ++n)
        EXPECT_EQ(gc().task_list[static_cast<size_t>(n - 1)], "task_" + std::to_string(n));
    EXPECT_EQ(gc().formula_list.front(), "51020300000003");
    for (const auto& id : gc().formula_list) EXPECT_TRUE(gc().textStr->contains(id + "_idea")) << id;
    EXPECT_EQ(task(2), 3);
    EXPECT_EQ(gc().formula_prefs.at("51030500000005"), 1);
    EXPECT_EQ(gc().formula_prefs.at("51020300000003"), 0);
    EXPECT_EQ(stored("51020300000003"), 0);  // a missing key is written at its first load
    EXPECT_EQ(stored("task_3"), 0);
}

class BookTest : public TaskTest {
  protected:
    TaskWindow& open_book() {
        gc().task_page->set_active(true);
        // The page gets a frame after it is switched on, before the window instance and its rows
        // are used.
        frames(1);
        return *TaskWindow::instance;
    }
    void close_book() {
        gc().task_page->set_active(false);
        frames(1);
    }
    // The item is a hidden template; its parent holds the template and the rows made for the list.
    eng::Transform& rows(const eng::Ref<eng::GameObject>& item) { return *item->transform().parent(); }
    FormulaItem& row(const eng::Ref<eng::GameObject>& item, int num) {
        // Child 0 is the template, so row 0 is child 1, and row 4, which shows task_5, is child 5.
        return *rows(item).child(num + 1)->game_object().get<FormulaItem>();
    }
    // An empty reference counts as not shown.
    bool shown(const eng::Ref<eng::GameObject>& obj) { return obj && obj->active_self(); }
};

// The first four rows get one state each: row 0 open, row 1 waiting for its claim, row 2 closed,
// row 3 claimed. Only the waiting one may show the marker, and both closed and claimed names are
// grey.
TEST_F(BookTest, TheBookOpensOnTheTaskPageWithARowPerTask) {
    clear_board();
    set_task(1, 1);
    set_task(2, 2);
    set_task(3, 0);
    set_task(4, 3);
    TaskWindow& w = open_book();
    EXPECT_TRUE(shown(w.task_page));
    EXPECT_FALSE(shown(w.formula_page));
    ASSERT_EQ(rows(w.task_item).child_count(), static_cast<int>(gc().task_list.size()) + 1);
    const eng::Color grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(row(w.task_item, 0).label()->text(), gc().Get("task_1_name"));
    EXPECT_NE(row(w.task_item, 0).label()->color, grey);
    EXPECT_TRUE(row(w.task_item, 1).marker()->active_self());
    EXPECT_EQ(row(w.task_item, 2).label()->text(), "?????");
    EXPECT_EQ(row(w.task_item, 2).label()->color, grey);
    EXPECT_EQ(row(w.task_item, 3).label()->color, grey);
    EXPECT_FALSE(row(w.task_item, 3).marker()->active_self());

    // The first row is selected: painted white, highlighted, the others black.
    EXPECT_EQ(w.task_id, "task_1");
    EXPECT_TRUE(row(w.task_item, 0).highlight()->active_self());
    EXPECT_FALSE(row(w.task_item, 1).highlight()->active_self());
    EXPECT_EQ(row(w.task_item, 1).game_object().get<eng::SpriteRenderer>()->color, (eng::Color{0, 0, 0, 1}));

    // Clicking a closed row still selects it, but the details stay masked and neither the claim
    // button nor the tick shows.
    row(w.task_item, 2).Click_Task();
    EXPECT_EQ(w.task_name->text(), gc().Get("?????"));
    EXPECT_EQ(w.task_desc->text(), "?????????");
    EXPECT_EQ(w.task_reward->text(), "");
    EXPECT_FALSE(shown(w.get_btn));
    EXPECT_FALSE(shown(w.tick));
    row(w.task_item, 1).Click_Task();
    EXPECT_EQ(w.task_desc->text(), gc().Get("task_2_desc"));
    EXPECT_EQ(w.task_reward->text(), gc().Get("task_2_rewd"));
    EXPECT_TRUE(shown(w.get_btn));
    row(w.task_item, 3).Click_Task();
    EXPECT_FALSE(shown(w.get_btn));
    EXPECT_TRUE(shown(w.tick));
}

TEST_F(BookTest, ClaimingMakesTheRewardCardOnce) {
    clear_board();
    // Takes task 1 to state 2, which starts the book button's jump; it must stop once the reward
    // is claimed, as no other task is waiting then.
    gc().Task_upgrade(1);
    frames(1);
    EXPECT_TRUE(gc().task_btn_anim->get_bool("Jump"));
    TaskWindow& w = open_book();
    row(w.task_item, 0).Click_Task();
    ASSERT_TRUE(shown(w.get_btn));
    w.Click_Get_Rewards();
    std::string reward = fog::split_fields(*gc().rewardStr->find("task_1"))[0];
    EXPECT_EQ(count_of(reward), 1);
    EXPECT_EQ(task(1), 3);
    EXPECT_EQ(stored("task_1"), 3);
    EXPECT_FALSE(gc().task_btn_anim->get_bool("Jump"));
    EXPECT_EQ(reports("Click_Get_Rewards"), std::vector<std::string>{"task_1"});
    EXPECT_TRUE(shown(w.tick));
    EXPECT_FALSE(shown(w.get_btn));
    // The state is 3 by now, so a second claim must leave the card count at 1.
    w.Click_Get_Rewards();
    EXPECT_EQ(count_of(reward), 1);
}

TEST_F(BookTest, AnIdeaRewardGrantsItsIdea) {
    clear_board();
    // The second field of the entry is the idea's id. The reward card must carry it as its
    // formula_id, and the claim must mark that idea as known in the settings.
    const std::string idea = fog::split_fields(*gc().rewardStr->find("task_5"))[1];
    ASSERT_EQ(fog::split_fields(*gc().rewardStr->find("task_5"))[0], kIdea);
    set_task(5, 2);
    TaskWindow& w = open_book();
    row(w.task_item, 4).Click_Task();
    w.Click_Get_Rewards();
    Card* card = first_of(kIdea);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->formula_id, idea);
    EXPECT_EQ(stored(idea), 1);
}

struct BrokenReward {
    const char* name;
    std::optional<std::string> value;  // none: no entry at all
};

class BrokenRewardTest : public BookTest, public ::testing::WithParamInterface<BrokenReward> {};

// A reward entry that yields no card must not leave the task stuck at 2: the claim still moves it
// to 3.
TEST_P(BrokenRewardTest, GivesNoCardButIsClaimed) {
    clear_board();
    fog::Table rewards;
    // Copies the table without task_2; the case's own entry, if it has one, is added after, so
    // "Missing" really has none.
    for (const auto& [k, v] : *gc().rewardStr)
        if (k != "task_2") rewards.add(k, v);
    if (GetParam().value) rewards.add("task_2", *GetParam().value);
    gc().rewardStr = rewards;
    set_task(2, 2);
    TaskWindow& w = open_book();
    row(w.task_item, 1).Click_Task();
    w.Click_Get_Rewards();
    EXPECT_TRUE(gc().all_card_list.empty());
    EXPECT_EQ(task(2), 3);
}

// The last argument names each case in the test output; googletest needs these names to be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Entries, BrokenRewardTest,
                         ::testing::Values(BrokenReward{"Missing", std::nullopt},
                                           BrokenReward{"Short", "01000000000001"},
                                           BrokenReward{"UnknownCard", "01999999999999,0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the book resets the page but not the selection: row 5, task_6, is still highlighted
// after the second opening.
TEST_F(BookTest, ReopeningShowsTheTaskPageWithTheLastSelection) {
    TaskWindow& w = open_book();
    row(w.task_item, 5).Click_Task();
    w.Click_Show_Formula();
    EXPECT_TRUE(shown(w.formula_page));
    EXPECT_FALSE(shown(w.task_page));
    close_book();
    open_book();
    EXPECT_TRUE(shown(w.task_page));
    EXPECT_FALSE(shown(w.formula_page));
    EXPECT_EQ(w.task_id, "task_6");
    EXPECT_TRUE(row(w.task_item, 5).highlight()->active_self());
    EXPECT_FALSE(row(w.task_item, 0).highlight()->active_self());
    EXPECT_EQ(rows(w.task_item).child_count(),
              static_cast<int>(gc().task_list.size()) + 1);  // rows made once
}

// The expected values fit 70 * row - 35 * children, held between the list's two ends. With 11
// children, 4 gives 280 - 385 = -105, just the upper end, and 2 and 3 are held there. 7 would give
// 105 and is held at 35.
TEST(TaskScroll, MovesTheListSoTheRowShows) {
    // Ten rows and the hidden template.
    EXPECT_FLOAT_EQ(TaskWindow::scroll_target(7, 11), 35);
    EXPECT_FLOAT_EQ(TaskWindow::scroll_target(2, 11), -105);
    EXPECT_FLOAT_EQ(TaskWindow::scroll_target(3, 11), -105);
    EXPECT_FLOAT_EQ(TaskWindow::scroll_target(4, 11), -105);
    EXPECT_FLOAT_EQ(TaskWindow::scroll_target(9, 11), 35);
}

TEST_F(BookTest, SelectingARowScrollsTheListAndHidesRowsOutOfView) {
    TaskWindow& w = open_book();
    int c = rows(w.task_item).child_count();
    // Row 10 aims at 700 - 35c and the list ends at 35c - 350, so c must be at least 15. In a
    // shorter list the row would be held at the end and the position expected below would be
    // wrong.
    ASSERT_GT(c, 14);
    row(w.task_item, 10).Click_Task();
    // Long enough for the glide to the row to finish.
    seconds(0.6);
    EXPECT_NEAR(rows(w.task_item).local_position().y, 70 * 10 - 35 * c, 1e-3);
    EXPECT_TRUE(row(w.task_item, 10).drawn);
    EXPECT_FALSE(row(w.task_item, 0).drawn);
    EXPECT_FALSE(row(w.task_item, 0).label()->visible);
}

// The wheel, the keys and a drag over the rows scroll the list within its rows; the thumb follows.
TEST_F(BookTest, TheListScrollsByWheelKeysAndDragWithAVisibleThumb) {
    TaskWindow& w = open_book();
    seconds(0.6);  // the glide to the selected first row
    eng::Transform& list = rows(w.task_item);
    auto& scroll = *list.parent()->game_object().get<fog::ListScroll>();
    const int c = list.child_count();
    // The list's y while its first row is at the top of the view. Each child takes 70 units, half
    // of it on either side of the centre, and y grows towards later rows.
    const float top = TaskWindow::kListHalfHeight - 35.0f * c;
    EXPECT_NEAR(list.local_position().y, top, 1e-3);
    const float thumb_top = scroll.thumb->transform().local_position().y;

    scene().input().push_wheel(-2);  // two notches towards the user: two rows on
    frames(1);
    EXPECT_NEAR(list.local_position().y, top + 140, 1e-3);
    EXPECT_LT(scroll.thumb->transform().local_position().y, thumb_top);
    scene().input().push_key(eng::Key::Up);
    frames(1);
    EXPECT_NEAR(list.local_position().y, top + 70, 1e-3);
    // From top + 70, five notches back would reach top - 280.
    scene().input().push_wheel(5);  // past the first row: held there
    frames(1);
    EXPECT_NEAR(list.local_position().y, top, 1e-3);

    // A drag that starts on a row scrolls and selects nothing.
    const std::string selected = w.task_id;
    FormulaItem& r = row(w.task_item, 3);
    const eng::Vec2 at = eng::screen_position(r.game_object(), scene().main_camera()->viewport());
    // One frame per event, so each phase of the touch is handled on its own.
    auto push = [&](eng::TouchPhase ph, eng::Vec2 p) {
        scene().input().push_touch({0, ph, p, {}});
        frames(1);
    };
    push(eng::TouchPhase::Began, at);
    for (int i = 1; i <= 5; ++i) push(eng::TouchPhase::Moved, at - eng::Vec2{0, 30.0f * i});
    push(eng::TouchPhase::Ended, at - eng::Vec2{0, 150});
    // Turns screen pixels into list units: at a viewport half the reference height, 150 pixels
    // move the list 300 units. The touch's y falls while the list's y rises.
    const float per_px = eng::reference_screen.y / scene().main_camera()->viewport().y;
    EXPECT_NEAR(list.local_position().y, top + 150 * per_px, 1);
    EXPECT_EQ(w.task_id, selected);

    // More presses than the list has steps: with 27 children the way from top to bottom is 1260
    // units, or 18 rows of 70.
    for (int i = 0; i < 30; ++i) {
        scene().input().push_key(eng::Key::Down);
        frames(1);
    }
    // The extra 70 takes off the hidden template's slot, which the child count includes; without
    // it the list would run one empty row too far.
    const float bottom = 35.0f * c - (TaskWindow::kListHalfHeight + 70);
    EXPECT_NEAR(list.local_position().y, bottom, 1e-3) << "held at the last row";
    // At the last row the thumb has gone down its whole track.
    EXPECT_NEAR(scroll.thumb->transform().local_position().y, thumb_top - scroll.track, 1e-3);
}

TEST_F(BookTest, IdeaPageTellsKnownFromUndiscovered) {
    ASSERT_GE(gc().formula_list.size(), 2u);
    const std::string known = gc().formula_list[1];
    // Only the stored settings change here, after the scene has loaded, so the page must read them
    // and not the controller's map.
    fog::store_state(prefs.get(), known, 1);
    TaskWindow& w = open_book();
    w.Click_Show_Formula();
    ASSERT_EQ(rows(w.formula_item).child_count(), static_cast<int>(gc().formula_list.size()) + 1);
    const std::string unknown = gc().formula_list[0];
    EXPECT_EQ(w.formula_id, unknown);
    EXPECT_EQ(w.formula_desc->text(), "?????????");
    EXPECT_EQ(w.formula_text->text(), gc().Get("formula_state_0"));
    EXPECT_TRUE(shown(w.ad_btn));
    EXPECT_EQ(row(w.formula_item, 0).label()->color, (eng::Color{0.5f, 0.5f, 0.5f, 1}));

    row(w.formula_item, 1).Click_Formula();
    EXPECT_EQ(w.formula_name->text(), gc().Get(known));
    EXPECT_EQ(w.formula_desc->text(), gc().Get(known + "_desc"));
    EXPECT_EQ(w.formula_text->text(), gc().Get(known + "_idea"));
    EXPECT_FALSE(shown(w.ad_btn));
    // The id alone picks the picture: its kind chooses the icon set and its icon number the place
    // in it.
    const auto& set = *gc().icon_set(Card::Get_kind(known));
    EXPECT_EQ(w.formula_icon->picture, set[static_cast<size_t>(Card::Get_icon(known))]);
}

TEST_F(BookTest, AnAdvertRevealsTheIdeaInTheStoredSettingsOnly) {
    TaskWindow& w = open_book();
    w.Click_Show_Formula();
    const std::string id = w.formula_id;
    ASSERT_EQ(gc().formula_prefs.at(id), 0);
    // The advert has to be ready before the click, or the button shows a note instead of playing
    // it.
    make_advert_ready();
    w.Click_Ad_Unlock();
    finish_advert(true);
    EXPECT_EQ(reports("Finish_Ad_Unlock"), std::vector<std::string>{"1"});
    EXPECT_EQ(stored(id), 1);
    EXPECT_EQ(w.formula_desc->text(), gc().Get(id + "_desc"));
    EXPECT_EQ(w.formula_text->text(), gc().Get(id + "_idea"));
    EXPECT_FALSE(shown(w.ad_btn));
    // The row turns white at once, without the book being reopened.
    EXPECT_EQ(row(w.formula_item, 0).label()->color, (eng::Color{1, 1, 1, 1}));
    // The idea draw keeps the old state until the scene loads again.
    EXPECT_EQ(gc().formula_prefs.at(id), 0);
}

TEST_F(BookTest, RevealingWithoutAnAdvertShowsTheNoteAtTheButton) {
    TaskWindow& w = open_book();
    w.Click_Show_Formula();
    // Drops the reports made so far, so only those of the click below are compared.
    sink->lines.clear();
    w.Click_Ad_Unlock();
    EXPECT_EQ(reports("Click_Ad_Unlock"), std::vector<std::string>{"1"});
    EXPECT_EQ(stored(w.formula_id), 0);
    bool noted = false;
    // The note is made as a child of the button, so it is looked for there; the idea itself must
    // remain unknown.
    for (eng::Transform* ch : w.ad_btn->transform().children())
        if (ch->game_object().get<fog::AdText>()) noted = true;
    EXPECT_TRUE(noted);
}

}  // namespace
