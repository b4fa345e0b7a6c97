#pragma once
#include "engine/scene.h"

namespace eng {
class Camera;
}

namespace fog {

class GameController;
struct SceneValues;

// Keeps the describe panel a tooltip: it closes a few seconds after it opened unless its card is still
// held (a drop closes it at once), and it keeps off what it describes: in a wide window at the corner
// that hides least of the board, in a narrow one at the other end of the board. The screen layout sets the
// places, in layout units from the window's bottom left corner.
class DescribeTip : public eng::Behaviour {
  public:
    bool sideways = true;
    float left_x = 230, right_x = 1050, centre_x = 640;
    float low_y = 145, high_y = 145;
    float board_middle_px = 360;  // window y of the board view's middle (pixels, y down)

    void update(float dt) override;

  private:
    eng::Vec3 wide_place(GameController& gc, const eng::Camera& cam, eng::GameObject& subject, eng::Vec2 at);
    eng::Ref<eng::GameObject> placed_for_;
    int place_ = -1;
};

// The game scene's screen controls: pause and the pause mask, speed, the describe panel, and the camera's
// controller.
void build_screen_controls(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
