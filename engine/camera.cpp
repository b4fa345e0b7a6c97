#include "engine/camera.h"

namespace eng {

// World units per pixel follow from the view height: 2 * ortho_size over the viewport's height.
Vec3 Camera::screen_to_world(Vec2 px) const {
    Vec3 c = game_object().transform().position();
    float per_px = viewport_.y > 0 ? 2 * ortho_size / viewport_.y : 0;
    return {c.x + (px.x - viewport_.x / 2) * per_px, c.y - (px.y - viewport_.y / 2) * per_px, 0};
}

Vec2 Camera::world_to_screen(Vec3 world) const {
    Vec3 c = game_object().transform().position();
    float px_per = ortho_size > 0 ? viewport_.y / (2 * ortho_size) : 0;
    return {viewport_.x / 2 + (world.x - c.x) * px_per, viewport_.y / 2 - (world.y - c.y) * px_per};
}

}  // namespace eng
