#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// Screen pixels have their origin at the top left, y down.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
    Vec2 delta{};
};

// What a behaviour gets with a pointer call.
struct PointerEvent {
    int touch_id = 0;
    Vec2 screen{};
    Vec3 world{};  // screen converted by the main camera, z = 0
};

// Escape also stands for a phone's Back key.
enum class Key { Space, Speed, Escape, Fullscreen, Up, Down, Other };

// What the platform says about the app itself: it goes to the background or comes back (a phone), the
// window lost the keyboard focus (a desktop), the drawing textures were lost, memory runs low.
enum class AppEvent { EnterBackground, EnterForeground, FocusLost, TexturesLost, LowMemory };

// The application pushes platform input here each frame; nothing under game/ reads devices directly.
// The mouse acts as touch 0. A press goes to the front-most pointer object under it (screen controls first,
// then world areas by nearest z); drag goes to that object every frame while the touch is held, release
// goes to it wherever the touch ends. A cancelled touch ends like a release at its last position.
class Input {
  public:
    void push_touch(const Touch& t) { pending_.push_back(t); }
    void push_wheel(float steps) { pending_wheel_ += steps; }
    // A mouse resting over the window without a button held, in screen pixels; none on touch screens.
    void set_hover(std::optional<Vec2> at) { hover_ = at; }
    const std::optional<Vec2>& hover() const { return hover_; }
    void push_key(Key k) { pending_keys_.push_back(k); }
    void push_app_event(AppEvent e) { pending_app_.push_back(e); }

    // State of the current frame, valid after the scene has routed pointer events.
    const std::vector<Touch>& touches() const { return touches_; }
    float wheel() const { return wheel_; }
    bool key_pressed(Key k) const;
    bool app_event(AppEvent e) const;
    const std::vector<AppEvent>& app_events() const { return app_; }
    // True when the press of this touch went to an object (so camera panning leaves it alone).
    bool touch_captured(int touch_id) const;
    // The object the press of this held touch went to; none when it went to nothing or that object left.
    GameObject* touch_target(int touch_id) const;

  private:
    friend class Scene;
    // Turns this frame's pushed input into touches() and pointer calls. Touches held without an event this
    // frame are listed as Stationary, so a held pointer drags every frame.
    void route(Scene& scene);

    struct Held {
        int touch_id;
        Vec2 position;
    };
    struct Capture {
        int touch_id;
        Ref<GameObject> target;
        Vec2 last_screen;
    };
    std::vector<Touch> pending_;
    std::vector<Touch> touches_;
    std::vector<Key> pending_keys_;
    std::vector<Key> keys_;
    std::vector<AppEvent> pending_app_;
    std::vector<AppEvent> app_;
    std::vector<Capture> captures_;
    std::vector<Held> held_;
    float pending_wheel_ = 0;
    std::optional<Vec2> hover_;
    float wheel_ = 0;
};

}  // namespace eng
