/*
 * Runs tweens through real scene frames and checks where they leave their objects and how often
 * they report completion. A tween is started through the scene's tweens, given a callback by
 * on_complete, and then moved on by the 1/60 s frames, so durations are read as frame counts: 0.5
 * s is 30 frames, 0.1 s is six. The handle that comes back tells whether the tween still runs and
 * can end it early.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/components.h"
#include "engine/scene.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

using TweenTest = SceneTest;

// One kind of tween: start launches it on a fresh object, and at_target compares with exact
// equality, so a tween must land on its target and not merely close to it.
struct TweenCase {
    const char* name;
    std::function<TweenHandle(Scene&, GameObject&)> start;
    std::function<bool(GameObject&)> at_target;
};

// Every kind, 0.5 s: reaches its target exactly on the 30th frame and completes once.
TEST_F(TweenTest, EveryKindReachesItsTargetAndCompletesOnce) {
    const std::vector<TweenCase> cases = {
        {"move",
         [](Scene& s, GameObject& o) {
             return s.tweens().move(o, {3, 4, -1}, 0.5f);
         },
         [](GameObject& o) {
             return o.transform().position() == Vec3{3, 4, -1};
         }},
        {"local_move",
         [](Scene& s, GameObject& o) {
             return s.tweens().local_move(o, {0, -0.3f, -0.01f}, 0.5f);
         },
         [](GameObject& o) {
             return o.transform().local_position() == Vec3{0, -0.3f, -0.01f};
         }},
        {"move_x", [](Scene& s, GameObject& o) { return s.tweens().move_x(o, 7, 0.5f); },
         [](GameObject& o) {
             return o.transform().position() == Vec3{7, 1, 0};
         }},
        {"move_y", [](Scene& s, GameObject& o) { return s.tweens().move_y(o, -2, 0.5f); },
         [](GameObject& o) {
             return o.transform().position() == Vec3{1, -2, 0};
         }},
        {"scale", [](Scene& s, GameObject& o) { return s.tweens().scale(o, 1.1f, 0.5f); },
         [](GameObject& o) {
             return o.transform().local_scale() == Vec3{1.1f, 1.1f, 1.1f};
         }},
        {"fade sprite",
         [](Scene& s, GameObject& o) { return s.tweens().fade(*o.get<SpriteRenderer>(), 0.5f, 0.5f); },
         [](GameObject& o) { return o.get<SpriteRenderer>()->color.a == 0.5f; }},
        {"fade text", [](Scene& s, GameObject& o) { return s.tweens().fade(*o.get<TextLabel>(), 0, 0.5f); },
         [](GameObject& o) { return o.get<TextLabel>()->color.a == 0; }},
        {"fade image",
         [](Scene& s, GameObject& o) { return s.tweens().fade(*o.get<FillImage>(), 0.25f, 0.5f); },
         [](GameObject& o) { return o.get<FillImage>()->color.a == 0.25f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = scene.create("parent");
        // The offset parent tells world from local tweens: move_x to 7 must give the world
        // position (7, 1, 0), keeping the 1 that y has from the parent.
        parent.transform().set_position({1, 1, 0});
        GameObject& o = scene.create(c.name, &parent.transform());
        o.add<SpriteRenderer>();
        o.add<TextLabel>();
        o.add<FillImage>();
        int done = 0;
        TweenHandle h = c.start(scene, o).on_complete([&] { ++done; });
        // One frame short of 0.5 s, so the tween must still be under way.
        frames(29);
        EXPECT_FALSE(c.at_target(o));
        EXPECT_TRUE(h.active());
        frames(1);
        EXPECT_TRUE(c.at_target(o));
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(h.active());
        // Further frames must neither call the callback again nor move the object off its target.
        frames(5);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(c.at_target(o));
        scene.destroy(parent);
        frames(1);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndLinearCanBeChosen) {
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b");
    scene.tweens().move(a, {1, 0, 0}, 0.5f);
    scene.tweens().move(b, {1, 0, 0}, 0.5f).ease(Ease::Linear);
    frames(15);
    // 15 frames are half of the 0.5 s. Out-quad gives 1 - (1 - 0.5)² = 0.75 there, where linear
    // gives 0.5.
    EXPECT_NEAR(a.transform().position().x, 0.75f, 1e-4);
    EXPECT_NEAR(b.transform().position().x, 0.5f, 1e-4);
}

// A tween that is cut short, by its object's end or by kill, must not call its completion
// callback.
TEST_F(TweenTest, DestroyedObjectOrKillEndsTheTweenSilently) {
    GameObject& a = scene.create("a");
    GameObject& b = scene.create("b");
    int completed = 0;
    TweenHandle ha = scene.tweens().move(a, {5, 0, 0}, 0.2f).on_complete([&] { ++completed; });
    TweenHandle hb = scene.tweens().scale(b, 3.0f, 0.2f).on_complete([&] { ++completed; });
    frames(3);
    scene.destroy(a);
    hb.kill();
    // Taken halfway through the tween: kill leaves the scale where it was, neither finishing it
    // nor putting it back.
    Vec3 b_scale = b.transform().local_scale();
    frames(30);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(ha.active());
    EXPECT_FALSE(hb.active());
    EXPECT_EQ(b.transform().local_scale(), b_scale);
    ha.kill();  // harmless on a finished tween
}

// The child's tween has to survive, because kill_all does not go down into the children.
TEST_F(TweenTest, KillAllStopsOnlyThatObject) {
    GameObject& a = scene.create("a");
    GameObject& child = scene.create("child", &a.transform());
    scene.tweens().move(a, {5, 0, 0}, 0.2f);
    scene.tweens().scale(a, 2.0f, 0.2f);
    TweenHandle hc = scene.tweens().local_move(child, {1, 0, 0}, 0.2f);
    scene.tweens().kill_all(a);
    frames(20);
    EXPECT_EQ(a.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(child.transform().local_position(), (Vec3{1, 0, 0}));
    EXPECT_FALSE(hc.active());
}

TEST_F(TweenTest, CompletionMayChainTheNextTween) {
    GameObject& o = scene.create("o");
    std::vector<int> order;
    scene.tweens().scale(o, 2.0f, 0.1f).on_complete([&] {
        // Starts a tween on the same object from inside the callback, while the tweens are being
        // advanced.
        order.push_back(1);
        scene.tweens().scale(o, 1.0f, 0.1f).on_complete([&] { order.push_back(2); });
    });
    frames(6);
    EXPECT_EQ(order, std::vector<int>{1});
    // The chained tween has not moved anything yet in the frame that started it, so the scale is
    // still exactly 2.
    EXPECT_EQ(o.transform().local_scale().x, 2.0f);
    frames(6);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(o.transform().local_scale().x, 1.0f);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsToStart) {
    GameObject& cam = scene.create("cam");
    const Vec3 start{2, -1, -50};
    cam.transform().set_position(start);
    int done = 0;
    scene.tweens().shake_position(cam, 0.2f, 0.15f, 10, 90, true).on_complete([&] { ++done; });
    float widest = 0;
    // The shake lasts 0.2 s, or 12 frames. These are the first 11, in which the object may stray;
    // the 12th must put it back exactly.
    for (int i = 0; i < 11; ++i) {
        frames(1);
        Vec3 p = cam.transform().position();
        EXPECT_EQ(p.z, start.z);
        widest = std::max(widest, distance(p, start));
    }
    // Guards against a shake that passes the limit below simply by not moving.
    EXPECT_GT(widest, 0.01f);
    EXPECT_LE(widest, 0.15f + 1e-5f);
    frames(1);
    EXPECT_EQ(cam.transform().position(), start);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheNextAdvance) {
    GameObject& o = scene.create("o");
    int done = 0;
    scene.tweens().move(o, {1, 1, 1}, 0).on_complete([&] { ++done; });
    // Even with no duration nothing completes inside the call, which leaves time to attach the
    // callback.
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(o.transform().position(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace eng::test
