/*
 * Turns the input pushed since the last frame into this frame's state and into pointer calls on
 * game objects. route() swaps the pending buffers in, adds entries for held touches without an
 * event, then handles the touches in order. A press that finds a target makes a capture; later
 * events with that touch id go to the captured object wherever the pointer is, until the touch
 * ends. held_ follows touches whether or not they hit an object.
 */
#include "engine/input.h"

#include <algorithm>

#include "engine/scene.h"

namespace eng {

namespace {

enum class Call { Down, Drag, Up };

// Goes by index and asks for size() on each pass, because a pointer call may run code that adds
// behaviours, and growth would invalidate iterators.
void send(GameObject& target, Call call, const PointerEvent& ev) {
    const auto& list = target.behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->wants_pointer()) continue;
        switch (call) {
            case Call::Down:
                b->on_pointer_down(ev);
                break;
            case Call::Drag:
                b->on_pointer_drag(ev);
                break;
            case Call::Up:
                b->on_pointer_up(ev);
                break;
        }
    }
}

}  // namespace

bool Input::key_pressed(Key k) const {
    return std::find(keys_.begin(), keys_.end(), k) != keys_.end();
}

bool Input::app_event(AppEvent e) const {
    return std::find(app_.begin(), app_.end(), e) != app_.end();
}

bool Input::touch_captured(int touch_id) const {
    return touch_target(touch_id) != nullptr;
}

GameObject* Input::touch_target(int touch_id) const {
    for (const Capture& c : captures_)
        if (c.touch_id == touch_id && c.target) return c.target.get();
    return nullptr;
}

void Input::route(Scene& scene) {
    // Swapping and then clearing replaces last frame's state and keeps both buffers' memory.
    // Whatever is pushed during the pointer calls below lands in the pending lists and waits for
    // the next frame.
    keys_.swap(pending_keys_);
    pending_keys_.clear();
    app_.swap(pending_app_);
    pending_app_.clear();
    wheel_ = pending_wheel_;
    pending_wheel_ = 0;

    touches_.swap(pending_);
    pending_.clear();
    // Counted before the loop appends, so held touches are matched against real events only. A
    // touch held at (10, 20) without an event is added as Stationary at (10, 20) with zero delta.
    const size_t events = touches_.size();
    for (const Held& h : held_) {
        bool seen = false;
        for (size_t i = 0; i < events && !seen; ++i) seen = touches_[i].id == h.touch_id;
        if (!seen) touches_.push_back({h.touch_id, TouchPhase::Stationary, h.position, {}});
    }

    Camera* cam = scene.main_camera();
    auto event_at = [&](int id, Vec2 px) {
        PointerEvent ev;
        ev.touch_id = id;
        ev.screen = px;
        // Without a main camera the pixel coordinates serve as world coordinates.
        Vec3 w = cam ? cam->screen_to_world(px) : Vec3{px.x, px.y, 0};
        ev.world = {w.x, w.y, 0};
        return ev;
    };
    auto capture_of = [&](int id) {
        return std::find_if(captures_.begin(), captures_.end(),
                            [id](const Capture& c) { return c.touch_id == id; });
    };
    // Target and id are copied first because the erase invalidates the iterator; px is by value
    // since callers pass the capture's own last_screen. The capture is gone before on_pointer_up
    // runs, so touch_captured() is already false for this id there.
    auto release = [&](std::vector<Capture>::iterator it, Vec2 px) {
        Ref<GameObject> target = it->target;
        int id = it->touch_id;
        captures_.erase(it);
        if (target) send(*target, Call::Up, event_at(id, px));
    };

    // Index loop with a copy: a pointer call may push input for the next frame, never for this one.
    for (size_t i = 0; i < touches_.size(); ++i) {
        const Touch t = touches_[i];
        auto held =
            std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.touch_id == t.id; });
        switch (t.phase) {
            case TouchPhase::Began: {
                // A second Began without an end closes the old press first, at its last known
                // position, so an id never has two captures.
                if (auto it = capture_of(t.id); it != captures_.end()) release(it, it->last_screen);
                if (held == held_.end())
                    held_.push_back({t.id, t.position});
                else
                    held->position = t.position;
                GameObject* target = scene.pointer_target(t.position);
                // While the scene is frozen, a press on an object that does not run then is
                // dropped; it does not fall through to one behind.
                if (target && scene.frozen() && !runs_while_frozen(*target)) target = nullptr;
                if (target) {
                    // Recorded before the call, so touch_target() already answers inside
                    // on_pointer_down.
                    captures_.push_back({t.id, Ref<GameObject>(target), t.position});
                    send(*target, Call::Down, event_at(t.id, t.position));
                }
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                if (held == held_.end())
                    held_.push_back({t.id, t.position});
                else
                    held->position = t.position;
                if (auto it = capture_of(t.id); it != captures_.end()) {
                    // The captured object has left: the touch stays held but drags nothing from
                    // now on.
                    if (!it->target) {
                        captures_.erase(it);
                        break;
                    }
                    // Updated before the frozen check, so a later cancel reports where the pointer
                    // really was, even if no drag was sent meanwhile.
                    it->last_screen = t.position;
                    Ref<GameObject> target = it->target;
                    if (scene.frozen() && !runs_while_frozen(*target)) break;
                    send(*target, Call::Drag, event_at(t.id, t.position));
                }
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Cancelled: {
                if (held != held_.end()) held_.erase(held);
                // Releases have no frozen check: an object that got the press also hears its end
                // during a freeze.
                if (auto it = capture_of(t.id); it != captures_.end())
                    release(it, t.phase == TouchPhase::Ended ? t.position : it->last_screen);
                break;
            }
        }
    }
    // Drops captures whose object left during this pass, after their own touch had been handled.
    std::erase_if(captures_, [](const Capture& c) { return !c.target; });
}

}  // namespace eng
