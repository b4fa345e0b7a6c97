#pragma once
#include "engine/scene.h"

namespace fog {

class GameController;
struct SceneValues;

// Each subsystem adds its templates and scene objects to the game scene; the scene builder calls these
// after the controller, camera and card template exist and before any behaviour wakes.
void build_board_parts(eng::Scene& scene, GameController& gc, const SceneValues& values);
void build_progress_parts(eng::Scene& scene, GameController& gc, const SceneValues& values);
void build_flow_parts(eng::Scene& scene, GameController& gc, const SceneValues& values);
void build_combat_parts(eng::Scene& scene, GameController& gc, const SceneValues& values);

// The title scene "Main".
void build_main_scene(eng::Scene& scene, const SceneValues& values);

}  // namespace fog
