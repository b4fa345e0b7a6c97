#pragma once

namespace eng {
class Scene;
}

namespace fog {

class GameController;
struct SceneValues;

// The survival notices as screen objects: day end, feeding done (with the blood-moon countdown), blood
// moon, over capacity with its sell prompt, the death prompt and the game-over notice. Each control is
// named after the operation it runs and does nothing unless its notice is open.
void build_survival_notices(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
