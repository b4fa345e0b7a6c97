// Survival: the food choice over a long food list, and a whole night's feeding of a large camp.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/bench_game.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/day_steps.h"
#include "game/scenes/game_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kVillager = "10050111505102";  // eats 1
constexpr const char* kBerry = "51010100000002";     // food 1
constexpr const char* kTent = "60021200000001";      // storage 12

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_flow_day") {}
    // Cards on a grid where none overlap, on a board wide enough for them.
    fog::Card& place(const std::string& id, int slot) {
        const int cols = 40;
        return spawn(id, {static_cast<float>(slot % cols) * 1.5f - 30,
                          static_cast<float>(slot / cols) * 1.8f - 30, 0});
    }
    void widen() {
        gc().min_x = -40;
        gc().max_x = 40;
        gc().min_y = -45;
        gc().max_y = 45;
    }
};

// n food cards, each the root of a producing stack: the choice walks all three passes to the end.
void BM_FindFoodAllProducing(benchmark::State& state) {
    Game g;
    int n = static_cast<int>(state.range(0));
    fog::Card& eater = g.place(kVillager, 0);
    for (int i = 1; i <= n; ++i) g.place(kBerry, i).show_decoration(fog::Card::Decoration::ProgressBar, true);
    g.widen();
    g.frames(40);
    fog::Card* chosen = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(chosen = eater.Find_food());
    state.counters["food_cards"] = n;
    state.counters["found_first"] = chosen == g.gc().food_card_list.front().get() ? 1 : 0;
}
BENCHMARK(BM_FindFoodAllProducing)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// From the day-end control to the next-day notice: n villagers eat n berries, one flight of 0.5 s each.
void BM_FeedingNight(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    double flights = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>();
        int slot = 0;
        for (int i = 0; i < n; ++i) g->place(kVillager, slot++);
        for (int i = 0; i < n; ++i) g->place(kBerry, slot++);
        for (int i = 0; i < (2 * n) / 12 + 1; ++i) g->place(kTent, slot++);
        g->widen();
        g->frames(40);
        g->gc().max_load_value = 0.05f;
        g->gc().Click_Day_Load(false);
        g->frames(4);
        state.ResumeTiming();

        g->gc().Human_Eat(0);
        int frames = 0;
        while (!fog::day_steps::notice_open(g->gc().notice_feed_end.get()) && frames < 60 * 60 * 10) {
            g->engine->frame(kFrame);
            ++frames;
        }
        flights = frames / 30.0;

        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["humans"] = n;
    state.counters["flights"] = flights;
}
BENCHMARK(BM_FeedingNight)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
