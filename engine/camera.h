#pragma once
#include "engine/math.h"
#include "engine/object.h"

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

private:
    Vec2 viewport_{1280, 720};
};

}  // namespace eng
