/*
 * Turns finished game results into CSV rows and one JSON summary. The row functions each put a
 * result's fields in the order of the matching header string. PerGame collects one speed ratio per
 * game through add, and finish must run after the last add and before summary_json reads the
 * median. The summary groups results by strategy name, works out medians and shares for each
 * group, and gathers what was made and done across the groups to list what no game reached.
 */
#include "tools/balance/report.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/balance/strategy.h"

namespace balance {

// The order here must match games_row field by field: a column added to one needs the same place
// in the other. The same holds for kDaysHeader and day_rows.
const char* const kGamesHeader =
    "seed,strategy,days_survived,end,villagers,cards,coins,tasks_done,blood_moon_beaten,lost_in_fights,"
    "first_fight_loss_day";
const char* const kDaysHeader =
    "seed,strategy,day,food_made,food_eaten,coins_earned,coins_spent,cards,storage,villagers,enemy_health,"
    "fighters";

// Text goes in unquoted, so a comma in the strategy or end would shift the later columns. The row
// carries no line break.
std::string games_row(const GameResult& r) {
    return std::to_string(r.seed) + "," + r.strategy + "," + std::to_string(r.days_survived) + "," + r.end +
           "," + std::to_string(r.villagers) + "," + std::to_string(r.cards) + "," + std::to_string(r.coins) +
           "," + std::to_string(r.tasks_done) + "," + (r.blood_moon_beaten ? "1" : "0") + "," +
           std::to_string(r.lost_in_fights) + "," + std::to_string(r.first_fight_loss_day);
}

std::vector<std::string> day_rows(const GameResult& r) {
    std::vector<std::string> out;
    for (const DayRow& d : r.days)
        out.push_back(std::to_string(r.seed) + "," + r.strategy + "," + std::to_string(d.day) + "," +
                      std::to_string(d.food_made) + "," + std::to_string(d.food_eaten) + "," +
                      std::to_string(d.coins_earned) + "," + std::to_string(d.coins_spent) + "," +
                      std::to_string(d.cards) + "," + std::to_string(d.storage) + "," +
                      std::to_string(d.villagers) + "," + std::to_string(d.enemy_health) + "," +
                      std::to_string(d.fighters));
    return out;
}

namespace {

// Takes a copy because it sorts. An even count averages the middle two: 4, 10, 12, 15 gives 11.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double share(const std::vector<const GameResult*>& games,
             const std::function<bool(const GameResult&)>& pred) {
    if (games.empty()) return 0;
    size_t k = 0;
    // The predicate's bool adds 0 or 1, so k counts the matches.
    for (const GameResult* g : games) k += pred(*g);
    return static_cast<double>(k) / static_cast<double>(games.size());
}

}  // namespace

void PerGame::add(double ratio, const GameResult& r) {
    all_.push_back(ratio);
    // The size test lets the first ratio in: slowest starts at 0, which no positive ratio would
    // undercut. On a tie the earlier game stays.
    if (all_.size() == 1 || ratio < slowest) {
        slowest = ratio;
        slowest_seed = r.seed;
        slowest_strategy = r.strategy;
    }
}

void PerGame::finish() {
    if (all_.empty()) return;
    std::sort(all_.begin(), all_.end());
    // An even count takes the upper of the middle two, without averaging: of four ratios, the
    // third smallest.
    median = all_[all_.size() / 2];
}

std::string summary_json(const std::vector<GameResult>& results, const std::vector<std::string>& makeable,
                         const std::vector<std::string>& tasks, const Speed& speed) {
    nlohmann::ordered_json s;
    s["games"] = results.size();
    s["speed_vs_real_time"] = speed.overall;
    auto per_game = [](const PerGame& g) {
        return nlohmann::ordered_json{{"median", g.median},
                                      {"slowest", g.slowest},
                                      {"slowest_seed", g.slowest_seed},
                                      {"slowest_strategy", g.slowest_strategy}};
    };
    s["speed_per_game"] = per_game(speed.wall);
    s["speed_per_game_cpu"] = per_game(speed.cpu);
    s["worker_seconds_by_strategy"] = speed.wall_by_strategy;
    nlohmann::ordered_json per = nlohmann::ordered_json::object();
    std::set<std::string> made, done;
    for (const std::string& name : strategy_names()) {
        std::vector<const GameResult*> games;
        for (const GameResult& r : results)
            if (r.strategy == name) games.push_back(&r);
        // Keeps min_element below from reading an empty list; a strategy with no games is left out
        // of the report.
        if (games.empty()) continue;
        std::vector<double> days, ratio;
        for (const GameResult* g : games) {
            days.push_back(g->days_survived);
            double made_food = 0, eaten = 0;
            for (const DayRow& d : g->days)
                if (d.day >= 3 && d.day <= 12) {
                    made_food += d.food_made;
                    eaten += d.food_eaten;
                }
            // A game that ate nothing in days 3 to 12 adds no ratio, which avoids a division by
            // zero, so this median may rest on fewer games than the others.
            if (eaten > 0) ratio.push_back(made_food / eaten);
            made.insert(g->made.begin(), g->made.end());
            done.insert(g->tasks.begin(), g->tasks.end());
        }
        nlohmann::ordered_json j;
        j["games"] = games.size();
        j["median_days_survived"] = median(days);
        j["min_days_survived"] = *std::min_element(days.begin(), days.end());
        j["survived_10_days"] = share(games, [](const GameResult& g) { return g.days_survived >= 10; });
        // The end is tested too, so a short run that was survived does not count as a death; stuck
        // and error games under 4 days do.
        j["dead_by_day_4"] =
            share(games, [](const GameResult& g) { return g.end != "survived" && g.days_survived < 4; });
        j["food_made_per_eaten_days_3_12"] = median(ratio);
        j["lost_a_fighter_by_day_16"] = share(games, [](const GameResult& g) {
            // A day of 0 or less counts as no loss.
            return g.first_fight_loss_day > 0 && g.first_fight_loss_day <= 16;
        });
        j["blood_moon_beaten"] = share(games, [](const GameResult& g) { return g.blood_moon_beaten; });
        j["stuck"] = share(games, [](const GameResult& g) { return g.end == "stuck"; });
        j["errors"] = share(games, [](const GameResult& g) { return g.end == "error"; });
        nlohmann::ordered_json failed = nlohmann::ordered_json::array();
        for (const GameResult* g : games)
            if (g->end == "stuck" || g->end == "error")
                failed.push_back({{"seed", g->seed}, {"detail", g->detail}});
        j["failed_seeds"] = failed;
        per[name] = j;
    }
    s["strategies"] = per;
    nlohmann::ordered_json never_made = nlohmann::ordered_json::array(),
                           never_done = nlohmann::ordered_json::array();
    // Both lists keep the order of the caller's input.
    for (const std::string& id : makeable)
        if (!made.count(id)) never_made.push_back(id);
    for (const std::string& t : tasks)
        if (!done.count(t)) never_done.push_back(t);
    s["cards_never_made"] = never_made;
    s["tasks_never_done"] = never_done;
    return s.dump(2) + "\n";
}

}  // namespace balance
