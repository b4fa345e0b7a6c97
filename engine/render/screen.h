#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class ScreenRect;

// Screen objects are laid out on a reference screen of 1280 x 720 pixels, y up from the bottom left, and
// scaled uniformly to the window: scale = min(w / 1280, h / 720). Anchors follow the real window edges, so
// a control anchored to a corner stays in that corner whatever the window's shape. The renderer and the
// pointer hit test both use these functions, so what is drawn is what is hit.
inline constexpr Vec2 reference_screen{1280, 720};

float screen_scale(Vec2 viewport);

// The topmost object carrying a ScreenRect among obj and its parents; none for world objects.
const GameObject* screen_root(const GameObject& obj);
bool is_screen_object(const GameObject& obj);

// Centre of obj in reference pixels, y up, as laid out on a 1280 x 720 window.
Vec2 screen_position(const GameObject& obj);
// Centre of obj in window pixels of a viewport, origin top left, y down (the same space as Touch).
Vec2 screen_position(const GameObject& obj, Vec2 viewport);
// Product of the local scales from the screen root down to obj (x, y).
Vec2 screen_local_scale(const GameObject& obj);
// Size in window pixels of a box given in reference pixels on obj (a ScreenRect size, a sprite size).
Vec2 screen_size(const GameObject& obj, Vec2 box, Vec2 viewport);
// True when screen_px (window pixels, y down) lies inside obj's ScreenRect box; false without one.
bool screen_hit(const GameObject& obj, Vec2 screen_px, Vec2 viewport);

}  // namespace eng
