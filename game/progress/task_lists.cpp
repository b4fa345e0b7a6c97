#include "game/progress/task_lists.h"

#include <algorithm>

#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

void append_once(std::vector<std::string>& list, std::string key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(std::move(key));
}

// In-memory state from the stored settings; a key never stored gets its 0 written directly.
void sync_state(std::map<std::string, int>& states, eng::Prefs* prefs, const std::string& key) {
    states.try_emplace(key, 0);
    if (!prefs) return;
    if (prefs->has(key))
        states[key] = prefs->get_int(key);
    else
        prefs->set_int(key, 0);
}

}  // namespace

void store_state(eng::Prefs* prefs, const std::string& key, int value) {
    if (!prefs) return;
    prefs->remove(key);
    prefs->set_int(key, value);
}

// An idea is in the book when the text table has "<id>_idea"; a task when it has any "task_<n>_xxxx" key.
void build_task_lists(GameController& gc) {
    if (!gc.textStr) return;
    eng::Prefs* prefs = gc.scene().services().prefs;
    for (const auto& [key, value] : *gc.textStr)
        if (key.size() >= 4 && key.compare(key.size() - 4, 4, "idea") == 0)
            append_once(gc.formula_list, key.substr(0, 14));
    for (const auto& id : gc.formula_list) sync_state(gc.formula_prefs, prefs, id);

    for (const auto& [key, value] : *gc.textStr)
        if (key.size() > 5 && key.compare(0, 4, "task") == 0)
            append_once(gc.task_list, key.substr(0, key.size() - 5));
    for (const auto& task : gc.task_list) sync_state(gc.task_prefs, prefs, task);
}

}  // namespace fog
