// Progression: a pack's free-spot search over a large registry, selling a tall stack of priced cards, and
// refreshing the task book page while it is open.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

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
#include "game/progress/card_array.h"
#include "game/progress/task_lists.h"
#include "game/progress/task_window.h"
#include "game/scenes/game_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kWood = "71010000000001";

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_progress") {
        if (gc().task_list.empty()) fog::build_task_lists(gc());
    }
};

// The search walks the whole registry when no stack of the id is there, then draws a free spot.
void BM_PackFindPos(benchmark::State& state) {
    Game g;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) g.spawn(kWood, {static_cast<float>(i % 10) - 5, -1, 0});
    g.frames(2);
    eng::GameObject& obj = g.scene().instantiate("CardArray", {0, -1, 0});
    auto& pack = *obj.get<fog::CardArray>();
    for (auto _ : state) benchmark::DoNotOptimize(pack.Find_Pos("01000000000001", {0, -1, 0}, true));
    state.SetComplexityN(n);
}
BENCHMARK(BM_PackFindPos)->Arg(50)->Arg(500)->Arg(2000)->Complexity();

// Selling a stack of 15 priced cards: 15 coins made, 15 cards removed, then the frame that removes them.
void BM_SellTallStack(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<fog::Card*> stack;
        for (int k = 0; k < 15; ++k) {
            fog::Card& c =
                g.spawn(kWood, {0, -1 - 0.3f * static_cast<float>(k), -0.01f * static_cast<float>(k)});
            if (!stack.empty()) c.Set_Child(stack.back()->transform());
            stack.push_back(&c);
        }
        g.frames(1);
        state.ResumeTiming();
        stack.front()->Sell_Card();
        g.frames(1);
        state.PauseTiming();
        std::vector<eng::Ref<fog::Card>> all = g.gc().all_card_list;
        for (auto& c : all)
            if (c) c->Destroy_Card(c->transform(), true, false);
        g.frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SellTallStack)->Unit(benchmark::kMicrosecond);

// The task page refreshed in place: every row relabelled and the selection scrolled to.
void BM_TaskPageRefresh(benchmark::State& state) {
    Game g;
    g.gc().task_page->set_active(true);
    g.frames(1);
    fog::TaskWindow& w = *fog::TaskWindow::instance;
    for (auto _ : state) {
        w.Click_Show_Task();
        state.PauseTiming();
        g.frames(1);  // lets the scroll tween of this refresh run instead of piling up
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TaskPageRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
