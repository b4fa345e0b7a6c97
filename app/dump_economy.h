#pragma once
#include <nlohmann/json.hpp>

#include "engine/scene.h"

namespace app {

// Packs, shop buttons and the sell area.
void add_economy_dump(eng::Scene& scene, nlohmann::ordered_json& dump);

}  // namespace app
