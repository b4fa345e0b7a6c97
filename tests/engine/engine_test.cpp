/*
 * Checks the order of work inside an engine frame and when a requested scene change takes effect.
 * Both registered scenes build the same object, whose Loader writes to a log shared with the build
 * function, the frame hooks and the posted work, so one list comparison proves the whole order.
 * CountingRenderer notes which scene was drawn. The remaining tests cover unknown scene names,
 * seeding and the headless renderer.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dispatch.h"
#include "engine/render/headless/headless_renderer.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

// Reports 800 x 600, which differs from the 1280 x 720 a new camera starts with, so a test can
// tell whether a camera has received the renderer's size.
class CountingRenderer : public Renderer {
  public:
    void render(Scene& scene) override { rendered.push_back(scene.name()); }
    Vec2 viewport() const override { return {800, 600}; }
    bool screenshot(const std::string&) override { return false; }
    std::vector<std::string> rendered;
};

// Asks for the Game scene from inside Main's update, through either load call. The "still:" entry
// written after the request proves that the scene was not swapped under the running behaviour.
class Loader : public Behaviour {
  public:
    Loader(std::vector<std::string>* log, const bool* now) : log_(log), now_(now) {}
    void update(float) override {
        log_->push_back("update:" + scene().name());
        // Game is built with a Loader too; without this return it would ask for another load on
        // every frame.
        if (scene().name() != "Main") return;
        Engine& e = *scene().services().engine;
        if (*now_)
            e.load_scene_now("Game");  // during a frame this must wait too
        else
            e.load_scene("Game");
        log_->push_back("still:" + scene().name());
    }

  private:
    std::vector<std::string>* log_;
    // Points at the fixture's flag, so a test can choose the load call before it runs a frame.
    const bool* now_;
};

struct EngineTest : ::testing::Test {
    Dispatcher dispatcher;
    std::vector<std::string> log;
    // Takes the dispatcher's address, so dispatcher is declared earlier and outlives the engine.
    // The 100 is the starting seed that EachSceneGetsTheNextSeed repeats.
    Engine engine{Services{nullptr, nullptr, nullptr, &dispatcher, nullptr, nullptr}, 100};
    CountingRenderer renderer;
    bool load_now = false;

    void SetUp() override {
        for (const char* name : {"Main", "Game"})
            engine.register_scene(name, [this](Scene& s) {
                log.push_back("build:" + s.name());
                GameObject& o = s.create("loader");
                o.add<Loader>(&log, &load_now);
                o.add<Camera>();
                s.awake_tree(o);
            });
        engine.set_renderer(&renderer);
    }
};

TEST_F(EngineTest, SceneLoadAskedDuringAFrameHappensAfterIt) {
    engine.load_scene_now("Main");
    Scene* main = engine.scene();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->services().engine, &engine);
    engine.add_frame_hook([&](float) { log.push_back("hook:" + engine.scene()->name()); });
    dispatcher.post([&] { log.push_back("posted:" + engine.scene()->name()); });

    engine.frame(frame_dt);
    // Posted work runs before updates, hooks after them, and the scene swap after the hooks;
    // drawing comes last, so this frame already shows Game.
    EXPECT_EQ(log, (std::vector<std::string>{"build:Main", "posted:Main", "update:Main", "still:Main",
                                             "hook:Main", "build:Game"}));
    EXPECT_EQ(renderer.rendered, std::vector<std::string>{"Game"});
    EXPECT_EQ(engine.scene()->main_camera()->viewport(), (Vec2{1280, 720}));  // not yet rendered into
    engine.frame(frame_dt);
    EXPECT_EQ(engine.scene()->main_camera()->viewport(), (Vec2{800, 600}));
    EXPECT_EQ(log.back(), "hook:Game");
}

TEST_F(EngineTest, ImmediateLoadDuringAFrameWaitsForItsEnd) {
    load_now = true;
    engine.load_scene_now("Main");
    engine.frame(frame_dt);
    EXPECT_EQ(log, (std::vector<std::string>{"build:Main", "update:Main", "still:Main", "build:Game"}));
    EXPECT_EQ(engine.scene()->name(), "Game");
}

TEST_F(EngineTest, HookAddedByAHookStartsOnTheNextFrame) {
    // The first frame runs the outer hook and adds eight more without calling them. The second
    // frame runs the outer hook again and each new one once, giving 2 and 8.
    int outer = 0, inner = 0;
    engine.add_frame_hook([&](float) {
        if (outer++ == 0)
            for (int i = 0; i < 8; ++i) engine.add_frame_hook([&](float) { ++inner; });
    });
    engine.frame(frame_dt);
    EXPECT_EQ(inner, 0);
    engine.frame(frame_dt);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 8);
}

TEST_F(EngineTest, UnknownScenesAreRefused) {
    EXPECT_THROW(engine.load_scene("Nowhere"), std::invalid_argument);
    EXPECT_THROW(engine.load_scene_now("Nowhere"), std::invalid_argument);
    EXPECT_EQ(engine.scene(), nullptr);
    engine.frame(frame_dt);  // no scene yet: nothing to run
    EXPECT_TRUE(renderer.rendered.empty());
}

TEST_F(EngineTest, EachSceneGetsTheNextSeed) {
    engine.load_scene_now("Main");
    int first = engine.scene()->random().int_range(0, 1000000);
    // Same starting seed and same number of loads as the fixture's engine, so the first random
    // draw must match.
    Engine again(Services{}, 100);
    again.register_scene("Main", [](Scene&) {});
    again.load_scene_now("Main");
    EXPECT_EQ(again.scene()->random().int_range(0, 1000000), first);
}

TEST(HeadlessRendererTest, KeepsTheReferenceViewportAndTakesNoScreenshot) {
    HeadlessRenderer r;
    Scene scene("Test", Services{}, 1);
    Camera& cam = scene.create("camera").add<Camera>();
    // Starts from another size so that the check below shows render() putting the reference size
    // back.
    cam.set_viewport({10, 10});
    r.render(scene);
    EXPECT_EQ(cam.viewport(), (Vec2{1280, 720}));
    EXPECT_EQ(r.viewport(), (Vec2{1280, 720}));
    EXPECT_EQ(r.frames(), 1);
    EXPECT_FALSE(r.screenshot("/tmp/never.png"));
}

}  // namespace
}  // namespace eng::test
