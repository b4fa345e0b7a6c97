/*
 * Slides a list's container up and down and keeps a thumb in step with it. Drag, wheel and arrow
 * keys all end in scroll_by, which clamps the container's y between low() and high(). Both limits
 * are worked out from the child count on each call, so added rows widen the range at once.
 */
#include "game/progress/list_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/render/screen.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/progress/task_window.h"

namespace fog {

namespace {

// Reference pixels per window pixel, so a drag follows the finger at any window size.
float ref_per_pixel(const eng::Scene& scene) {
    const eng::Camera* cam = scene.main_camera();
    const float h = cam ? cam->viewport().y : eng::reference_screen.y;
    return h > 0 ? eng::reference_screen.y / h : 1;
}

}  // namespace

float ListScroll::low() const {
    const int c = content ? content->transform().child_count() : 1;
    return TaskWindow::kListHalfHeight - 35.0f * static_cast<float>(c);
}

float ListScroll::high() const {
    const int c = content ? content->transform().child_count() : 1;
    // With a half height of 280 and 11 children, low is -105 and high is 35, a span of 140. For
    // short lists the max makes both limits equal, which also keeps std::clamp valid.
    return std::max(low(), 35.0f * static_cast<float>(c) - (TaskWindow::kListHalfHeight + 70));
}

void ListScroll::scroll_by(float dy) {
    if (!content) return;
    eng::Transform& t = content->transform();
    eng::Vec3 p = t.local_position();
    // A scroll of its own ends the glide to a selected row.
    scene().tweens().kill_all(*content);
    p.y = std::clamp(p.y + dy, low(), high());
    t.set_local_position(p);
}

void ListScroll::on_pointer_down(const eng::PointerEvent& e) {
    last_y_ = e.screen.y;
    dragged_ = 0;
}

void ListScroll::on_pointer_drag(const eng::PointerEvent& e) {
    const float d = (e.screen.y - last_y_) * ref_per_pixel(scene());
    last_y_ = e.screen.y;
    // Absolute steps are summed, so 10 down and 10 back count as 20 and still mark a drag.
    dragged_ += std::abs(d);
    // Screen pixels grow downwards; pulling the list up shows later rows.
    if (d != 0) scroll_by(-d);
}

void ListScroll::update(float) {
    // A list on a hidden page must not react to the wheel or keys.
    if (!content || !content->active_in_hierarchy()) return;
    const eng::Input& in = scene().input();
    if (in.wheel() != 0) scroll_by(-in.wheel() * TaskWindow::kRowStep);
    if (in.key_pressed(eng::Key::Up)) scroll_by(-TaskWindow::kRowStep);
    if (in.key_pressed(eng::Key::Down)) scroll_by(TaskWindow::kRowStep);
    if (thumb) {
        const float span = high() - low();
        thumb->set_active(span > 0);
        // u is 0 at the first row and 1 at the last; with a track of 500 the thumb goes from 250
        // down to -250.
        const float u = span > 0 ? (content->transform().local_position().y - low()) / span : 0;
        eng::Vec3 p = thumb->transform().local_position();
        p.y = track / 2 - u * track;
        thumb->transform().set_local_position(p);
    }
}

}  // namespace fog
