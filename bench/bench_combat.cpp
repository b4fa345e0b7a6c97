// Combat: one frame of a large battle that never ends (nobody can be hurt), so every frame carries walking,
// turn timers, lunges, bolts and floating numbers.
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

constexpr float kFrame = 1.0f / 60;
constexpr const char* kSwordsman = "10990000110001";  // health 99, attack 0, fast turns
constexpr const char* kMage = "10990000110305";       // the same with three bolts a turn
constexpr const char* kShade = "30990000110001";      // enemy, health 99, attack 0

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_combat") {}
    fog::Card& spawn(const std::string& id, eng::Vec3 at, bool registered) {
        eng::GameObject& obj = scene().instantiate(gc().card, at);
        fog::Card& c = *obj.get<fog::Card>();
        c.spawn_pos = at;
        c.Init(id, "0");
        if (registered) gc().Add_Card_To_All(c);
        return c;
    }
};

// n humans (a third of them mages) in a row and n enemies, released as a fog releases them, facing them.
void BM_BattleFrame(benchmark::State& state) {
    Game g;
    g.gc().min_x = -40;
    g.gc().max_x = 40;
    g.gc().min_y = -10;
    g.gc().max_y = 10;
    const int n = static_cast<int>(state.range(0));
    for (int k = 0; k < n; ++k) {
        float x = static_cast<float>(k) * 1.6f - 0.8f * static_cast<float>(n);
        g.spawn(k % 3 == 0 ? kMage : kSwordsman, {x, -3, 0}, true);
        g.spawn(kShade, {x, 2, 0}, false);
    }
    g.gc().is_day_start = true;
    g.frames(60 * 12);  // every enemy has walked up and engaged
    for (auto _ : state) g.frames(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleFrame)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
