#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/audio.h"

namespace app {

// Passes every sound on and counts it by name, so a dump can say which sounds a run played.
class SoundTally final : public eng::Audio {
  public:
    explicit SoundTally(eng::Audio& inner) : inner_(inner) {}
    void play(std::string_view sound, float volume) override {
        ++plays[std::string(sound)];
        inner_.play(sound, volume);
    }
    void set_gain(float gain) override {
        gain_ = gain;
        inner_.set_gain(gain);
    }
    std::map<std::string, int> plays;

    static inline const SoundTally* current = nullptr;  // the program's, for dumps

  private:
    eng::Audio& inner_;
};

}  // namespace app
