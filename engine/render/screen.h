#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class ScreenRect;

// Screen objects are laid out in density-independent units, y up from the bottom left. A unit is `density`
// window pixels, grown uniformly on windows larger than the 1280 x 720 reference (in units) so a big desktop
// window looks as the reference does: scale = density * max(1, min(w / (1280 density), h / (720 density))).
// Anchors follow the real window edges, so a control anchored to a corner stays in that corner whatever the
// window's shape. The renderer and the pointer hit test both use these functions, so what is drawn is what
// is hit.
inline constexpr Vec2 reference_screen{1280, 720};

// Window pixels per unit of the display; 1 on a desktop window. The platform sets it once per frame.
void set_screen_density(float density);
float screen_density();

float screen_scale(Vec2 viewport);
// The window's size in units.
Vec2 screen_units(Vec2 viewport);

// A rectangle in window pixels, origin top left, y down.
struct ScreenBox {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const ScreenBox&) const = default;
    bool overlaps(const ScreenBox& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool contains(const ScreenBox& o, float slack = 0.5f) const {
        return o.x >= x - slack && o.y >= y - slack && o.x + o.w <= x + w + slack &&
               o.y + o.h <= y + h + slack;
    }
};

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
// obj's ScreenRect box in window pixels; empty without one.
ScreenBox screen_box(const GameObject& obj, Vec2 viewport);

}  // namespace eng
