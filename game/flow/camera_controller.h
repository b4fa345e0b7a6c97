#pragma once
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"

namespace fog {

// One finger (or the mouse) pans the board, two fingers (or the wheel) zoom, and the view stays on the board.
// Fingers that landed on the interface move nothing, and a notice waiting for its answer holds the view.
class CameraController : public eng::Behaviour {
  public:
    static CameraController* instance;

    eng::Touch oldTouch1, oldTouch2;
    eng::Ref<eng::Camera> cam;
    eng::Touch newTouch1, newTouch2;

    ~CameraController() override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    // Clamps the camera position to what the size allows; L is the widest zoom-out's size.
    void keep_in_view(float L);
    // Storage level + 4, or more when the window needs more to show the whole board between the bands.
    float widest() const;
};

}  // namespace fog
