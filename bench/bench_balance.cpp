// The balance tool's speed: whole seeded games, the same ones every run, reported as game time played per
// second of wall time ("x_real_time"). The crowded game is a long `tips` game whose board fills up late,
// where most of a run's time goes; the short one is the control that starves in a few days.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <optional>
#include <string>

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

}  // namespace

BENCHMARK(BM_BalanceCrowdedGame)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_BalanceShortGame)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
