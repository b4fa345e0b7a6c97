#pragma once
#include <SDL.h>

#include <vector>

#include "engine/input.h"

namespace eng {

// What one pump of SDL events amounts to, before it goes into eng::Input.
struct InputBatch {
    std::vector<Touch> touches;
    std::vector<Key> keys;
    std::vector<AppEvent> app;
    float wheel = 0;
    bool quit = false;
    // Where the mouse rests with no button held (desktop hover); cleared when it leaves the window.
    bool hover_changed = false;
    bool hover_valid = false;
    Vec2 hover{};
};

// Turns SDL events into touches: the mouse is touch 0, fingers are touches 1, 2, ... in window pixels.
// Movement within one pump is merged into one Moved touch; a held pointer that did not move gets a
// Stationary touch each pump; the mouse leaving the window or the window losing focus cancels.
class SdlInputTranslator {
  public:
    void begin();
    // pixel_scale converts window coordinates to renderer pixels (1 unless the display is high-DPI).
    void handle(const SDL_Event& e, Vec2 window_size, Vec2 pixel_scale = {1, 1});
    void end();
    const InputBatch& batch() const { return batch_; }
    void apply(Input& input) const;

  private:
    struct Pointer {
        int id = 0;
        SDL_FingerID finger = 0;
        Vec2 pos{};
        Vec2 pending{};  // movement not yet sent in this pump
        bool moved = false;
        bool seen = false;  // got a touch in this pump
    };
    void flush_move(Pointer& p);
    void finish(Pointer& p, TouchPhase phase);
    Pointer* find_finger(SDL_FingerID finger);
    void cancel_all();

    InputBatch batch_;
    bool mouse_down_ = false;
    Pointer mouse_;
    std::vector<Pointer> fingers_;
};

}  // namespace eng
