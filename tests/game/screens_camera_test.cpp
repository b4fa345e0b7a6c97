#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "game/board/card_template.h"
#include "game/flow/camera_controller.h"
#include "game/flow/day_steps.h"
#include "game/flow/screen_layout.h"
#include "game/screens_fixture.h"

namespace {

using eng::TouchPhase;
using namespace screenstest;

constexpr const char* kWood = "71010000000001";
constexpr const char* kVillager = "10050111505102";

// Fingers in screen pixels (y down), pushed straight into the input as a touch screen would.
class CameraTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        start_game(1, "Game");
        ASSERT_EQ(gc().storage_level, 0);
        cam = scene().main_camera();
    }
    void finger(int id, TouchPhase phase, eng::Vec2 at, eng::Vec2 delta = {}) {
        scene().input().push_touch({id, phase, at, delta});
    }
    // One finger on the empty board, drawn by `step` pixels per frame.
    void pan(eng::Vec2 step, int n) {
        eng::Vec2 at{640, 600};
        finger(0, TouchPhase::Began, at);
        frames(1);
        for (int i = 0; i < n; ++i) {
            at = at + step;
            finger(0, TouchPhase::Moved, at, step);
            frames(1);
        }
        finger(0, TouchPhase::Ended, at);
        frames(1);
    }
    // One finger carries the card to a window point and lets go there; the card has time to land.
    void drop_at(fog::Card& c, eng::Vec2 screen_px) {
        eng::Vec2 from = cam->world_to_screen(c.transform().position());
        finger(0, TouchPhase::Began, from);
        frames(1);
        finger(0, TouchPhase::Moved, screen_px, screen_px - from);
        frames(20);
        finger(0, TouchPhase::Ended, screen_px);
        frames(40);
    }
    // Two fingers level with each other, `gap` apart, both landing in one frame.
    void pinch_start(float gap) {
        a = {640 - gap / 2, 560};
        b = {640 + gap / 2, 560};
        finger(0, TouchPhase::Began, a);
        finger(1, TouchPhase::Began, b);
        frames(1);
    }
    // Each finger moves outward by half of `widen` (negative: inward).
    void pinch_step(float widen) {
        a.x -= widen / 2;
        b.x += widen / 2;
        finger(0, TouchPhase::Moved, a, {-widen / 2, 0});
        finger(1, TouchPhase::Moved, b, {widen / 2, 0});
        frames(1);
    }
    void lift() {
        finger(0, TouchPhase::Ended, a);
        finger(1, TouchPhase::Ended, b);
        frames(1);
    }
    eng::Vec3 where() { return cam->transform().position(); }

    eng::Camera* cam = nullptr;
    eng::Vec2 a, b;
};

// Panned as far as it goes, each edge of the board reaches the middle of the board view (the window minus
// the interface bands), at any zoom closer than the widest.
struct BoundsCase {
    const char* name;
    float size;
    eng::Vec2 step;  // screen pixels per frame, y down
    char edge;       // the board's edge that ends at the view's middle: l, r, t, b
    friend void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }
};

class CameraBounds : public CameraTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(CameraBounds, EachBoardEdgeCanReachTheMiddle) {
    cam->ortho_size = GetParam().size;
    pan(GetParam().step, 400);
    const fog::WorldBox b = fog::board_extent(gc());
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    const eng::Vec2 middle{view.x + view.w / 2, view.y + view.h / 2};
    eng::Vec2 edge;
    switch (GetParam().edge) {
        case 'r':
            edge = {cam->world_to_screen({b.max_x, 0, 0}).x, middle.y};
            break;
        case 'l':
            edge = {cam->world_to_screen({b.min_x, 0, 0}).x, middle.y};
            break;
        case 't':
            edge = {middle.x, cam->world_to_screen({0, b.max_y, 0}).y};
            break;
        default:
            edge = {middle.x, cam->world_to_screen({0, b.min_y, 0}).y};
            break;
    }
    EXPECT_NEAR(edge.x, middle.x, 0.5f);
    EXPECT_NEAR(edge.y, middle.y, 0.5f);
    EXPECT_EQ(where().z, -50);
}

// A finger drawn left moves the camera right (the board follows the finger); drawn down, the camera goes up.
INSTANTIATE_TEST_SUITE_P(Level0, CameraBounds,
                         ::testing::Values(BoundsCase{"Size3Right", 3, {-60, 0}, 'r'},
                                           BoundsCase{"Size3Left", 3, {60, 0}, 'l'},
                                           BoundsCase{"Size3Up", 3, {0, 60}, 't'},
                                           BoundsCase{"Size3Down", 3, {0, -60}, 'b'},
                                           BoundsCase{"Size4Right", 4, {-60, 0}, 'r'}),
                         [](const auto& info) { return std::string(info.param.name); });

// The widest zoom-out shows the whole board between the bands and stays there however it is dragged.
TEST_F(CameraTest, TheWidestZoomShowsTheWholeBoardAndStaysPut) {
    const float widest = cam->game_object().get<fog::CameraController>()->widest();
    EXPECT_FLOAT_EQ(cam->ortho_size, widest);
    EXPECT_GT(widest, 4.0f);  // storage level 0's own limit would hide the board's edges under the bands
    const eng::Vec3 start = where();
    pan({-60, 60}, 40);
    EXPECT_EQ(where(), start);
    const fog::WorldBox b = fog::board_extent(gc());
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    const eng::ScreenBox shown = fog::world_box_on_screen(
        *cam, {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2, 0}, {b.width(), b.height()});
    EXPECT_TRUE(view.contains(shown)) << shown.x << "," << shown.y << " " << shown.w << "x" << shown.h;
}

TEST_F(CameraTest, ZoomStaysWithinThreeAndTheWidest) {
    const float widest = cam->game_object().get<fog::CameraController>()->widest();
    pinch_start(200);
    for (int i = 0; i < 60; ++i) pinch_step(20);
    EXPECT_GE(cam->ortho_size, 3.0f);
    EXPECT_LT(cam->ortho_size, 3.2f);
    for (int i = 0; i < 60; ++i) pinch_step(-20);
    EXPECT_LE(cam->ortho_size, widest);
    EXPECT_GT(cam->ortho_size, widest - 0.2f);
    lift();

    scene().input().push_wheel(20);
    frames(1);
    EXPECT_GE(cam->ortho_size, 3.0f);
    scene().input().push_wheel(-20);
    frames(1);
    EXPECT_LE(cam->ortho_size, widest);
}

// 2 px a frame is below the 3 px step: it adds up and zooms every other frame, never every frame.
TEST_F(CameraTest, SlowPinchZoomsInStepsOfAtLeastThreePixels) {
    pinch_start(200);
    float before = cam->ortho_size;
    ASSERT_GE(before, 4.0f);
    int steps = 0;
    for (int i = 0; i < 20; ++i) {
        float s = cam->ortho_size;
        pinch_step(2);
        if (cam->ortho_size != s) {
            ++steps;
            EXPECT_NEAR(s - cam->ortho_size, 0.04f, 1e-4) << "frame " << i;
        }
    }
    EXPECT_EQ(steps, 10);
    EXPECT_NEAR(cam->ortho_size, before - 0.4f, 1e-3);
}

// A second finger that lands while the first rests is listed before it; the pair still starts from there.
TEST_F(CameraTest, SecondFingerLandingLaterStartsThePinch) {
    a = {540, 560};
    b = {740, 560};
    finger(0, TouchPhase::Began, a);
    frames(3);
    finger(1, TouchPhase::Began, b);
    frames(1);
    const float widest = cam->game_object().get<fog::CameraController>()->widest();
    EXPECT_EQ(cam->ortho_size, widest);
    for (int i = 0; i < 10; ++i) {
        b.x += 2;
        finger(1, TouchPhase::Moved, b, {2, 0});
        frames(1);
    }
    EXPECT_NEAR(cam->ortho_size, widest - 0.2f, 1e-3);
}

TEST_F(CameraTest, StaysPutWhileACardIsDragged) {
    cam->ortho_size = 3;
    fog::Card& wood = spawn(kWood, {1.5f, 1.5f, 0});
    eng::Vec3 start = where();
    eng::Vec2 at = cam->world_to_screen(wood.transform().position());
    finger(0, TouchPhase::Began, at);
    frames(1);
    ASSERT_TRUE(gc().isClick);
    for (int i = 0; i < 10; ++i) {
        at = at + eng::Vec2{-30, 0};
        finger(0, TouchPhase::Moved, at, {-30, 0});
        frames(1);
    }
    EXPECT_EQ(where(), start);
    b = at + eng::Vec2{200, 0};
    finger(1, TouchPhase::Began, b);
    frames(1);
    for (int i = 0; i < 10; ++i) {
        b.x += 20;
        finger(1, TouchPhase::Moved, b, {20, 0});
        frames(1);
    }
    scene().input().push_wheel(3);
    frames(1);
    EXPECT_EQ(cam->ortho_size, 3.0f);
    EXPECT_EQ(where(), start);
}

// What holds the game holds the view: a notice waiting for its answer keeps the board where it is under a
// drag, a pinch or the wheel, and a finger that lands on the interface (here the pause mask) moves nothing.
TEST_F(CameraTest, ANoticeOrTheInterfaceUnderTheFingerHoldsTheView) {
    cam->ortho_size = 3;
    frames(1);
    spawn(kVillager, {-3.5f, -1.5f, 0});
    fog::Card& fallen = spawn(kVillager, {-2.5f, 1.5f, 0});
    fallen.Destroy_Card(fallen.transform(), true, true);
    frames(2);
    ASSERT_TRUE(fog::day_steps::notice_open(gc().notice_one_die.get()));
    const eng::Vec3 start = where();
    pan({-30, 20}, 10);
    EXPECT_EQ(where(), start) << "the board moved under the prompt";
    pinch_start(200);
    for (int i = 0; i < 10; ++i) pinch_step(-20);
    lift();
    scene().input().push_wheel(-3);
    frames(1);
    EXPECT_EQ(cam->ortho_size, 3.0f) << "the board zoomed under the prompt";

    tap_control("No_Reborn");
    ASSERT_FALSE(fog::day_steps::notice_open(gc().notice_one_die.get()));
    pan({-30, 20}, 10);
    EXPECT_NE(where(), start) << "answered, the board pans again";

    tap_control("Game_Stop");
    const eng::Vec3 paused = where();
    pan({30, -20}, 10);  // on the mask, over the board's middle
    EXPECT_EQ(where(), paused) << "a drag on the pause mask moved the board";
    tap_control("Game_Continue");
    pan({30, -20}, 10);
    EXPECT_NE(where(), paused);
}

}  // namespace

namespace {

// Zoomed in, a card dropped where the counters are is moved up into the board view; one dropped in the
// open stays where it was put.
TEST_F(CameraTest, ACardReleasedUnderABandIsMovedIntoView) {
    cam->ortho_size = 3;
    frames(1);
    fog::Card& wood = spawn(kWood, {0, 0, 0});
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    const eng::Vec2 open{view.x + view.w / 2, view.y + view.h / 2};
    drop_at(wood, open);
    const eng::Vec3 kept = wood.transform().position();
    EXPECT_NEAR(cam->world_to_screen(kept).y, open.y, 2);

    drop_at(wood, {open.x, view.y + view.h + 20});  // on the counters' band
    const eng::ScreenBox card = fog::world_box_on_screen(*cam, wood.transform().position(), {1.1f, 1.45f});
    for (const eng::ScreenBox& band : fog::ScreenLayout::instance->bands())
        EXPECT_FALSE(band.overlaps(card)) << card.y << "+" << card.h << " against " << band.y;
    EXPECT_TRUE(view.contains(card, 3));
    EXPECT_GT(wood.transform().position().y, gc().min_y);
}

// Cards at rest, a stack's too, cost the layout no look; one long at rest and then carried under a band by
// anything but a finger (a push, a flight) is still moved out once it stops there.
TEST_F(CameraTest, ACardLongAtRestAndThenMovedUnderABandIsMovedIntoView) {
    cam->ortho_size = 3;
    frames(1);
    fog::ScreenLayout& layout = *fog::ScreenLayout::instance;
    const size_t before = layout.watched_cards();
    const eng::ScreenBox view = layout.board_view();
    const eng::Vec3 mid = cam->screen_to_world({view.x + view.w / 2, view.y + view.h / 2});
    fog::Card& wood = spawn(kWood, {mid.x, mid.y, 0});
    fog::Card& stone = spawn("71010000000004", {mid.x - 1.5f, mid.y, 0});
    fog::Card& top = spawn("71010000000004", {mid.x - 1.5f, mid.y - 0.3f, -0.01f});
    top.Set_Child(stone.transform());
    frames(120);
    EXPECT_EQ(layout.watched_cards(), before);  // all three at rest: none looked at any more
    const eng::Vec3 stack_at = stone.transform().position();

    const eng::Vec3 on_band = cam->screen_to_world({view.x + view.w / 2, view.y + view.h + 20});
    wood.transform().set_position({on_band.x, on_band.y, 0});
    frames(3);
    EXPECT_GT(layout.watched_cards(), before);
    frames(40);
    const eng::ScreenBox box = fog::world_box_on_screen(*cam, wood.transform().position(), {1.1f, 1.45f});
    for (const eng::ScreenBox& band : layout.bands())
        EXPECT_FALSE(band.overlaps(box)) << box.y << "+" << box.h << " against " << band.y;
    EXPECT_TRUE(view.contains(box, 3)) << box.y;
    EXPECT_EQ(stone.transform().position(), stack_at);
    frames(60);
    EXPECT_EQ(layout.watched_cards(), before);
}

// Zoomed in over a column full of cards, a card come to rest under the counters' band has nowhere clear to
// go in view: put over the card it covers least, it is pushed back under the band, and left there then
// rather than moved out and pushed back for ever.
TEST_F(CameraTest, ACardUnderABandWithNoRoomInViewMovesOutOnceAndTheBoardRests) {
    cam->ortho_size = 3;
    frames(1);
    fog::ScreenLayout& layout = *fog::ScreenLayout::instance;
    const eng::ScreenBox view = layout.board_view();
    const eng::Vec3 top = cam->screen_to_world({view.x + view.w / 2, view.y});
    const eng::Vec3 bottom = cam->screen_to_world({view.x + view.w / 2, view.y + view.h});
    std::vector<fog::Card*> column;
    for (float y = top.y - 0.8f; y > bottom.y + 0.5f; y -= 1.5f)
        column.push_back(&spawn(kWood, {top.x, y, 0}, false));
    const eng::Vec3 on_band = cam->screen_to_world({view.x + view.w / 2, view.y + view.h + 20});
    fog::Card& under = spawn(kWood, {on_band.x, on_band.y, 0}, false);
    ASSERT_GE(column.size(), 3u);
    frames(300);
    column.push_back(&under);
    for (fog::Card* c : column) EXPECT_EQ(c->rb->velocity(), eng::Vec2{}) << c->transform().position().y;
    for (size_t i = 0; i < column.size(); ++i)
        for (size_t j = i + 1; j < column.size(); ++j) {
            const eng::Vec3 d = column[i]->transform().position() - column[j]->transform().position();
            EXPECT_TRUE(std::abs(d.x) >= fog::kCardWidth - 0.01f || std::abs(d.y) >= fog::kCardHeight - 0.01f)
                << "cards " << i << " and " << j << " lie over each other";
        }
}

// At the widest zoom no band reaches the board: the cards wait in the watch for one that does, but cards
// gone from the board leave it, so a long game there keeps no trace of every card it ever made.
TEST_F(CameraTest, CardsGoneFromTheBoardLeaveTheLayoutsWatch) {
    fog::ScreenLayout& layout = *fog::ScreenLayout::instance;
    const size_t before = layout.watched_cards();
    std::vector<fog::Card*> made;
    for (int i = 0; i < 10; ++i) made.push_back(&spawn(kWood, {static_cast<float>(i % 5) * 1.5f - 3, -2, 0}));
    frames(60);
    EXPECT_EQ(layout.watched_cards(), before + 10);
    for (fog::Card* c : made) c->Destroy_Card(c->transform(), true, false);
    frames(12);
    EXPECT_EQ(layout.watched_cards(), before);
}

// Zoomed in, a card dropped on the band where one already lies just above it is moved to a free spot: put
// onto the first, the two would push each other, and one back under the band.
TEST_F(CameraTest, ACardMovedOutFromUnderABandGoesWhereNoCardLies) {
    cam->ortho_size = 3;
    frames(1);
    fog::Card& wood = spawn(kWood, {0, 0, 0});
    fog::Card& stone = spawn("71010000000004", {1.5f, 0, 0});
    const eng::ScreenBox view = fog::ScreenLayout::instance->board_view();
    const eng::Vec2 on_band{view.x + view.w / 2, view.y + view.h + 20};
    drop_at(wood, on_band);
    const eng::Vec3 first = wood.transform().position();
    drop_at(stone, on_band);
    frames(120);
    EXPECT_EQ(wood.transform().position(), first);
    const eng::Vec3 d = stone.transform().position() - first;
    EXPECT_TRUE(std::abs(d.x) >= 1.1f || std::abs(d.y) >= 1.45f) << d.x << "," << d.y;
    for (fog::Card* c : {&wood, &stone}) {
        const eng::ScreenBox box = fog::world_box_on_screen(*cam, c->transform().position(), {1.1f, 1.45f});
        EXPECT_TRUE(view.contains(box, 3)) << c->objectID << " at " << box.y;
        EXPECT_EQ(c->rb->velocity(), eng::Vec2{});
    }
}

}  // namespace
