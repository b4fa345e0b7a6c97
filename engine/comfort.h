#pragma once
#include <string>
#include <vector>

namespace eng {

class Prefs;

// The player's comfort settings, kept in the stored settings under "comfort_*" keys.
struct Comfort {
    int master_volume = 100;  // percent, 0..100
    bool mute = false;
    int effects_volume = 100;  // percent, 0..100
    bool fullscreen = false;
    bool camera_shake = true;
    bool reduced_motion = false;
    int text_size = 100;  // percent: 100, 125 or 150

    // The gain a sound plays with: master times effects, nothing when muted.
    float effects_gain() const { return mute ? 0.0f : master_volume / 100.0f * (effects_volume / 100.0f); }
    float text_scale() const { return text_size / 100.0f; }
    bool operator==(const Comfort&) const = default;
};

// Reads the stored comfort settings; a value out of its range falls back to its default, with one line
// for it in `warnings` (the caller logs them). Missing keys are defaults, silently.
Comfort load_comfort(const Prefs& prefs, std::vector<std::string>* warnings);
void store_comfort(Prefs& prefs, const Comfort& c);

}  // namespace eng
