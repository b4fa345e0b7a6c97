/*
 * Turns the anchors, positions and scales of screen objects into window pixels. screen_root finds
 * the object that anchors a subtree, place accumulates the transforms from there down, and the
 * position, size, box and hit functions build on these two. Window pixel results also depend on
 * the density last given to set_screen_density.
 */
#include "engine/render/screen.h"

#include <algorithm>
#include <cmath>

#include "engine/render/components.h"

namespace eng {

namespace {

struct Placement {
    Vec2 pos_up;  // window pixels, y up from the bottom left
    Vec2 scale;   // product of local scales from the screen root
};

// Recurses up to root, then combines on the way back. obj must be root or lie below it, or the
// walk runs past the last parent. An object's own scale affects its children's offsets, not its
// own position.
Placement place(const GameObject& obj, const GameObject& root, Vec2 viewport, float s) {
    const Transform& t = obj.transform();
    Vec3 lp = t.local_position();
    Vec3 ls = t.local_scale();
    if (&obj == &root) {
        const ScreenRect* r = obj.get<ScreenRect>();
        return {{r->anchor.x * viewport.x + lp.x * s, r->anchor.y * viewport.y + lp.y * s}, {ls.x, ls.y}};
    }
    Placement p = place(t.parent()->game_object(), root, viewport, s);
    return {{p.pos_up.x + p.scale.x * lp.x * s, p.pos_up.y + p.scale.y * lp.y * s},
            {p.scale.x * ls.x, p.scale.y * ls.y}};
}

}  // namespace

namespace {
float g_density = 1;
}

void set_screen_density(float density) {
    // Zero or negative falls back to 1, since screen_scale divides by the density.
    g_density = density > 0 ? density : 1;
}

float screen_density() {
    return g_density;
}

float screen_scale(Vec2 viewport) {
    const float d = g_density;
    // At density 2 a 3840 x 2160 window gives min(3840 / 2560, 2160 / 1440) = 1.5 and a scale of
    // 3. A 1280 x 720 window gives 0.5, which is raised to 1, so the scale stays 2.
    const float grow = std::min(viewport.x / (reference_screen.x * d), viewport.y / (reference_screen.y * d));
    return d * std::max(1.0f, grow);
}

Vec2 screen_units(Vec2 viewport) {
    const float s = screen_scale(viewport);
    return {viewport.x / s, viewport.y / s};
}

const GameObject* screen_root(const GameObject& obj) {
    const GameObject* root = nullptr;
    // The walk does not stop at the first match, so the highest ScreenRect wins.
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (t->game_object().get<ScreenRect>()) root = &t->game_object();
    return root;
}

bool is_screen_object(const GameObject& obj) {
    return screen_root(obj) != nullptr;
}

Vec2 screen_position(const GameObject& obj) {
    const GameObject* root = screen_root(obj);
    if (!root) return {};
    // A scale of 1 on the reference size keeps density and window size out of the result.
    return place(obj, *root, reference_screen, 1).pos_up;
}

Vec2 screen_position(const GameObject& obj, Vec2 viewport) {
    const GameObject* root = screen_root(obj);
    if (!root) return {};
    Vec2 up = place(obj, *root, viewport, screen_scale(viewport)).pos_up;
    // place measures y from the bottom, window pixels from the top.
    return {up.x, viewport.y - up.y};
}

Vec2 screen_local_scale(const GameObject& obj) {
    const GameObject* root = screen_root(obj);
    if (!root) return {1, 1};
    return place(obj, *root, reference_screen, 1).scale;
}

Vec2 screen_size(const GameObject& obj, Vec2 box, Vec2 viewport) {
    Vec2 k = screen_local_scale(obj);
    float s = screen_scale(viewport);
    // A negative scale mirrors an object but must not give a negative size.
    return {std::abs(box.x * k.x) * s, std::abs(box.y * k.y) * s};
}

bool screen_hit(const GameObject& obj, Vec2 px, Vec2 viewport) {
    const ScreenRect* r = obj.get<ScreenRect>();
    if (!r) return false;
    Vec2 c = screen_position(obj, viewport);
    Vec2 size = screen_size(obj, r->size, viewport);
    // Edges count as inside.
    return std::abs(px.x - c.x) <= size.x / 2 && std::abs(px.y - c.y) <= size.y / 2;
}

ScreenBox screen_box(const GameObject& obj, Vec2 viewport) {
    const ScreenRect* r = obj.get<ScreenRect>();
    if (!r) return {};
    Vec2 c = screen_position(obj, viewport);
    Vec2 size = screen_size(obj, r->size, viewport);
    return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
}

}  // namespace eng
