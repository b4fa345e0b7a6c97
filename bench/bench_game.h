#pragma once
// The game scene on the real content in a fresh temporary data folder, for benchmarks.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/core/card.h"
#include "game/core/content_check.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/save_file.h"
#include "game/scenes/game_scene.h"

namespace fogbench {

inline constexpr float kFrame = 1.0f / 60;

struct BenchGame {
    std::filesystem::path dir;
    std::unique_ptr<eng::Assets> assets;
    std::unique_ptr<eng::Prefs> prefs;
    eng::SilentAudio audio;
    eng::Dispatcher dispatcher;
    fog::SceneValues values;
    fog::ContentTables content;
    std::unique_ptr<eng::Engine> engine;

    // Builds the engine with both scenes; enters "Game" and runs one frame unless told not to.
    explicit BenchGame(const std::string& folder, bool enter_game = true)
        // One folder per process: two benchmark runs at once must not share a save or settings file.
        : dir(std::filesystem::temp_directory_path() / (folder + "_" + std::to_string(::getpid()))) {
        spdlog::set_level(spdlog::level::warn);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        assets = std::make_unique<eng::Assets>(std::string(FOGBOUND_SOURCE_DIR) + "/content", dir.string());
        prefs = std::make_unique<eng::Prefs>((dir / "prefs.sqlite").string());
        std::vector<std::string> problems;
        std::optional<fog::SceneValues> checked;
        content = *fog::load_content(*assets, &checked, &problems);
        values = *checked;
        eng::Services s{assets.get(), prefs.get(), &audio, &dispatcher, nullptr, nullptr};
        engine = std::make_unique<eng::Engine>(s, 1);
        fog::SceneOptions options;
        options.content = &content;
        fog::register_scenes(*engine, values, options);
        if (enter_game) {
            engine->load_scene_now("Game");
            engine->frame(kFrame);
        }
    }
    ~BenchGame() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    fog::GameController& gc() { return *fog::GameController::instance; }
    eng::Scene& scene() { return *engine->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    // Makes and registers a card as the developer spawn field does.
    fog::Card& spawn(const std::string& id, eng::Vec3 at) {
        eng::GameObject& obj = scene().instantiate(gc().card, at);
        fog::Card& c = *obj.get<fog::Card>();
        c.spawn_pos = at;
        c.Init(id, "0");
        gc().Add_Card_To_All(c);
        return c;
    }
};

// The heavy board of the save and load benchmarks, written as the save file at `path`: 2,000 stacks of
// villager, bush and berry with a timer bar each, on a 1-unit grid (far more than the largest board holds),
// or spread so the stacks stand apart and the board rests.
inline bool write_stacks_of_three(const std::string& path, bool spread = false, std::string* why = nullptr) {
    fog::SaveFile save;
    save.day_num = 4;
    for (int i = 0; i < 2000; ++i) {
        fog::SavedCard c;
        c.position =
            spread ? eng::Vec3{static_cast<float>(i % 50) * 2 - 50, static_cast<float>(i / 50) * 3 - 60, 0}
                   : eng::Vec3{static_cast<float>(i % 50) - 25, static_cast<float>(i / 50) - 20, 0};
        c.id_list = {"43010000000003,3,0,0", "10050111505102,999,5,1", "51010100000002,1,0,1"};
        c.trans_count = 3;
        c.bar_list = {"4", "10", "0"};
        save.cards.push_back(c);
    }
    std::string ignored;
    return fog::replace_file_durably(path, fog::write_save_text(save), why ? why : &ignored);
}

}  // namespace fogbench
