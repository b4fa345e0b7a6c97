#pragma once
#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/render/sdl/mixer.h"

namespace eng {

// Plays the game's synthesised sounds on the default output device. Without a device (CI has no sound
// card) it says so once in the log and stays silent; play() is then a no-op.
class SdlAudio final : public Audio {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(std::string_view sound, float volume = 1.0f) override;
    bool available() const { return device_ != 0; }
    int plays() const { return plays_; }

  private:
    static void callback(void* self, Uint8* stream, int len);
    const std::vector<float>& sound(std::string_view name) const;

    SDL_AudioDeviceID device_ = 0;
    int channels_ = 2;
    bool subsystem_ = false;
    std::unordered_map<std::string, std::vector<float>> sounds_;
    std::vector<float> click_;
    Mixer mixer_;
    int plays_ = 0;
};

}  // namespace eng
