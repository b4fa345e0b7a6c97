// Board play: recipe evaluation on a tall stack, a frame of a large board while a stack is dragged (and the
// first frames of a drag, which make the highlight frames), and a heap of cards pushing each other apart.
#include <benchmark/benchmark.h>

#include <chrono>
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

constexpr float kFrame = 1.0f / 60;

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_board") {}

    // A board wide enough for n cards on a grid where none overlap.
    void lay_out(int n) {
        const int cols = 50;
        for (int i = 0; i < n; ++i)
            spawn("71010000000001",
                  {static_cast<float>(i % cols) * 1.5f - 37, static_cast<float>(i / cols) * 1.8f - 40, 0});
        // After the registrations, which set the bounds of the storage level.
        gc().min_x = -40;
        gc().max_x = 40;
        gc().min_y = -45;
        gc().max_y = 45;
        frames(60);  // arrivals finish
    }
    void touch(eng::TouchPhase phase, eng::Vec3 world) {
        eng::Vec2 p = scene().main_camera()->world_to_screen(world);
        scene().input().push_touch({0, phase, p, {}});
    }
};

// 300 recipes of 2 to 16 ids, the stack's own one last, so every evaluation scans the whole table.
void BM_CheckList16Cards300Recipes(benchmark::State& state) {
    Game g;
    auto& gc = g.gc();
    gc.need_list.clear();
    gc.get_list.clear();
    const std::string wood = "71010000000001", stone = "71010000000004";
    for (int i = 0; i < 299; ++i) {
        int n = 2 + i % 15;
        std::string key;
        for (int k = 0; k < n; ++k) key += (k ? "," : "") + (k == i % n ? stone : wood);
        gc.need_list.push_back(key);
        gc.get_list.push_back("0,01000000000001,100,10");
    }
    std::string key;
    for (int k = 0; k < 16; ++k) key += (k ? "," : "") + wood;
    gc.need_list.push_back(key);
    gc.get_list.push_back("7,01000000000001,100,10");

    std::vector<fog::Card*> stack;
    for (int k = 0; k < 16; ++k) {
        fog::Card& c = g.spawn(wood, {0, -0.3f * k, -0.01f * k});
        if (!stack.empty()) c.Set_Child(stack.back()->transform());
        stack.push_back(&c);
    }
    g.frames(40);
    fog::Card& top = *stack.back();
    for (auto _ : state) top.Check_List();
    state.counters["bar_running"] = stack.front()->bar_shown() ? 1 : 0;
}
BENCHMARK(BM_CheckList16Cards300Recipes)->Unit(benchmark::kMicrosecond);

// One frame of n idle cards while one card is held and moved: every card tests the dragged area once.
void BM_DragFrame(benchmark::State& state) {
    Game g;
    g.lay_out(static_cast<int>(state.range(0)));
    fog::Card& held = *g.gc().all_card_list.front();
    eng::Vec3 at = held.transform().position();
    g.touch(eng::TouchPhase::Began, at);
    g.frames(1);
    bool left = false;
    for (auto _ : state) {
        left = !left;
        g.touch(eng::TouchPhase::Moved, at + eng::Vec3{left ? 0.05f : 0.0f, 0, 0});
        g.engine->frame(kFrame);
    }
    state.counters["dragging"] = g.gc().isClick ? 1 : 0;
    state.counters["cards"] = static_cast<double>(g.gc().all_card_list.size());
}
BENCHMARK(BM_DragFrame)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The first frames of the first drag on a fresh board: every card that could take the drop makes its
// highlight frame then (cards make it when first shown). Compare with BM_DragFrame's steady frame.
void BM_FirstDragFrames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Game g;
        g.lay_out(static_cast<int>(state.range(0)));
        fog::Card& held = *g.gc().all_card_list.front();
        eng::Vec3 at = held.transform().position();
        const auto t0 = Clock::now();
        g.touch(eng::TouchPhase::Began, at);
        g.engine->frame(kFrame);
        g.touch(eng::TouchPhase::Moved, at + eng::Vec3{0.05f, 0, 0});
        g.engine->frame(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        int framed = 0;
        for (auto& c : g.gc().all_card_list) framed += c && c->frame_shown ? 1 : 0;
        state.counters["framed"] = framed;
    }
}
BENCHMARK(BM_FirstDragFrames)->Arg(2000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

// The same board with nothing held: what the drag adds is the difference.
void BM_IdleFrame(benchmark::State& state) {
    Game g;
    g.lay_out(static_cast<int>(state.range(0)));
    for (auto _ : state) g.engine->frame(kFrame);
}
BENCHMARK(BM_IdleFrame)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// n cards on one spot: every pair overlaps and every overlap sets a push.
void BM_PushApartFrame(benchmark::State& state) {
    Game g;
    int n = static_cast<int>(state.range(0));
    eng::Random r(7);
    std::vector<std::pair<fog::Card*, eng::Vec3>> heap;
    for (int i = 0; i < n; ++i) {
        eng::Vec3 at{r.real_range(-0.2f, 0.2f), r.real_range(-1.2f, -0.8f), 0};
        heap.emplace_back(&g.spawn("71010000000001", at), at);
    }
    g.frames(31);  // arrivals finish
    for (auto _ : state) {
        state.PauseTiming();  // back onto the heap, so every frame pushes all pairs
        for (auto& [c, at] : heap) c->transform().set_position(at);
        state.ResumeTiming();
        g.engine->frame(kFrame);
    }
    state.counters["cards"] = n;
}
BENCHMARK(BM_PushApartFrame)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
