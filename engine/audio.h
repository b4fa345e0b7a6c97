#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace eng {

// Sound names are the game's own ("pick", "drop", "fight", "eat", "make", "button", "reward", ...);
// backends decide how each sounds.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual void play(std::string_view sound, float volume = 1.0f) = 0;
    // Scales every sound played from now on (the player's volume settings), 0..1.
    virtual void set_gain(float gain) { gain_ = gain; }
    float gain() const { return gain_; }

  protected:
    float gain_ = 1.0f;
};

class SilentAudio final : public Audio {
  public:
    void play(std::string_view sound, float) override {
        ++plays;
        last = sound;
        ++by_name[last];
    }
    int plays = 0;
    std::string last;
    std::map<std::string, int, std::less<>> by_name;
};

class AudioSource : public Component {
  public:
    float volume = 1.0f;
    void play(std::string_view sound);
};

}  // namespace eng
