#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"

namespace app {

// The game state as one JSON object: the controller's counters and flags, every registered card in
// registry order, packs, shops, open notices, task and idea states.
nlohmann::ordered_json make_dump(eng::Engine& engine);
bool write_dump(eng::Engine& engine, const std::string& path);

}  // namespace app
