#include "game/flow/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/render/screen.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"
#include "game/flow/day_steps.h"
#include "game/flow/screen_layout.h"

namespace fog {

CameraController* CameraController::instance = nullptr;

namespace {

bool held(const eng::Touch& t) {
    return t.phase != eng::TouchPhase::Ended && t.phase != eng::TouchPhase::Cancelled;
}

float distance(const eng::Touch& a, const eng::Touch& b) {
    return (a.position - b.position).length();
}

// A finger that landed on the interface (a control, the pause mask, the book, a notice) is working that,
// not moving the board.
bool on_interface(const eng::Input& input, const eng::Touch& t) {
    const eng::GameObject* target = input.touch_target(t.id);
    return target && eng::is_screen_object(*target);
}

}  // namespace

CameraController::~CameraController() {
    if (instance == this) instance = nullptr;
}

void CameraController::awake() {
    instance = this;
}

void CameraController::start() {
    cam = game_object().get<eng::Camera>();
}

float CameraController::widest() const {
    GameController* gc = GameController::instance;
    if (!gc) return 4;
    ScreenLayout* layout = ScreenLayout::instance;
    if (!layout || !cam) return static_cast<float>(gc->storage_level) + 4;
    return widest_size(*gc, layout->board_view(), cam->viewport().y);
}

void CameraController::keep_in_view(float L) {
    GameController* gc = GameController::instance;
    ScreenLayout* layout = ScreenLayout::instance;
    if (gc && layout) {
        // The board view is what the interface bands leave free. At the widest zoom-out it shows the whole
        // board; closer in, the view's middle may go anywhere on the board, so each edge can reach it.
        const eng::ScreenBox view = layout->board_view();
        if (cam->ortho_size >= L - 1e-4f) {
            centre_camera_on_board(*cam, *gc, view);
            return;
        }
        const eng::Vec2 vp = cam->viewport();
        const float per_px = vp.y > 0 ? 2 * cam->ortho_size / vp.y : 0;
        const float off_x = (view.x + view.w / 2 - vp.x / 2) * per_px;
        const float off_y = -(view.y + view.h / 2 - vp.y / 2) * per_px;
        const WorldBox b = board_extent(*gc);
        eng::Vec3 p = cam->transform().position();
        const float x = std::clamp(p.x + off_x, b.min_x, b.max_x) - off_x;
        const float y = std::clamp(p.y + off_y, b.min_y, b.max_y) - off_y;
        cam->transform().set_position({x, y, -50});
        return;
    }
    float s = cam->ortho_size;
    float room = std::max(0.0f, L - s);
    eng::Vec3 p = cam->transform().position();
    cam->transform().set_position({std::clamp(p.x, -2 * room, 2 * room), std::clamp(p.y, -room, room), -50});
}

void CameraController::update(float) {
    GameController* gc = GameController::instance;
    if (!cam || !gc) return;
    const float L = widest();
    const eng::Input& input = scene().input();
    // A notice waiting for its answer holds the board: the view stays where the question found it.
    if (day_steps::notice_waiting(*gc)) return;

    // The wheel zooms within the same limits as a pinch (one notch = 0.25 of size).
    // With the book open the wheel scrolls its list instead.
    const bool book_open = gc->task_page && gc->task_page->active_in_hierarchy();
    if (input.wheel() != 0 && !gc->isClick && !book_open) {
        float s = cam->ortho_size - input.wheel() * 0.25f;
        if (s >= 3 && s <= L) cam->ortho_size = s;
        keep_in_view(L);
    }

    // The first two fingers by id: a finger that moves this frame is listed before one held still, so list
    // order would swap the pair between frames.
    const eng::Touch* first = nullptr;
    const eng::Touch* second = nullptr;
    int count = 0;
    for (const eng::Touch& t : input.touches()) {
        if (!held(t)) continue;
        ++count;
        if (!first || t.id < first->id) {
            second = first;
            first = &t;
        } else if (!second || t.id < second->id) {
            second = &t;
        }
    }
    if (count == 0 || gc->isClick) return;
    if (on_interface(input, *first) || (second && on_interface(input, *second))) return;

    if (count == 1) {
        if (first->phase == eng::TouchPhase::Moved) {
            eng::Vec3 p = cam->transform().position();
            // Screen y grows downward; world y upward: the board follows the finger.
            cam->transform().set_position(
                {p.x - 0.008f * first->delta.x, p.y + 0.008f * first->delta.y, p.z});
        }
    } else {
        newTouch1 = *first;
        newTouch2 = *second;
        // A finger that just landed, or a new pair after a third finger lifted one of the old, starts afresh.
        bool fresh = first->phase == eng::TouchPhase::Began || second->phase == eng::TouchPhase::Began ||
                     first->id != oldTouch1.id || second->id != oldTouch2.id;
        if (fresh) {
            oldTouch1 = newTouch1;
            oldTouch2 = newTouch2;
            return;
        }
        float d_new = distance(newTouch1, newTouch2);
        float d_old = distance(oldTouch1, oldTouch2);
        if (std::abs(d_new - d_old) >= 3) {
            float s = cam->ortho_size + (d_new - d_old) / -100.0f;
            if (s >= 3 && s <= L) cam->ortho_size = s;
            oldTouch1 = newTouch1;
            oldTouch2 = newTouch2;
        }
    }
    keep_in_view(L);
}

}  // namespace fog
