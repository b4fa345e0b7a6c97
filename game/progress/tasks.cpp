#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"
#include "game/progress/task_lists.h"

namespace fog {

namespace {

// A task the book does not list reads as not yet open.
int state_of(const std::map<std::string, int>& prefs, const std::string& key) {
    auto it = prefs.find(key);
    return it == prefs.end() ? 0 : it->second;
}

}  // namespace

// Completing never lowers a state, so a task can be completed before it was opened and again after it
// was claimed; every call is reported all the same.
void GameController::Task_upgrade(int num) {
    std::string key = "task_" + std::to_string(num);
    report("Task_Finish", key);
    eng::Prefs* prefs = scene().services().prefs;
    if (state_of(task_prefs, key) <= 1) {
        store_state(prefs, key, 2);
        task_prefs[key] = 2;
    }
    std::string next = "task_" + std::to_string(num + 1);
    if (state_of(task_prefs, next) <= 0) {
        store_state(prefs, next, 1);
        task_prefs[next] = 1;
    }
}

}  // namespace fog
