#pragma once
#include <string>
#include <vector>

#include "tools/balance/game_run.h"

namespace balance {

extern const char* const kGamesHeader;
extern const char* const kDaysHeader;

std::string games_row(const GameResult& r);
std::vector<std::string> day_rows(const GameResult& r);

// Every strategy's numbers against the goals, with the tasks no game completed and the makeable cards no
// game made.
std::string summary_json(const std::vector<GameResult>& results, const std::vector<std::string>& makeable,
                         const std::vector<std::string>& tasks, double speed);

}  // namespace balance
