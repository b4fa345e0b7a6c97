#pragma once
#include "engine/scene.h"

namespace fog {

class GameController;
struct SceneValues;

// Keeps the describe panel a tooltip: it closes a few seconds after it opened unless its card is still
// held (a drop closes it at once), and it sits on the half of the screen away from what it describes.
class DescribeTip : public eng::Behaviour {
  public:
    static constexpr float kLeftX = 230;  // panel centre on the left, reference pixels from the left edge
    void update(float dt) override;
};

// The game scene's screen controls: pause and the pause mask, speed, the describe panel, and the camera's
// controller.
void build_screen_controls(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
