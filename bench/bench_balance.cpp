// The balance tool's speed: whole seeded games, the same ones every run, reported as game time played per
// second of wall time ("x_real_time"). The crowded game is a long `tips` game whose board fills up late,
// where most of a run's time goes; the short one is the control that starves in a few days. The press
// check is what a bot asks before every drag and sale: where on a card a press takes that card.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/script_targets.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/game_controller.h"
#include "tools/balance/game_run.h"
#include "tools/balance/player.h"

namespace {

const balance::RunSettings& settings() {
    static const std::optional<balance::RunSettings> s = [] {
        spdlog::set_level(spdlog::level::off);
        std::string why;
        return balance::load_run_settings(std::string(FOGBOUND_SOURCE_DIR) + "/content", 40, &why);
    }();
    return *s;
}

void play(benchmark::State& state, const char* strategy, std::uint64_t seed) {
    double game_s = 0, wall_s = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        balance::GameResult r = balance::play_game(settings(), strategy, seed);
        wall_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game_s += static_cast<double>(r.frames) * balance::kFrame;
        if (r.end == "error" || r.end == "stuck") state.SkipWithError(r.detail.c_str());
        benchmark::DoNotOptimize(r.days_survived);
    }
    state.counters["x_real_time"] = wall_s > 0 ? game_s / wall_s : 0;
    state.counters["game_s"] = game_s / static_cast<double>(state.iterations());
}

void BM_BalanceCrowdedGame(benchmark::State& state) {
    play(state, "tips", 10);
}
void BM_BalanceShortGame(benchmark::State& state) {
    play(state, "starve", 1);
}

// A board of `range(0)` cards in rows, the last one asked about: the press check asks the scene what a
// press reaches at up to eighteen spots of the card.
void BM_BalancePressOnAFullBoard(benchmark::State& state) {
    balance::Player p(settings(), 1, false);
    fog::GameController& gc = p.gc();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const float fx = static_cast<float>(i % 20) / 19.0f, fy = static_cast<float>(i / 20) / (n / 20.0f);
        const eng::Vec3 at{gc.min_x + (gc.max_x - gc.min_x) * fx,
                           gc.min_y + 1 + (gc.max_y - gc.min_y - 2) * fy, 0};
        app::spawn_card(fog::ids::kBerry, at);
    }
    p.wait(60);
    fog::Card* card = gc.all_card_list.back().get();
    if (!card) {
        state.SkipWithError("no card on the board");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(p.grip(*card));
    state.counters["objects"] = static_cast<double>(p.scene().object_count());
}

}  // namespace

BENCHMARK(BM_BalancePressOnAFullBoard)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BalanceCrowdedGame)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_BalanceShortGame)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
