#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/screen.h"

namespace eng {

// Orthographic camera looking along +z from its object's position (z = -50). ortho_size is half the view
// height in world units; smaller z is nearer the viewer.
class Camera : public Component {
  public:
    float ortho_size = 5;
    Color background{0.1f, 0.1f, 0.1f, 1};

    Vec3 screen_to_world(Vec2 screen_px) const;
    Vec2 world_to_screen(Vec3 world) const;
    Vec2 viewport() const { return viewport_; }
    void set_viewport(Vec2 px) { viewport_ = px; }
    // The window part free of notches and system bars; the whole viewport unless the platform says otherwise.
    ScreenBox safe_area() const { return safe_set_ ? safe_ : ScreenBox{0, 0, viewport_.x, viewport_.y}; }
    void set_safe_area(ScreenBox box) {
        safe_ = box;
        safe_set_ = true;
    }

  private:
    Vec2 viewport_{1280, 720};
    ScreenBox safe_{};
    bool safe_set_ = false;
};

}  // namespace eng
