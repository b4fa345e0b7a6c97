// Boards of thousands of cards: tall stacks, a pile pushing itself apart, one card moving on a large board,
// and the idle frame beside a lean floor of contiguous card records doing the same work.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <vector>

#include "bench/bench_game.h"
#include "engine/random.h"
#include "engine/small_blocks.h"
#include "game/flow/save_file.h"

namespace {

using fogbench::kFrame;

constexpr const char* kWood = "71010000000001";

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_board_scale") {}

    // Bounds far outside every card, so that nothing is pushed back onto the board.
    void open_bounds() {
        gc().min_x = -300;
        gc().max_x = 300;
        gc().min_y = -300;
        gc().max_y = 300;
    }
    // n cards on a grid where none overlap, row after row upward from y = -60 (or downward).
    void lay_out(int n, bool downward = false) {
        const int cols = 64;
        const float row_step = downward ? -1.8f : 1.8f;
        for (int i = 0; i < n; ++i)
            spawn(kWood, {static_cast<float>(i % cols) * 1.5f - 48,
                          static_cast<float>(i / cols) * row_step - 60, 0});
        open_bounds();
        frames(60);  // arrivals finish
    }
    bool moving() {
        for (const auto& c : gc().all_card_list)
            if (c && c->rb && !(c->rb->velocity() == eng::Vec2{})) return true;
        return false;
    }
};

// 2,000 cards in stacks of the given height: the frame should cost the same whatever the height.
void BM_StackedBoardFrame(benchmark::State& state) {
    Game g;
    const int height = static_cast<int>(state.range(0));
    const int stacks = 2000 / height;
    for (int s = 0; s < stacks; ++s) {
        eng::Vec3 base{static_cast<float>(s % 20) * 3 - 30,
                       250 - static_cast<float>(s / 20) * (0.3f * height + 2), 0};
        fog::Card* below = nullptr;
        for (int k = 0; k < height; ++k) {
            fog::Card& c = g.spawn(kWood, base + eng::Vec3{0, -0.3f * k, -0.01f * k});
            if (below) c.Set_Child(below->transform());
            below = &c;
        }
    }
    g.open_bounds();
    g.frames(120);
    for (auto _ : state) g.engine->frame(kFrame);
    state.counters["cards"] = static_cast<double>(g.gc().all_card_list.size());
}
BENCHMARK(BM_StackedBoardFrame)->Arg(1)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// 2,000 cards dropped in one pile: the frames while it pushes itself apart (each iteration is one frame
// from the drop on), then a frame once it has settled.
void pile(Game& g) {
    eng::Random r(11);
    for (int i = 0; i < 2000; ++i) g.spawn(kWood, {r.real_range(-20, 20), r.real_range(-20, 20), 0});
    g.open_bounds();
    g.frames(31);  // arrivals finish
}

void BM_PileApartFrame(benchmark::State& state) {
    Game g;
    pile(g);
    for (auto _ : state) g.engine->frame(kFrame);
    state.counters["still_moving"] = g.moving() ? 1 : 0;
    state.counters["touching"] = static_cast<double>(g.scene().physics().touching_pairs());
}
BENCHMARK(BM_PileApartFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_PileSettledFrame(benchmark::State& state) {
    Game g;
    pile(g);
    int frames = 0;
    while (g.moving() && frames < 20000) {
        g.engine->frame(kFrame);
        ++frames;
    }
    g.frames(60);
    for (auto _ : state) g.engine->frame(kFrame);
    state.counters["frames_to_settle"] = frames;
    state.counters["still_moving"] = g.moving() ? 1 : 0;
    state.counters["touching"] = static_cast<double>(g.scene().physics().touching_pairs());
}
BENCHMARK(BM_PileSettledFrame)->Unit(benchmark::kMicrosecond);

// A saved board of 2,000 stacks of 3 (villager, bush, berry) on a 1-unit grid, far more than the largest
// board holds: loaded, the stacks are kept on the board and heap up along its edges, where every card
// overlaps hundreds of others and pushes for as long as the game runs. The frames once the heap has formed.
void BM_DenseLoadedBoardFrame(benchmark::State& state) {
    Game g;
    std::string why;
    if (!fogbench::write_stacks_of_three((g.dir / "my.xml").string(), false, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    g.engine->load_scene_now("Game");
    g.frames(40);
    for (auto _ : state) g.engine->frame(kFrame);
    state.counters["cards"] = static_cast<double>(g.gc().all_card_list.size());
    state.counters["touching"] = static_cast<double>(g.scene().physics().touching_pairs());
}
BENCHMARK(BM_DenseLoadedBoardFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// n idle cards with one of them moving every frame; `pushing` says whether another card moved too.
void one_card_moving(benchmark::State& state, bool below) {
    Game g;
    g.lay_out(static_cast<int>(state.range(0)), below);
    eng::Transform& t = g.gc().all_card_list.front()->transform();
    eng::Vec3 at = t.position();
    bool left = false;
    for (auto _ : state) {
        left = !left;
        t.set_position(at + eng::Vec3{left ? 0.05f : 0.0f, 0, 0});
        g.engine->frame(kFrame);
    }
    state.counters["pushing"] = g.moving() ? 1 : 0;
    state.counters["touching"] = static_cast<double>(g.scene().physics().touching_pairs());
    state.counters["updated"] = static_cast<double>(g.scene().awake_behaviours());
}

void BM_OneCardMovingFrame(benchmark::State& state) {
    one_card_moving(state, false);
}
BENCHMARK(BM_OneCardMovingFrame)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The same with the grid growing downward: a large upward grid can reach under the interface, where the
// screen layout pushes cards out that the physics may push back; this pair never meets the interface.
void BM_OneCardMovingBelowFrame(benchmark::State& state) {
    one_card_moving(state, true);
}
BENCHMARK(BM_OneCardMovingBelowFrame)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_IdleGameFrame(benchmark::State& state) {
    Game g;
    g.lay_out(static_cast<int>(state.range(0)));
    for (auto _ : state) g.engine->frame(kFrame);
}
BENCHMARK(BM_IdleGameFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Heap in use for a board of 2,000 cards above the same game scene without them (bytes per card as well).
// The engine's slabs taken beside the heap are added; the blocks it keeps for reuse, whoever freed them,
// are taken off.
size_t heap_in_use() {
    return mallinfo2().uordblks + eng::blocks::mapped_bytes() - eng::blocks::idle_bytes();
}

void BM_BoardMemory(benchmark::State& state) {
    for (auto _ : state) {
        Game g;
        g.frames(10);
        const size_t empty = heap_in_use();
        g.lay_out(2000);
        g.frames(10);
        const size_t full = heap_in_use();
        state.counters["MB_above_empty"] = static_cast<double>(full - empty) / (1024.0 * 1024.0);
        state.counters["bytes_per_card"] = static_cast<double>(full - empty) / 2000.0;
        // One card picked up, moved and put back: every other card has made its highlight frame.
        eng::Camera& cam = *g.scene().main_camera();
        const eng::Vec3 at = g.gc().all_card_list.front()->transform().position();
        const eng::Vec2 p = cam.world_to_screen(at);
        g.scene().input().push_touch({0, eng::TouchPhase::Began, p, {}});
        g.frames(2);
        g.scene().input().push_touch({0, eng::TouchPhase::Moved, p + eng::Vec2{4, 0}, {}});
        g.frames(2);
        g.scene().input().push_touch({0, eng::TouchPhase::Ended, p + eng::Vec2{4, 0}, {}});
        g.frames(10);
        state.counters["MB_after_a_drag"] = static_cast<double>(heap_in_use() - empty) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_BoardMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor under the idle frame: the same per-card work on contiguous records, without objects, behaviours
// or components. Each frame every card reads its place, keeps inside the bounds and settles its depth, its
// box is compared with the one last synced and its velocity looked at by the step.
struct LeanCard {
    eng::Vec3 pos;
    eng::Vec2 velocity;
    eng::Vec2 synced_center;
    eng::Vec2 half;
    float elapsed;
    bool active;
};

void BM_LeanFloorIdle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<LeanCard> cards(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto& c = cards[static_cast<size_t>(i)];
        c.pos = {static_cast<float>(i % 64) * 1.5f, static_cast<float>(i / 64) * 1.8f, 0};
        c.pos.z = 0.1f * c.pos.y;
        c.synced_center = c.pos.xy();
        c.half = {0.6f, 0.8f};
        c.active = true;
    }
    const float min_x = -300, max_x = 300, min_y = -300, max_y = 300;
    double acc = 0;
    long changed = 0;
    for (auto _ : state) {
        acc += kFrame;
        while (acc >= 0.02) {  // fixed steps: integrate and sync
            acc -= 0.02;
            for (auto& c : cards) {
                if (!(c.velocity == eng::Vec2{})) c.pos.x += c.velocity.x * 0.02f;
                if (!c.active) continue;
                if (!(c.pos.xy() == c.synced_center)) ++changed, c.synced_center = c.pos.xy();
            }
        }
        for (auto& c : cards) {  // updates
            if (!c.active) continue;
            c.elapsed += kFrame;
            float z = 0.1f * c.pos.y;
            if (c.pos.z != z) c.pos.z = z;
            eng::Vec3 q{std::clamp(c.pos.x, min_x, max_x), std::clamp(c.pos.y, min_y, max_y), c.pos.z};
            if (!(q == c.pos)) c.pos = q;
        }
        benchmark::DoNotOptimize(cards.data());
    }
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_LeanFloorIdle)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
