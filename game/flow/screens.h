#pragma once
#include "engine/scene.h"

namespace fog {

class GameController;
struct SceneValues;

// The game scene's screen controls: pause and the pause mask, speed, the describe panel, and the camera's
// controller.
void build_screen_controls(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
