#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/content_check.h"
#include "game/core/scene_values.h"

namespace balance {

// One day of one game, taken when its feeding is over (or when the game ends during it).
struct DayRow {
    int day = 0;
    int food_made = 0, food_eaten = 0;
    int coins_earned = 0, coins_spent = 0;
    int cards = 0, storage = 0, villagers = 0;
    int enemy_health = 0;  // health of the enemies that came onto the board that day
    int fighters = 0;      // humans that can strike, at the day's end
};

struct GameResult {
    std::uint64_t seed = 0;
    std::string strategy;
    int days_survived = 0;  // days whose feeding ended with a human alive
    std::string end;        // "survived", "hunger", "fight", "stuck" or "error"
    std::string detail;     // what went wrong, for "stuck" and "error"
    int villagers = 0, cards = 0, coins = 0, tasks_done = 0;
    bool blood_moon_beaten = false;
    int lost_in_fights = 0;        // humans killed in fights
    int first_fight_loss_day = 0;  // day of the first of them, 0 for none
    std::vector<DayRow> days;
    std::set<std::string> made;   // card ids that came onto the board
    std::set<std::string> tasks;  // tasks completed
    std::uint64_t frames = 0;     // frames played, at 1/60 s of game time each
};

struct RunSettings {
    std::string content_dir;
    fog::SceneValues values;
    std::shared_ptr<const fog::ContentTables> content;  // loaded and checked once for every game
    int days = 40;
    // The stand-in network's daily caps for the strategy that watches adverts; the network's own defaults
    // unless the run asks for others.
    int daily_revivals = -1;
    int daily_free_coins = -1;
};

// The content of `content_dir`, loaded and checked; none with the first problem in *why.
std::optional<RunSettings> load_run_settings(const std::string& content_dir, int days, std::string* why);

// Plays one seeded game to its end or to `days` days; never throws: a failure is the game's result.
GameResult play_game(const RunSettings& settings, const std::string& strategy, std::uint64_t seed);

}  // namespace balance
