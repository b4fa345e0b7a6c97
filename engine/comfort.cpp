/*
 * Loads and saves the player's settings, one integer key per field. Loading checks each stored
 * value separately, so one bad entry costs only its own field. Loading never writes back: a bad
 * value stays stored, and warns again, until the next store replaces it.
 */
#include "engine/comfort.h"

#include <algorithm>
#include <initializer_list>

#include "engine/prefs.h"

namespace eng {

namespace {

// A non-empty allowed list decides alone and lo and hi are ignored; otherwise the inclusive range
// lo..hi does. A null warnings pointer just drops the message.
int read(const Prefs& prefs, const char* key, int fallback, std::initializer_list<int> allowed, int lo,
         int hi, std::vector<std::string>* warnings) {
    if (!prefs.has(key)) return fallback;
    const int v = prefs.get_int(key, fallback);
    const bool ok =
        allowed.size() ? std::find(allowed.begin(), allowed.end(), v) != allowed.end() : v >= lo && v <= hi;
    if (ok) return v;
    if (warnings)
        warnings->push_back("stored setting " + std::string(key) + " = " + std::to_string(v) +
                            " is out of range; using " + std::to_string(fallback));
    return fallback;
}

}  // namespace

Comfort load_comfort(const Prefs& prefs, std::vector<std::string>* warnings) {
    const Comfort d;
    Comfort c;
    c.master_volume = read(prefs, "comfort_master_volume", d.master_volume, {}, 0, 100, warnings);
    c.mute = read(prefs, "comfort_mute", d.mute, {}, 0, 1, warnings) != 0;
    c.effects_volume = read(prefs, "comfort_effects_volume", d.effects_volume, {}, 0, 100, warnings);
    c.fullscreen = read(prefs, "comfort_fullscreen", d.fullscreen, {}, 0, 1, warnings) != 0;
    c.camera_shake = read(prefs, "comfort_camera_shake", d.camera_shake, {}, 0, 1, warnings) != 0;
    c.reduced_motion = read(prefs, "comfort_reduced_motion", d.reduced_motion, {}, 0, 1, warnings) != 0;
    // The 0, 0 bounds are unused here because the list is given: a stored 130 yields 100 plus a
    // warning.
    c.text_size = read(prefs, "comfort_text_size", d.text_size, {100, 125, 150}, 0, 0, warnings);
    return c;
}

void store_comfort(Prefs& prefs, const Comfort& c) {
    prefs.set_int("comfort_master_volume", c.master_volume);
    // Bools are stored as 0 or 1, the only values load_comfort accepts for flags.
    prefs.set_int("comfort_mute", c.mute);
    prefs.set_int("comfort_effects_volume", c.effects_volume);
    prefs.set_int("comfort_fullscreen", c.fullscreen);
    prefs.set_int("comfort_camera_shake", c.camera_shake);
    prefs.set_int("comfort_reduced_motion", c.reduced_motion);
    prefs.set_int("comfort_text_size", c.text_size);
    prefs.flush();
}

}  // namespace eng
