#pragma once
// A headless game scene for tests: real content, a fresh data folder, a fixed 1/60 s clock, and pointer
// gestures at world positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/content_check.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/export_scene_info.h"
#include "game/scenes/game_scene.h"
#include "recording_publisher.h"

namespace fogtest {

inline constexpr float kFrame = 1.0f / 60.0f;

// A card decoration shows once made and active; one never made is hidden.
inline bool shown(const eng::Ref<eng::GameObject>& decoration) {
    return decoration && decoration->active_self();
}

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : tag)
            if (c == '/') c = '_';
        data_dir = std::filesystem::temp_directory_path() /
                   ("fogbound_test_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        assets =
            std::make_unique<eng::Assets>(std::string(FOGBOUND_SOURCE_DIR) + "/content", data_dir.string());
        prefs = std::make_unique<eng::Prefs>((data_dir / "prefs.sqlite").string());
    }

    void TearDown() override {
        engine.reset();
        prefs.reset();
        std::filesystem::remove_all(data_dir);
    }

    // Loads the values of content/scene.json; a test may change them before start_game().
    fog::SceneValues& values() {
        if (!values_) {
            std::vector<std::string> problems;
            auto v = fog::load_scene_values(*assets, &problems);
            EXPECT_TRUE(problems.empty()) << problems.front();
            values_ = v ? *v : fog::SceneValues{};
        }
        return *values_;
    }

    // Builds and enters the scene ("Game" unless told otherwise) and runs one frame.
    void start_game(std::uint64_t seed = 1, const std::string& scene_name = "Game") {
        eng::Services s;
        s.assets = assets.get();
        s.prefs = prefs.get();
        s.audio = &audio;
        s.dispatcher = &dispatcher;
        engine = std::make_unique<eng::Engine>(s, seed);
        if (!options.publisher) options.publisher = &publisher;
        if (!options.content) {
            std::vector<std::string> problems;
            std::optional<fog::SceneValues> checked;
            content_ = fog::load_content(*assets, &checked, &problems);
            ASSERT_TRUE(content_ && problems.empty()) << (problems.empty() ? "" : problems.front());
            options.content = &*content_;
        }
        fog::register_scenes(*engine, values(), options);
        engine->load_scene_now(scene_name);
        frames(1);
    }

    eng::Scene& scene() { return *engine->scene(); }
    fog::GameController& gc() { return *fog::GameController::instance; }

    // Saves of the stepped frames are on disk when this returns, so tests may read the file at once.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
        if (auto* writer = fog::ExportSceneInfoToXML::instance) writer->Wait_Saves();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // Steps until pred holds or max_frames have run; returns whether it held.
    bool run_until(int max_frames, const std::function<bool()>& pred) {
        for (int i = 0; i < max_frames; ++i) {
            if (pred()) return true;
            engine->frame(kFrame);
        }
        return pred();
    }

    // Makes and registers a card as the developer field does, then lets it finish its arrival.
    fog::Card& spawn(const std::string& id, eng::Vec3 at, bool settle = true) {
        fog::Card& c = gc().make_card(id, at, at);
        if (settle) frames(40);
        return c;
    }

    // Registered cards with that id, and the first of them in registration order.
    int count_of(const std::string& id) {
        int n = 0;
        for (auto& c : gc().all_card_list)
            if (c && c->objectID == id) ++n;
        return n;
    }
    fog::Card* first_of(const std::string& id) {
        for (auto& c : gc().all_card_list)
            if (c && c->objectID == id) return c.get();
        return nullptr;
    }

    // Cards made at `at` and stacked bottom to top, settled into their slots.
    std::vector<fog::Card*> make_stack(const std::vector<std::string>& ids, eng::Vec3 at) {
        std::vector<fog::Card*> out;
        for (size_t k = 0; k < ids.size(); ++k) {
            eng::Vec3 p = at + eng::Vec3{0, -0.3f * static_cast<float>(k), -0.01f * static_cast<float>(k)};
            fog::Card& c = spawn(ids[k], p, false);
            if (!out.empty()) c.Set_Child(out.back()->transform());
            out.push_back(&c);
        }
        frames(40);
        return out;
    }

    eng::Vec2 to_screen(eng::Vec3 world) { return scene().main_camera()->world_to_screen(world); }
    void touch(eng::TouchPhase phase, eng::Vec3 world, int id = 0) {
        eng::Vec2 p = to_screen(world);
        eng::Vec2 delta = last_touch_ ? p - *last_touch_ : eng::Vec2{};
        last_touch_ = p;
        scene().input().push_touch({id, phase, p, delta});
        frames(1);
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled) last_touch_.reset();
    }
    void press(eng::Vec3 world) { touch(eng::TouchPhase::Began, world); }
    void move(eng::Vec3 world) { touch(eng::TouchPhase::Moved, world); }
    void release(eng::Vec3 world) { touch(eng::TouchPhase::Ended, world); }
    void drag(eng::Vec3 from, eng::Vec3 to, int steps = 10) {
        press(from);
        for (int i = 1; i <= steps; ++i) move(eng::lerp(from, to, static_cast<float>(i) / steps));
        release(to);
    }
    // Drags card (and the cards above it) onto the stack of onto.
    void stack(fog::Card& card, fog::Card& onto) {
        drag(card.transform().position(), fog::Card::Find_Child(onto.transform()).position());
        frames(20);
    }

    std::filesystem::path data_dir;
    std::unique_ptr<eng::Assets> assets;
    std::unique_ptr<eng::Prefs> prefs;
    eng::SilentAudio audio;
    eng::Dispatcher dispatcher;
    RecordingPublisher publisher;  // outlives the engine and its scenes
    std::unique_ptr<eng::Engine> engine;
    fog::SceneOptions options;

  private:
    std::optional<fog::SceneValues> values_;
    std::optional<fog::ContentTables> content_;  // the shipped tables, as the app loads them
    std::optional<eng::Vec2> last_touch_;
};

}  // namespace fogtest
