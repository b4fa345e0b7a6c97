/*
 * Plays sounds through the scene's audio service, silently skipping when none is set.
 */
#include "engine/audio.h"

#include "engine/scene.h"

namespace eng {

void AudioSource::play(std::string_view sound) {
    if (Audio* a = scene().services().audio) a->play(sound, volume);
}

}  // namespace eng
