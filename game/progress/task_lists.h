#pragma once
#include <string>

namespace eng {
class Prefs;
}

namespace fog {

class GameController;

// Fills the idea book (`formula_list`, `formula_prefs`) and the task book (`task_list`, `task_prefs`) from
// the text table and brings their states in step with the stored settings. Runs once in the load step, after
// the tables are read and before a new game's starter pack is made.
void build_task_lists(GameController& gc);

// An integer state change in the stored settings: the key is deleted, then written. No-op without a store.
void store_state(eng::Prefs* prefs, const std::string& key, int value);

}  // namespace fog
