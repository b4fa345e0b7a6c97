/*
 * Opens the default output device, synthesises the sounds at the rate it really runs at, and mixes
 * them in a callback on SDL's audio thread. The sample buffers are filled before playback starts
 * and left unchanged afterwards, so the mixer can hold pointers to them.
 */
#include "engine/render/sdl/sdl_audio.h"

#include "engine/log.h"
#include "engine/render/sdl/sound_synth.h"

namespace eng {

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info("no sound: {}", SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 10 ms: a click follows the press
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    // Rate and channel count may come back different from the request, but the float format may
    // not, which the callback's cast relies on.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        log::info("no sound: {}", SDL_GetError());
        return;
    }
    channels_ = have.channels;
    for (auto name : synth_sound_names()) sounds_.emplace(std::string(name), synth_sound(name, have.freq));
    click_ = synth_sound("", have.freq);
    // SDL opens devices paused; starting last means the callback finds the sounds and channels_
    // ready.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing waits for a running callback, so the mixer and the sounds outlive every use of them.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<float>& SdlAudio::sound(std::string_view name) const {
    for (const auto& [key, samples] : sounds_)
        if (key == name) return samples;
    // An unknown name falls back to the click.
    return click_;
}

void SdlAudio::play(std::string_view name, float volume) {
    if (!device_) return;
    // Counted before the gain check, so a muted play still counts.
    ++plays_;
    if (gain_ <= 0) return;
    const std::vector<float>& samples = sound(name);
    SDL_LockAudioDevice(device_);
    mixer_.play(&samples, volume * gain_);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* audio = static_cast<SdlAudio*>(self);
    // len is in bytes: 4096 bytes of stereo floats are 512 frames.
    const int frames = len / static_cast<int>(sizeof(float)) / audio->channels_;
    audio->mixer_.mix(reinterpret_cast<float*>(stream), frames, audio->channels_);
}

}  // namespace eng
