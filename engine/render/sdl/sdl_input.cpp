/*
 * Turns SDL events into one frame's batch of touches, keys, wheel, hover and app events. A frame
 * runs begin(), handle() for each event, end(), then apply(), which only reads the batch. The left
 * mouse button uses id 0 and fingers count from 1; their state lasts across frames. Motion is
 * summed in the pointer and leaves as a single Moved touch, either when the pointer finishes or in
 * end().
 */
#include "engine/render/sdl/sdl_input.h"

#include <algorithm>

namespace eng {

// Clears the last frame's events but keeps the pointers and mouse_down_, since a press can span
// many frames. The old hover position stays as well and is ignored until hover_changed is set
// again.
void SdlInputTranslator::begin() {
    batch_.touches.clear();
    batch_.keys.clear();
    batch_.app.clear();
    batch_.wheel = 0;
    batch_.quit = false;
    batch_.hover_changed = false;
    mouse_.seen = false;
    for (auto& f : fingers_) f.seen = false;
}

void SdlInputTranslator::flush_move(Pointer& p) {
    if (!p.moved) return;
    // Two motions of 3 and 4 pixels in one frame go out as one Moved with a delta of 7. Setting
    // seen keeps end() from adding a Stationary touch.
    batch_.touches.push_back(Touch{p.id, TouchPhase::Moved, p.pos, p.pending});
    p.pending = {};
    p.moved = false;
    p.seen = true;
}

void SdlInputTranslator::finish(Pointer& p, TouchPhase phase) {
    // The pending motion goes first, so the final touch can carry a zero delta without losing
    // movement.
    flush_move(p);
    batch_.touches.push_back(Touch{p.id, phase, p.pos, {}});
    p.seen = true;
}

// The result points into fingers_, so it must not be used after an element is added or erased.
SdlInputTranslator::Pointer* SdlInputTranslator::find_finger(SDL_FingerID finger) {
    for (auto& f : fingers_)
        if (f.finger == finger) return &f;
    return nullptr;
}

// Forgets the pointers as well as reporting them, so a release that arrives later finds no press
// and adds no Ended after the Cancelled.
void SdlInputTranslator::cancel_all() {
    if (mouse_down_) {
        finish(mouse_, TouchPhase::Cancelled);
        mouse_down_ = false;
    }
    for (auto& f : fingers_) finish(f, TouchPhase::Cancelled);
    fingers_.clear();
}

void SdlInputTranslator::handle(const SDL_Event& e, Vec2 window_size, Vec2 pixel_scale) {
    switch (e.type) {
        case SDL_QUIT:
            batch_.quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also report as a mouse; their fingers already arrive as finger events.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouse_down_)
                break;
            mouse_down_ = true;
            mouse_.pos = {e.button.x * pixel_scale.x, e.button.y * pixel_scale.y};
            // Drops motion left from an earlier press, so the new one starts with no delta.
            mouse_.pending = {};
            mouse_.moved = false;
            batch_.touches.push_back(Touch{0, TouchPhase::Began, mouse_.pos, {}});
            mouse_.seen = true;
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Mouse events come in window coordinates: x = 100 at a pixel scale of 2 is pixel 200.
            const Vec2 pos{e.motion.x * pixel_scale.x, e.motion.y * pixel_scale.y};
            if (mouse_down_) {
                // The delta needs the old position, so it is taken before pos is overwritten.
                // Without a press only the hover follows the mouse.
                mouse_.pending = mouse_.pending + (pos - mouse_.pos);
                mouse_.moved = true;
            }
            mouse_.pos = pos;
            batch_.hover_changed = true;
            batch_.hover_valid = true;
            batch_.hover = pos;
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_)
                break;
            {
                const Vec2 pos{e.button.x * pixel_scale.x, e.button.y * pixel_scale.y};
                // The release may happen at a spot no motion event reported; the difference is
                // added so that finish() sends it as a Moved before the Ended.
                if (!(pos == mouse_.pos)) {
                    mouse_.pending = mouse_.pending + (pos - mouse_.pos);
                    mouse_.moved = true;
                    mouse_.pos = pos;
                }
            }
            finish(mouse_, TouchPhase::Ended);
            mouse_down_ = false;
            break;
        case SDL_MOUSEWHEEL: {
            float y = e.wheel.preciseY;
            // A flipped wheel reports the opposite sign, so it is turned back before events are
            // summed.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            batch_.wheel += y;
            break;
        }
        case SDL_FINGERDOWN: {
            // A second down for a finger already held would create a duplicate pointer, so it is
            // ignored.
            if (find_finger(e.tfinger.fingerId)) break;
            // Takes the lowest free id: with 1 and 3 held, the new finger becomes 2.
            int id = 1;
            while (
                std::any_of(fingers_.begin(), fingers_.end(), [id](const Pointer& p) { return p.id == id; }))
                ++id;
            Pointer p;
            p.id = id;
            p.finger = e.tfinger.fingerId;
            // Finger positions are fractions of the window: 0.25 across a window 800 wide at a
            // scale of 2 is pixel 400.
            p.pos = {e.tfinger.x * window_size.x * pixel_scale.x,
                     e.tfinger.y * window_size.y * pixel_scale.y};
            p.seen = true;
            fingers_.push_back(p);
            batch_.touches.push_back(Touch{id, TouchPhase::Began, p.pos, {}});
            break;
        }
        case SDL_FINGERMOTION:
            if (Pointer* p = find_finger(e.tfinger.fingerId)) {
                const Vec2 pos{e.tfinger.x * window_size.x * pixel_scale.x,
                               e.tfinger.y * window_size.y * pixel_scale.y};
                p->pending = p->pending + (pos - p->pos);
                p->pos = pos;
                p->moved = true;
            }
            break;
        case SDL_FINGERUP:
            if (Pointer* p = find_finger(e.tfinger.fingerId)) {
                finish(*p, TouchPhase::Ended);
                const SDL_FingerID gone = e.tfinger.fingerId;
                // Erased only after finish() has queued the last touches, since p refers to the
                // element being removed.
                std::erase_if(fingers_, [gone](const Pointer& f) { return f.finger == gone; });
            }
            break;
        case SDL_KEYDOWN:
            // Drops auto-repeat, so a held key counts once.
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_SPACE:
                    batch_.keys.push_back(Key::Space);
                    break;
                case SDLK_s:
                    batch_.keys.push_back(Key::Speed);
                    break;
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    batch_.keys.push_back(Key::Escape);
                    break;
                case SDLK_UP:
                case SDLK_PAGEUP:
                    batch_.keys.push_back(Key::Up);
                    break;
                case SDLK_DOWN:
                case SDLK_PAGEDOWN:
                    batch_.keys.push_back(Key::Down);
                    break;
                case SDLK_F11:
                    batch_.keys.push_back(Key::Fullscreen);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    // Enter without Alt adds nothing, not even Key::Other.
                    if (e.key.keysym.mod & KMOD_ALT) batch_.keys.push_back(Key::Fullscreen);
                    break;
                default:
                    batch_.keys.push_back(Key::Other);
                    break;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                batch_.hover_changed = true;
                batch_.hover_valid = false;
            }
            // Leaving the window cancels the mouse press alone; fingers stay down. Losing focus
            // cancels both.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && mouse_down_) {
                finish(mouse_, TouchPhase::Cancelled);
                mouse_down_ = false;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                cancel_all();
                batch_.app.push_back(AppEvent::FocusLost);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            cancel_all();
            batch_.app.push_back(AppEvent::EnterBackground);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            batch_.app.push_back(AppEvent::EnterForeground);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            batch_.app.push_back(AppEvent::TexturesLost);
            break;
        case SDL_APP_LOWMEMORY:
            batch_.app.push_back(AppEvent::LowMemory);
            break;
        default:
            break;
    }
}

// Moves still pending are queued here, after the frame's other touches: if finger 1 moves and
// finger 2 then lands, the Began of 2 comes before the Moved of 1. A held pointer that queued
// nothing gets a Stationary touch, so each held pointer appears in every frame.
void SdlInputTranslator::end() {
    if (mouse_down_) {
        flush_move(mouse_);
        if (!mouse_.seen) batch_.touches.push_back(Touch{0, TouchPhase::Stationary, mouse_.pos, {}});
    }
    for (auto& f : fingers_) {
        flush_move(f);
        if (!f.seen) batch_.touches.push_back(Touch{f.id, TouchPhase::Stationary, f.pos, {}});
    }
}

void SdlInputTranslator::apply(Input& input) const {
    // Hover is passed on only when it changed, and nullopt means the mouse has left the window.
    if (batch_.hover_changed)
        input.set_hover(batch_.hover_valid ? std::optional<Vec2>(batch_.hover) : std::nullopt);
    // Touches go in before app events, so the cancels caused by a focus loss or a move to the
    // background arrive ahead of the event itself.
    for (const Touch& t : batch_.touches) input.push_touch(t);
    if (batch_.wheel != 0) input.push_wheel(batch_.wheel);
    for (Key k : batch_.keys) input.push_key(k);
    for (AppEvent e : batch_.app) input.push_app_event(e);
}

}  // namespace eng
