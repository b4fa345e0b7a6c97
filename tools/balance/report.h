#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/balance/game_run.h"

namespace balance {

// Game time per second of one clock, over the games of a run.
struct PerGame {
    double median = 0;
    double slowest = 0;
    std::uint64_t slowest_seed = 0;
    std::string slowest_strategy;
    void add(double ratio, const GameResult& r);
    void finish();  // the median, once every game is in

  private:
    std::vector<double> all_;
};

// Game time against the wall-clock time of the workers: over the whole run, and per game; and per game
// against the workers' CPU time, which another load on the machine changes far less.
struct Speed {
    double overall = 0;
    PerGame wall, cpu;
    // Workers' wall-clock seconds spent on each strategy's games: what a larger run of it will take.
    std::map<std::string, double> wall_by_strategy;
};

extern const char* const kGamesHeader;
extern const char* const kDaysHeader;

std::string games_row(const GameResult& r);
std::vector<std::string> day_rows(const GameResult& r);

// Every strategy's numbers against the goals, with the tasks no game completed and the makeable cards no
// game made.
std::string summary_json(const std::vector<GameResult>& results, const std::vector<std::string>& makeable,
                         const std::vector<std::string>& tasks, const Speed& speed);

}  // namespace balance
