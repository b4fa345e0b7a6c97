// The game scene's steady frame with many idle cards, and registering and deregistering cards.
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
#include "game/scenes/game_scene.h"

namespace {

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_core") {}

    // Idle cards on a grid, far enough apart that none overlap, on a board made wide enough to hold them
    // (otherwise the bounds clamp would pile them up and the frame would measure pushing apart).
    void lay_out(int n) {
        int cols = 80;
        for (int i = 0; i < n; ++i)
            spawn("43010000000003",
                  {static_cast<float>(i % cols) * 1.4f - 56, static_cast<float>(i / cols) * 1.6f - 40, 0});
        gc().min_x = -60;
        gc().max_x = 60;
        gc().min_y = -45;
        gc().max_y = 45;
        for (int i = 0; i < 60; ++i) engine->frame(1.0f / 60);  // arrivals finish
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Game g;
    g.lay_out(static_cast<int>(state.range(0)));
    for (auto _ : state) g.engine->frame(1.0f / 60);
    state.counters["cards"] = static_cast<double>(g.gc().all_card_list.size());
}
BENCHMARK(BM_IdleFrame)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_RegisterDeregister5000(benchmark::State& state) {
    Game g;
    std::vector<fog::Card*> made;
    for (int i = 0; i < 5000; ++i) made.push_back(&g.spawn("43010000000003", {0, 0, 0}));
    for (auto _ : state) {
        for (fog::Card* c : made) g.gc().Dis_Card_To_All(*c, false);
        for (fog::Card* c : made) g.gc().Add_Card_To_All(*c);
        // The vanish effects made on the way out clear themselves over the next second.
        state.PauseTiming();
        for (int i = 0; i < 90; ++i) g.engine->frame(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterDeregister5000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
