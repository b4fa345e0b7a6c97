#pragma once
#include <string>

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
    // The panel as built; the layout's places are for a panel of this height. It is drawn only as tall as
    // its text needs, its lower edge kept where the laid-out panel's was at a low place and its upper edge
    // at a high one, so a short text hides less of the board.
    static constexpr float kBuiltHeight = 150;
    bool sideways = true;
    float left_x = 230, right_x = 1050, centre_x = 640;
    float low_y = 145, high_y = 145;
    float board_middle_px = 360;  // window y of the board view's middle (pixels, y down)

    void update(float dt) override;
    // The panel's height for its texts at the text scale (a text that would need more is shrunk to fit).
    static float height_for(const std::string& text, float wrap_width, float text_scale);

  private:
    void fit(GameController& gc, float text_scale);
    eng::Vec3 wide_place(GameController& gc, const eng::Camera& cam, eng::GameObject& subject, eng::Vec2 at,
                         float low, float high);
    float height_ = kBuiltHeight;
    eng::Ref<eng::GameObject> placed_for_;
    int place_ = -1;
};

// The game scene's screen controls: pause and the pause mask, speed, the describe panel, and the camera's
// controller.
void build_screen_controls(eng::Scene& scene, GameController& gc, const SceneValues& values);

}  // namespace fog
