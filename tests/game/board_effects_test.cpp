/*
 * Checks the small helpers shown on the board: the progress bar, the jumping damage text, the
 * curve points, the tip pointer and the debug field. Most tests place cards through the board
 * fixture, let the game run for some frames or seconds, and read the visible result back. Elapsed
 * time is compared with a tolerance of a few frames, because the bar counts in steps that need not
 * end on the frame expected. The last test starts the game itself, since its options must be set
 * first.
 */
#include <gtest/gtest.h>

#include "engine/render/screen.h"
#include "game/board/bezier_utils.h"
#include "game/board/debug_field.h"
#include "game/board/indicator.h"
#include "game/board/jump_text.h"
#include "game/board_fixture.h"

namespace {

using boardtest::BoardFixture;
using fog::Card;
using namespace boardtest;

// A lone card's bar counts down for nothing: its completion finds no recipe and hides the bar.
class TimerBarTest : public BoardFixture {
  protected:
    // The base SetUp has to come first, as the card is spawned into the game it prepares. The day
    // must be running, or the bar would not count down.
    void SetUp() override {
        BoardFixture::SetUp();
        gc().is_day_start = true;
        card = &spawn(kWood, {0, -1, 0});
        card->show_decoration(fog::Card::Decoration::ProgressBar, true);
    }
    fog::ProgressBar& b() { return bar(*card); }
    // Frames until the bar hides, at most `limit`.
    int frames_to_finish(int limit) {
        // The limit turns a bar that never hides into a failed comparison instead of an endless
        // loop.
        int n = 0;
        while (card->bar_shown() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    Card* card = nullptr;
};

TEST_F(TimerBarTest, TenSecondsAtSpeedOneTakeTwoHundredSteps) {
    b().Progress_Start(*card, 10);
    int n = frames_to_finish(2000);
    EXPECT_NEAR(n, 600, 3);  // 200 steps of 0.05 s at 60 frames per second
    EXPECT_EQ(b().card_num, 0);
}

// Five seconds at normal speed leave five, which take 2.5 s at double speed: 300 + 150 = 450
// frames.
TEST_F(TimerBarTest, DoubleSpeedHalfwayFinishesAfterSevenAndAHalfSeconds) {
    b().Progress_Start(*card, 10);
    seconds(5);
    gc().time_scale = 2;
    int n = frames_to_finish(2000);
    EXPECT_NEAR(300 + n, 450, 4);
}

TEST_F(TimerBarTest, APausedDayHoldsTheBar) {
    b().Progress_Start(*card, 10);
    seconds(5);
    gc().is_day_start = false;
    // These three seconds must not count: five of ten are still left, so the bar stays half full
    // and needs another 300 frames.
    seconds(3);
    EXPECT_NEAR(b().current_time, 5, 0.06);
    EXPECT_NEAR(b().bar->fill_amount(), 0.5, 0.01);
    gc().is_day_start = true;
    EXPECT_NEAR(frames_to_finish(2000), 300, 4);
}

// A stopped bar resumes where it was, here at 6 of 10 s, whereas one hidden through Dis_Bar begins
// anew with the time it is given.
TEST_F(TimerBarTest, PauseKeepsTheRemainderAndAStoppedBarRestartsFull) {
    b().Progress_Start(*card, 10);
    seconds(4);
    b().Progress_Stop();
    EXPECT_FALSE(b().running());
    EXPECT_TRUE(card->bar_shown());
    b().Progress_Start(*card, 30);  // resumes: the new time is ignored
    EXPECT_NEAR(b().current_time, 6, 0.06);
    EXPECT_FLOAT_EQ(b().load_time, 10);

    card->last_cover_card = &card->game_object();
    card->Dis_Bar(false);
    EXPECT_FALSE(card->bar_shown());
    // The flag is set again once the bar has been dismissed, and the next start then takes the
    // full 30 s.
    EXPECT_TRUE(b().isload);
    card->show_decoration(fog::Card::Decoration::ProgressBar, true);
    b().Progress_Start(*card, 30);
    EXPECT_FLOAT_EQ(b().current_time, 30);
    card->last_cover_card = nullptr;
}

TEST_F(TimerBarTest, HidingTheBarEndsItsCountdown) {
    b().Progress_Start(*card, 1);
    card->progress_bar->set_active(false);
    // Twice the bar's whole time, yet almost none of it is counted, since hiding the bar ended the
    // countdown.
    seconds(2);
    EXPECT_FALSE(b().running());
    EXPECT_GT(b().current_time, 0.9f);
}

TEST_F(BoardFixture, JumpTextShowsMissOrTheDamageAndLeaves) {
    // 0 and 7 cover both branches: zero shows "miss" without the sprite, another value shows the
    // damage with a minus sign beside it.
    for (int value : {0, 7}) {
        eng::GameObject& obj = scene().instantiate("JumpText", {0, 0, 0});
        auto& jt = *obj.get<fog::JumpText>();
        jt.value = value;
        // The text removes itself, so obj must not be used after the last wait; this reference
        // tells when it is gone.
        eng::Ref<eng::GameObject> ref(&obj);
        frames(2);
        EXPECT_EQ(jt.text->text(), value == 0 ? "miss" : "-7");
        EXPECT_EQ(jt.sp->visible, value != 0);
        EXPECT_GT(jt.rb->velocity().y, 0);
        // The direction may vary as long as it points upward; the speed must be 1.5.
        EXPECT_NEAR(jt.rb->velocity().length(), 1.5, 1e-3);
        seconds(0.3);
        EXPECT_NEAR(obj.transform().local_scale().x, 2, 1e-3);
        seconds(0.6);
        EXPECT_FALSE(ref);
    }
}

TEST(BezierUtils, PointsStopAtTheEndAndLeaveOutTheStart) {
    eng::Vec3 a{0, 0, 0}, c{1, 2, 0}, e{2, 0, 1};
    // Ten points stand for t = 0.1, 0.2 and so on up to 1, so the last is the end point itself and
    // the start is missing.
    auto pts = fog::BezierUtils::GetBeizerList(a, c, e, 10);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_EQ(pts.back(), e);
    eng::Vec3 first = pts.front();
    // t = 0.1: 0.81 a + 0.18 c + 0.01 e
    EXPECT_NEAR(first.x, 0.18f + 0.02f, 1e-5);
    EXPECT_NEAR(first.y, 0.36f, 1e-5);
    EXPECT_NEAR(first.z, 0.01f, 1e-5);
    eng::Vec3 mid = fog::BezierUtils::CalculateCubicBezierPoint(0.5f, a, c, e);
    // At t = 0.5 the middle point has the weight 2 · 0.5 · 0.5 = 0.5, and its y of 2 gives 1.
    EXPECT_NEAR(mid.y, 1.0f, 1e-5);
    // A count of zero or less gives an empty list.
    EXPECT_TRUE(fog::BezierUtils::GetBeizerList(a, c, e, 0).empty());
    EXPECT_TRUE(fog::BezierUtils::GetBeizerList(a, c, e, -3).empty());
}

TEST_F(BoardFixture, TipPointerGlidesBetweenCardsAndHidesWhenOneIsGone) {
    Card& from = spawn(kWood, {-3, -1, 0});
    Card& to = spawn(kStone, {3, -1, 0});
    eng::GameObject& obj = scene().instantiate("Indicator", {0, 0, 0});
    auto& ind = *obj.get<fog::Indicator>();
    ind.start_trans = &from.game_object();
    ind.end_trans = &to.game_object();
    ind.is_move = true;
    frames(2);
    EXPECT_NEAR(obj.transform().position().x, -3, 0.3);
    // Half of a glide of about one second, so the pointer is midway between x = -3 and x = 3.
    seconds(0.5);
    EXPECT_NEAR(obj.transform().position().x, 0, 0.3);
    seconds(0.52);  // a new glide has started from the first card
    EXPECT_LT(obj.transform().position().x, -2.0f);

    to.Destroy_Card(to.transform(), true, false);
    frames(3);
    // The pointer switches itself off but is not destroyed, so obj is still valid here.
    EXPECT_FALSE(obj.active_self());
}

// A card dragged or pushed aside while the pointer glides to it, or rests on it, takes the pointer along:
// the glide ends on the card, not where the card was when the glide began.
TEST_F(BoardFixture, TipPointerFollowsCardsThatMoveMidGlide) {
    Card& from = spawn(kWood, {-3, -1, 0});
    Card& to = spawn(kStone, {3, -1, 0});
    eng::GameObject& obj = scene().instantiate("Indicator", {0, 0, 0});
    auto& ind = *obj.get<fog::Indicator>();
    ind.start_trans = &from.game_object();
    ind.end_trans = &to.game_object();
    ind.is_move = true;
    frames(2);
    seconds(0.4);
    // Moves the target during the glide. The pointer must end at the new place, not at x = 3.
    to.transform().set_position({2, 1, 0});
    seconds(0.55);  // near the glide's end
    EXPECT_NEAR(obj.transform().position().x, 2, 0.3);
    EXPECT_NEAR(obj.transform().position().y, 1, 0.3);

    // Resting on one card: it stays on the card as the card moves.
    ind.end_trans = ind.start_trans;
    seconds(0.3);
    from.transform().set_position({-1, 0.5f, 0});
    frames(2);
    EXPECT_NEAR(obj.transform().position().x, -1, 1e-3);
    EXPECT_NEAR(obj.transform().position().y, 0.5f, 1e-3);
}

// Over a card in the board's top row the tip's text would cover the shop strip: it goes beside the card
// there, toward the board's middle, clear of the card and of the strip, and back over a card lower down.
TEST_F(BoardFixture, TipTextStaysOnTheBoardUnderTheStrip) {
    // The top row, right of the middle: there is no room above the card, and the board's middle
    // lies to its left.
    Card& card = spawn(kWood, {3, gc().max_y, 0});
    eng::GameObject& obj = scene().instantiate("Indicator", {0, 0, 0});
    auto& ind = *obj.get<fog::Indicator>();
    ind.start_trans = &card.game_object();
    ind.end_trans = ind.start_trans;
    ind.is_move = true;
    frames(3);
    eng::Transform& tip = *obj.transform().child(2);
    const eng::Vec2 size = tip.game_object().get<eng::SpriteRenderer>()->size;
    const eng::Vec3 at = card.transform().position();
    EXPECT_EQ(ind.place(), fog::Indicator::Place::Left);
    // Half the height is added because the position is the centre of the text, and it is the upper
    // edge that must stay under the strip.
    EXPECT_LE(tip.position().y + size.y / 2, gc().max_y + fog::Indicator::kRoomAbove);
    EXPECT_LE(tip.position().x + size.x / 2, at.x - 0.55f) << "the text lies over its card";

    // A lower card leaves room above it, so the pointer must change its place while running,
    // without being set up again.
    card.transform().set_position({-3, -1, 0});
    frames(3);
    EXPECT_EQ(ind.place(), fog::Indicator::Place::Above);
    EXPECT_GT(tip.position().y, card.transform().position().y + 0.7f);
}

TEST_F(BoardFixture, DebugFieldSpawnsNamedIdsAndRejectsOthers) {
    eng::GameObject* obj = scene().find("DebugField");
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->active_self());  // not a developer build
    auto& field = *obj->get<fog::DebugField>();
    // An id that is not among the known names makes no card, and the field shows "error" in place
    // of what was typed.
    field.set_text("12345");
    EXPECT_EQ(field.Spawn_Card(), nullptr);
    EXPECT_EQ(field.text(), "error");

    size_t before = gc().all_card_list.size();
    field.set_text(kBerry);
    eng::GameObject* made = field.Spawn_Card();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(gc().all_card_list.size(), before + 1);
    eng::Vec3 p = made->transform().position();
    // No exact spot is expected, only one within the board's limits.
    EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
    EXPECT_EQ(made->get<Card>()->objectID, kBerry);
}

// Built on the plain game fixture, so the test can change the options before the game starts.
class DevBuildTest : public fogtest::GameFixture {};

TEST_F(DevBuildTest, TheSpawnButtonWorksInADeveloperBuild) {
    options.dev_tools = true;
    start_game();
    eng::GameObject* obj = scene().find("DebugField");
    ASSERT_TRUE(obj && obj->active_self());
    obj->get<fog::DebugField>()->set_text(kWood);
    eng::GameObject* button = scene().find("Spawn_Card");
    ASSERT_NE(button, nullptr);
    size_t before = gc().all_card_list.size();
    // The button is found by its place on the screen, so the tap goes through the real input path
    // and not straight to Spawn_Card.
    eng::Vec2 at = eng::screen_position(*button, scene().main_camera()->viewport());
    scene().input().push_touch({0, eng::TouchPhase::Began, at, {}});
    frames(1);
    // The release comes a frame after the press and at the same point, which makes the two a tap
    // on the button.
    scene().input().push_touch({0, eng::TouchPhase::Ended, at, {}});
    frames(1);
    EXPECT_EQ(gc().all_card_list.size(), before + 1);
}

}  // namespace
