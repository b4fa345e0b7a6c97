/*
 * Checks how touches, wheel and keys pushed into a scene's input reach its objects, and how screen
 * and world positions convert. Events are queued and take effect when the next frame runs, so
 * tests push, step with frames() and then read the Recorder entries, named like "card:press". A
 * press picks a target: screen controls first, then world areas by depth, then the fallback
 * object. That target keeps the touch until it is released, even when the finger leaves it. The
 * last tests cover the camera's conversions and the layout of screen controls, including their
 * scaling with window size and pixel density.
 */
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

// Builds two kinds of target: world objects with an Area, and screen controls with a ScreenRect.
// Both carry a Recorder that logs the pointer calls they receive.
class InputTest : public SceneTest {
  protected:
    void SetUp() override {
        cam = &scene.create("camera").add<Camera>();
        // The camera looks along positive z from here, so an object with a smaller z is nearer: -1
        // lies in front of 0.
        cam->game_object().transform().set_position({0, 0, -50});
    }
    // With pointer false the object still has an Area but does not take presses, which lets a test
    // put something see-through in front.
    Recorder& area(const std::string& name, Vec3 pos, bool pointer = true) {
        Recorder& r = recorded(name, nullptr, pointer);
        r.game_object().add<Area>();
        r.game_object().transform().set_position(pos);
        return r;
    }
    // The anchor is a fraction of the window with y up, so {1, 0} is the bottom right corner;
    // local is the offset from it in units.
    Recorder& control(const std::string& name, Vec2 anchor, Vec3 local, Transform* parent = nullptr) {
        Recorder& r = recorded(name, parent, true);
        auto& rect = r.game_object().add<ScreenRect>();
        rect.anchor = anchor;
        rect.size = {200, 100};
        r.game_object().transform().set_local_position(local);
        return r;
    }
    Vec2 at(Vec3 world) const { return cam->world_to_screen(world); }
    // Sends no movement delta; a test that checks deltas pushes its touch directly.
    void touch(TouchPhase phase, Vec2 px, int id = 0) { scene.input().push_touch({id, phase, px, {}}); }
    Camera* cam = nullptr;
};

TEST_F(InputTest, PressGoesToTheFrontMostObjectThatTakesPointers) {
    area("back", {0, 0, 0});
    area("front", {0.2f, 0, -1});
    area("glass", {0, 0, -5}, false);  // nearer, but takes no pointer: transparent
    touch(TouchPhase::Began, at({0.1f, 0, 0}));
    frames(1);
    EXPECT_EQ(entries("front:press").size(), 1u);
    EXPECT_TRUE(entries("back:press").empty());
    EXPECT_TRUE(scene.input().touch_captured(0));

    // A screen control over the same spot comes first.
    control("button", {0.5f, 0.5f}, {0, 0, 0});
    touch(TouchPhase::Ended, at({0.1f, 0, 0}));
    // {640, 360} is the middle of the 1280 x 720 reference window, where the button's {0.5, 0.5}
    // anchor puts it. The lift of touch 0 and the new press are handled in the same frame.
    touch(TouchPhase::Began, {640, 360}, 1);
    frames(1);
    EXPECT_EQ(entries("button:press").size(), 1u);
    EXPECT_EQ(entries("front:press").size(), 1u);
    ASSERT_NE(scene.input().touch_target(1), nullptr);
    EXPECT_EQ(scene.input().touch_target(1)->name, "button");
    EXPECT_EQ(scene.input().touch_target(0), nullptr) << "a lifted finger holds nothing";
}

// The empty board has no area of its own: a press that hits nothing goes to the fallback object.
TEST_F(InputTest, PressOnNothingGoesToTheFallback) {
    area("card", {0, 0, 0});
    Recorder& board = recorded("board", nullptr, true);
    scene.set_pointer_fallback(&board.game_object());
    touch(TouchPhase::Began, at({5, 0, 0}));
    frames(1);
    // The finger lifts over empty space, yet the board gets the release because it took the press.
    touch(TouchPhase::Ended, at({5, 0, 0}));
    touch(TouchPhase::Began, at({0, 0, 0}), 1);  // a card is hit: the fallback is not asked
    frames(1);
    EXPECT_EQ(entries("board:press").size(), 1u);
    EXPECT_EQ(entries("board:release").size(), 1u);
    EXPECT_EQ(entries("card:press").size(), 1u);

    board.game_object().set_active(false);  // an inactive fallback takes nothing
    touch(TouchPhase::Ended, at({0, 0, 0}), 1);
    touch(TouchPhase::Began, at({5, 0, 0}), 2);
    frames(1);
    EXPECT_EQ(entries("board:press").size(), 1u);
    EXPECT_FALSE(scene.input().touch_captured(2));
}

// Asked together, several points get what each would get alone: a control over a card, a card, two
// overlapping cards, the fallback.
TEST_F(InputTest, SeveralPointsAskedTogetherGetWhatEachGetsAlone) {
    Recorder& card = area("card", {3, 0, 0});
    Recorder& front = area("front", {3.2f, 0, -1});
    Recorder& far = area("far", {-4, 2, 0});
    Recorder& button = control("button", {0.5f, 0.5f}, {0, 0, 0});
    Recorder& board = recorded("board", nullptr, true);
    scene.set_pointer_fallback(&board.game_object());
    frames(1);
    // x 2.6 is 0.4 from card but 0.6 from front, so it hits card alone. x 3.1 lies over both, and
    // front wins with its smaller z.
    const std::vector<Vec2> points = {
        {640, 360}, at({2.6f, 0, 0}), at({3.1f, 0, 0}), at({-4, 2, 0}), at({-6, -3, 0})};
    auto together = scene.pointer_targets(points);
    ASSERT_EQ(together.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(together[i], scene.pointer_target(points[i])) << i;
    EXPECT_EQ(together[0], &button.game_object());
    EXPECT_EQ(together[1], &card.game_object());
    EXPECT_EQ(together[2], &front.game_object());
    EXPECT_EQ(together[3], &far.game_object());
    EXPECT_EQ(together[4], &board.game_object());
    EXPECT_TRUE(scene.pointer_targets({}).empty());
}

// The front-most control is the last one drawn, however the controls came, moved or went since the last
// press.
TEST_F(InputTest, TheTopControlFollowsEveryChangeOfTheControls) {
    // Asks for the target directly instead of pushing a press, so the order can be checked after
    // each change without running a frame.
    auto top = [&] {
        GameObject* o = scene.pointer_target({640, 360});
        return o ? o->name : std::string("none");
    };
    Recorder& a = control("a", {0.5f, 0.5f}, {0, 0, 0});
    EXPECT_EQ(top(), "a");
    Recorder& b = control("b", {0.5f, 0.5f}, {0, 0, 0});
    EXPECT_EQ(top(), "b") << "added after a press";
    scene.send_to_back(b.game_object());
    EXPECT_EQ(top(), "a") << "sent to the back";
    // Created after a, so whatever hangs under it is drawn after a as well.
    GameObject& panel = scene.create("panel");  // no control of its own
    b.game_object().transform().set_parent(&panel.transform(), false);
    EXPECT_EQ(top(), "b") << "hung under a root drawn after a";
    control("c", {0.5f, 0.5f}, {0, 0, 0}, &a.game_object().transform());
    EXPECT_EQ(top(), "b") << "under a, which is drawn first";
    // a becomes the panel's last child, behind b in the list, so a and then its child c are drawn
    // after b.
    a.game_object().transform().set_parent(&panel.transform(), false);
    EXPECT_EQ(top(), "c") << "its parent moved after b";
    panel.set_active(false);
    EXPECT_EQ(top(), "none");
    panel.set_active(true);
    // Destruction is completed by a later frame, but the object must stop taking presses at once;
    // the next two checks cover both moments.
    scene.destroy(*scene.find("c"));
    EXPECT_EQ(top(), "a") << "being destroyed";
    frames(1);
    EXPECT_EQ(top(), "a") << "destroyed";
    scene.destroy(panel);
    frames(1);
    EXPECT_EQ(top(), "none");
}

TEST_F(InputTest, EqualDepthGoesToTheNewerObject) {
    area("older", {0, 0, 0});
    // The press at x 0.1 is within reach of both objects, and both have z 0, so only their age can
    // decide.
    area("newer", {0.3f, 0, 0});
    touch(TouchPhase::Began, at({0.1f, 0, 0}));
    frames(1);
    EXPECT_EQ(entries("newer:press").size(), 1u);
}

TEST_F(InputTest, HeldTouchDragsEveryFrameAndReleasesToThePressedObject) {
    Recorder& card = area("card", {0, 0, 0});
    touch(TouchPhase::Began, at({0, 0, 0}));
    frames(1);
    frames(3);  // held still, no events pushed
    // The frame of the press itself gives no drag; each of the three still frames gives one.
    EXPECT_EQ(entries("card:drag").size(), 3u);
    ASSERT_FALSE(scene.input().touches().empty());
    EXPECT_EQ(scene.input().touches()[0].phase, TouchPhase::Stationary);

    touch(TouchPhase::Moved, at({4, 3, 0}));
    frames(1);
    EXPECT_NEAR(card.last.world.x, 4, 1e-4);
    EXPECT_NEAR(card.last.world.y, 3, 1e-4);
    // Pointer positions are reported on the z 0 plane, not at the camera's depth.
    EXPECT_EQ(card.last.world.z, 0);
    touch(TouchPhase::Ended, at({-6, 2, 0}));
    frames(1);
    EXPECT_EQ(entries("card:release").size(), 1u);
    EXPECT_NEAR(card.last.world.x, -6, 1e-4);
    EXPECT_FALSE(scene.input().touch_captured(0));
    frames(2);
    // Three drags while held and one for the move make four. Neither the release frame nor the two
    // frames after it adds another.
    EXPECT_EQ(entries("card:drag").size(), 4u);
    EXPECT_TRUE(scene.input().touches().empty());
}

TEST_F(InputTest, CancelledTouchReleasesAtItsLastPosition) {
    Recorder& card = area("card", {0, 0, 0});
    touch(TouchPhase::Began, at({0, 0, 0}));
    frames(1);
    touch(TouchPhase::Moved, at({1, 1, 0}));
    frames(1);
    // The position that comes with a cancel is ignored, so the card is released at the {1, 1} of
    // the last move and not off the window.
    touch(TouchPhase::Cancelled, {-100, -100});
    frames(1);
    EXPECT_EQ(entries("card:release").size(), 1u);
    EXPECT_NEAR(card.last.world.x, 1, 1e-4);
    EXPECT_NEAR(card.last.world.y, 1, 1e-4);
}

TEST_F(InputTest, PressOnNothingStaysUncapturedAndTouchesCarryTheirMovement) {
    area("card", {0, 0, 0});
    touch(TouchPhase::Began, at({3, 3, 0}));
    frames(1);
    EXPECT_FALSE(scene.input().touch_captured(0));
    // Pushed without the helper so that it carries a delta, which must come out unchanged.
    scene.input().push_touch({0, TouchPhase::Moved, {700, 300}, {12, -4}});
    touch(TouchPhase::Began, {100, 100}, 1);
    frames(1);
    const auto& t = scene.input().touches();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].delta, (Vec2{12, -4}));
    EXPECT_EQ(t[1].phase, TouchPhase::Began);
    EXPECT_TRUE(entries("card:press").empty());
    EXPECT_TRUE(entries("card:drag").empty());
}

TEST_F(InputTest, DestroyedTargetEndsTheCaptureQuietly) {
    Recorder& card = area("card", {0, 0, 0});
    touch(TouchPhase::Began, at({0, 0, 0}));
    frames(1);
    scene.destroy(card.game_object());
    // Completes the destruction, so card must not be used after this; the checks below read only
    // the input state and the log.
    frames(1);
    touch(TouchPhase::Ended, at({0, 0, 0}));
    frames(1);
    EXPECT_FALSE(scene.input().touch_captured(0));
    EXPECT_TRUE(entries("card:release").empty());
}

TEST_F(InputTest, WheelAndKeysLastOneFrame) {
    // Wheel steps pushed before the same frame add up: 1 + 0.5 = 1.5.
    scene.input().push_wheel(1);
    scene.input().push_wheel(0.5f);
    scene.input().push_key(Key::Space);
    frames(1);
    EXPECT_EQ(scene.input().wheel(), 1.5f);
    EXPECT_TRUE(scene.input().key_pressed(Key::Space));
    EXPECT_FALSE(scene.input().key_pressed(Key::Escape));
    frames(1);
    EXPECT_EQ(scene.input().wheel(), 0);
    EXPECT_FALSE(scene.input().key_pressed(Key::Space));
}

TEST_F(InputTest, CameraConvertsScreenToWorldWithYUp) {
    cam->game_object().transform().set_position({2, 1, -50});
    // ortho_size is half the visible height, so 10 units span 720 pixels. With the camera at y 1,
    // the top edge is at 1 + 5 = 6 and the bottom at 1 - 5 = -4.
    cam->ortho_size = 5;
    struct Case {
        Vec2 px;
        Vec3 world;
    };
    const Case cases[] = {
        {{640, 360}, {2, 1, 0}},
        {{640, 0}, {2, 6, 0}},
        {{640, 720}, {2, -4, 0}},
        {{1280, 360}, {2 + 640 * 10.0f / 720, 1, 0}},
    };
    for (const auto& c : cases) {
        Vec3 w = cam->screen_to_world(c.px);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_EQ(w.z, 0);
        // Converting back must return the starting pixel, which ties the two directions together.
        Vec2 back = cam->world_to_screen(w);
        EXPECT_NEAR(back.x, c.px.x, 1e-2);
        EXPECT_NEAR(back.y, c.px.y, 1e-2);
    }
}

// Anchors follow the window edges; offsets and sizes are units of `density` pixels, grown by
// min(w / 1280, h / 720) in units on windows larger than the reference, never shrunk below one.
TEST_F(InputTest, ScreenLayoutScalesUniformlyAndAnchorsFollowTheEdges) {
    Recorder& corner = control("corner", {1, 0}, {-100, 50});  // bottom right
    Recorder& child = control("child", {0.5f, 0.5f}, {0, 100}, &corner.game_object().transform());
    // The parent's scale also shrinks the child's offset: 100 units up become 50, so in the
    // reference window the child sits at 670 - 50 = 620.
    corner.game_object().transform().set_local_scale({0.5f, 0.5f, 1});
    struct Case {
        Vec2 viewport;
        float density;
        Vec2 corner_px;
        Vec2 child_px;
    };
    // Pixel y grows downwards. At 2560 x 1440 the scale is 2, so the corner lies at 2560 - 200 =
    // 2360 and 1440 - 100 = 1340. The dense phone is 432 x 960 units, so its scale stays at one
    // unit and 2.5 pixels give 1080 - 250 = 830.
    const Case cases[] = {
        {{1280, 720}, 1, {1180, 670}, {1180, 620}},     {{2560, 1440}, 1, {2360, 1340}, {2360, 1240}},
        {{2560, 720}, 1, {2460, 670}, {2460, 620}},      // wider window: scale stays 1, the corner moves
        {{640, 720}, 1, {540, 670}, {540, 620}},         // narrower: still one pixel per unit
        {{1080, 2400}, 2.5f, {830, 2275}, {830, 2150}},  // a dense phone: 2.5 pixels per unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport.x);
        // The density is shared state outside the scene, so it is set for each case and put back
        // to 1 after the loop.
        set_screen_density(c.density);
        EXPECT_EQ(screen_position(corner.game_object(), c.viewport), c.corner_px);
        EXPECT_EQ(screen_position(child.game_object(), c.viewport), c.child_px);
        float s = screen_scale(c.viewport);
        Vec2 half{50 * s, 25 * s};  // 200 x 100 at scale 0.5
        // Probes just inside the half size and then just past the right edge, so a hit area that
        // ignored the 0.5 scale or the density would fail.
        EXPECT_TRUE(screen_hit(corner.game_object(), c.corner_px + half * 0.99f, c.viewport));
        EXPECT_FALSE(screen_hit(corner.game_object(), c.corner_px + Vec2{half.x * 1.02f, 0}, c.viewport));
    }
    set_screen_density(1);
    // Without a viewport the result is in reference units with y up: 1280 - 100 = 1180, and 50
    // above the bottom.
    EXPECT_EQ(screen_position(corner.game_object()), (Vec2{1180, 50}));
    EXPECT_EQ(screen_root(child.game_object()), &corner.game_object());
    EXPECT_FALSE(is_screen_object(cam->game_object()));
}

TEST_F(InputTest, PressOnAScreenControlUsesTheCameraViewport) {
    control("corner", {1, 1}, {-100, -50});
    cam->set_viewport({2560, 1440});
    // At twice the reference size the control's centre is at 2560 - 200 = 2360 and 100 pixels from
    // the top. Laid out for 1280 x 720 it would be at {1180, 50}, and this press would miss it.
    touch(TouchPhase::Began, {2360, 100});
    frames(1);
    EXPECT_EQ(entries("corner:press").size(), 1u);
}

}  // namespace
}  // namespace eng::test
