#pragma once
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
};

class SilentAudio final : public Audio {
public:
    void play(std::string_view sound, float) override {
        ++plays;
        last = sound;
    }
    int plays = 0;
    std::string last;
};

class AudioSource : public Component {
public:
    float volume = 1.0f;
    void play(std::string_view sound);
};

}  // namespace eng
