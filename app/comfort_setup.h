#pragma once
#include <functional>

namespace eng {
class Audio;
class Engine;
class Prefs;
}  // namespace eng

namespace app {

// Reads the stored comfort settings (a value out of range falls back to its default with a warning line in
// the log) and applies them now and after every change: sound gain, the renderer's text size and motion,
// and fullscreen through `fullscreen` (none headless).
void setup_comfort(eng::Engine& engine, const eng::Prefs* prefs, eng::Audio& audio,
                   std::function<void(bool)> fullscreen);

}  // namespace app
