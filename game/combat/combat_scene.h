#pragma once
#include "engine/scene.h"

namespace fog {

class GameController;
struct SceneValues;

// Adds the templates "Fog", "Bolt" and "Effect" to the game scene; the game scene calls it after the
// controller, camera and card template exist and before any behaviour wakes.
void build_combat_scene(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
