/*
 * Hands the engine a callback that passes comfort settings on to the audio, the renderer and the
 * fullscreen hook, then loads the settings and sets them. The callback keeps references to engine
 * and audio, so both must outlive it.
 */
#include "app/comfort_setup.h"

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/comfort.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/renderer.h"

namespace app {

void setup_comfort(eng::Engine& engine, const eng::Prefs* prefs, eng::Audio& audio,
                   std::function<void(bool)> fullscreen) {
    engine.set_comfort_applier([&engine, &audio, fullscreen](const eng::Comfort& c) {
        audio.set_gain(c.effects_gain());
        if (eng::Renderer* r = engine.renderer()) {
            r->set_text_scale(c.text_scale());
            r->set_reduced_motion(c.reduced_motion);
        }
        if (fullscreen) fullscreen(c.fullscreen);
    });
    std::vector<std::string> warnings;
    // Without a prefs store, the settings are a default-built Comfort.
    eng::Comfort comfort = prefs ? eng::load_comfort(*prefs, &warnings) : eng::Comfort{};
    for (const auto& w : warnings) eng::log::warn("{}", w);
    engine.set_comfort(comfort);
}

}  // namespace app
