#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/card_ids.h"
#include "game/core/scene_values.h"
#include "game/core/table.h"

namespace eng {
class Assets;
}

namespace fog {

// The five data tables as the controller loads them.
struct ContentTables {
    Table rule;     // "Rule": recipes
    Table english;  // "English": every text
    Table array;    // "Array": packs
    Table fight;    // "Fight": loot
    Table reward;   // "Reward": task rewards
};

// Each check returns problem lines "<file>: <key>: <problem>"; an empty list means the content is sound.
std::vector<std::string> check_recipes(const ContentTables& t);
std::vector<std::string> check_packs(const ContentTables& t, const SceneValues& scene);
std::vector<std::string> check_fights(const ContentTables& t, const SceneValues& scene);
std::vector<std::string> check_rewards(const ContentTables& t);
std::vector<std::string> check_texts(const ContentTables& t);
std::vector<std::string> check_scene(const ContentTables& t, const SceneValues& scene);
// Every id that can appear on the board has a name, a "_desc" and a picture inside its kind's set; every idea
// has its "_idea"; every id with a fixed role can be reached in play.
std::vector<std::string> check_made_ids(const ContentTables& t, const SceneValues& scene);
// All of the above.
std::vector<std::string> check_content(const ContentTables& t, const SceneValues& scene);

// Every id that can appear on the board: starter pack, pack contents, recipe results, loot, rewards, the
// fog's card and its enemies, the coin.
std::set<std::string> made_ids(const ContentTables& t, const SceneValues& scene);
// The ids a player can come to hold, starting from the starter pack and the shops and following recipes,
// loot and rewards (counts are ignored: one card of an id stands for any number).
std::set<std::string> reachable_ids(const ContentTables& t, const SceneValues& scene);
// The idea ids, as the idea book lists them: every English key "<id>_idea", in table order.
std::vector<std::string> idea_ids(const Table& english);
// Task numbers named by English keys "task_<n>_name|_desc|_rewd", ascending.
std::vector<int> task_numbers(const Table& english);

// At most `per_key` lines for each "<file>: <key>" and `total` lines in all, each cut followed by one line
// that counts what was left out: one broken value must not bury the others under thousands of lines.
std::vector<std::string> bounded_problems(const std::vector<std::string>& all, std::size_t per_key = 5,
                                          std::size_t total = 40);

bool is_card_id(const std::string& s);
std::vector<std::string> split(const std::string& s, char sep = ',');

// Loads the five tables and the scene strictly and checks them; every problem goes to `problems`.
std::optional<ContentTables> load_content(const eng::Assets& assets, std::optional<SceneValues>* scene,
                                          std::vector<std::string>* problems);

}  // namespace fog
