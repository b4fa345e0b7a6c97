// Loading a board of 2,000 stacks of 3 cards, split into its phases: freeing the old scene, reading the
// save, and building the new scene from it. bench_save's BM_Load2000Stacks is the whole of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/bench_game.h"
#include "game/flow/save_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The board of bench_save: villager, bush and berry, 2,000 times on a 1-unit grid, a timer bar each.
struct LoadBoard : fogbench::BenchGame {
    LoadBoard() : BenchGame("fogbound_bench_load", false) {
        fogbench::write_stacks_of_three((dir / "my.xml").string());
    }
    // The game scene as the engine makes it, held here so each phase can be timed alone.
    std::unique_ptr<eng::Scene> build() {
        eng::Services s{assets.get(), prefs.get(), &audio, &dispatcher, nullptr, engine.get()};
        auto scene = std::make_unique<eng::Scene>("Game", s, 7);
        fog::SceneOptions options;
        options.content = &content;
        fog::build_game_scene(*scene, values, options);
        return scene;
    }
};

// Making the game scene and restoring the board into it (reading the save included).
void BM_LoadBuild(benchmark::State& state) {
    LoadBoard b;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto scene = b.build();
        state.SetIterationTime(seconds_since(t0));
        benchmark::DoNotOptimize(fog::GameController::instance->all_card_list.size());
        scene.reset();
    }
}
BENCHMARK(BM_LoadBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Freeing a game scene that holds the board: what a load pays for the scene before it.
void BM_LoadTeardown(benchmark::State& state) {
    LoadBoard b;
    for (auto _ : state) {
        auto scene = b.build();
        state.counters["objects"] = static_cast<double>(scene->object_count());
        auto t0 = Clock::now();
        scene.reset();
        state.SetIterationTime(seconds_since(t0));
    }
}
BENCHMARK(BM_LoadTeardown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading and checking the save alone, with the card names the game checks ids against.
void BM_LoadRead(benchmark::State& state) {
    LoadBoard b;
    auto scene = b.build();
    const fog::Table* names = &*fog::GameController::instance->textStr;
    const std::string path = (b.dir / "my.xml").string();
    std::string why;
    size_t cards = 0;
    for (auto _ : state) {
        auto save = fog::read_save_file(path, names, &why);
        cards = save ? save->cards.size() : 0;
        benchmark::DoNotOptimize(cards);
    }
    state.counters["stacks"] = static_cast<double>(cards);
}
BENCHMARK(BM_LoadRead)->Unit(benchmark::kMillisecond);

// The save's text alone, read the way a save in the writer's own form is (the scan), and beside it the
// way every other text is (the XML library), which was the only way before the scan.
void BM_LoadParse(benchmark::State& state) {
    LoadBoard b;
    auto scene = b.build();
    const fog::Table* names = &*fog::GameController::instance->textStr;
    std::ifstream in(b.dir / "my.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool markup = state.range(0) == 1;
    std::string why;
    size_t cards = 0;
    for (auto _ : state) {
        auto save =
            markup ? fog::parse_save_markup(text, names, &why) : fog::parse_save_text(text, names, &why);
        cards = save ? save->cards.size() : 0;
        benchmark::DoNotOptimize(cards);
    }
    state.SetLabel(markup ? "markup" : "scan");
    state.counters["stacks"] = static_cast<double>(cards);
}
BENCHMARK(BM_LoadParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: the same scene made and freed with no save to restore (a new game's first board).
void BM_LoadEmptyScene(benchmark::State& state) {
    LoadBoard b;
    std::filesystem::remove(b.dir / "my.xml");
    for (auto _ : state) {
        auto scene = b.build();
        benchmark::DoNotOptimize(scene->object_count());
    }
}
BENCHMARK(BM_LoadEmptyScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
