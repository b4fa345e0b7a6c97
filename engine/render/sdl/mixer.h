#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace eng {

// Mixes up to kVoices playing sounds into an interleaved float buffer. Not thread safe: the audio backend
// locks its device around play() so the callback never sees a half-made voice. No allocation after
// construction, since mix() runs on the audio thread.
class Mixer {
  public:
    static constexpr int kVoices = 16;

    // `samples` must outlive its playing; a full mixer drops its oldest voice for the new one.
    void play(const std::vector<float>* samples, float volume);
    // Overwrites `frames` frames of `channels` interleaved samples, clamped to -1..1.
    void mix(float* out, int frames, int channels);
    int active() const;

  private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        std::size_t pos = 0;
        float volume = 0;
        std::uint64_t started = 0;
    };
    std::array<Voice, kVoices> voices_{};
    std::uint64_t counter_ = 0;
};

}  // namespace eng
