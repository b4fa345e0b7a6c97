/*
 * Mixes short sound effects from decaying tones and filtered noise. synth_sound() picks a recipe
 * by name and chains calls on a new Builder; each call lengthens the shared buffer to its layer's
 * end and adds its samples there. done() comes last, since it limits the sum and gives the buffer
 * away.
 */
#include "engine/render/sdl/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace eng {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Builds a sound from layered voices; each layer is added into the buffer at its start time.
class Builder {
  public:
    explicit Builder(int rate) : rate_(rate) {}

    // A tone gliding from f0 to f1 Hz with an exponential decay; shape 0 sine, 1 triangle, 2 soft square.
    Builder& tone(float start, float length, float f0, float f1, float amp, float decay, int shape = 0) {
        const int n0 = samples(start), n = samples(length);
        grow(n0 + n);
        float phase = 0;
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / n;
            const float f = f0 + (f1 - f0) * t;
            // The phase is summed step by step so that the wave stays continuous while the pitch
            // glides; 520 to 880 Hz passes 700 Hz halfway.
            phase += kTwoPi * f / rate_;
            float v = std::sin(phase);
            // asin of a sine runs in straight lines between -pi/2 and pi/2; the factor 2/pi brings
            // that to -1..1.
            if (shape == 1) v = 2.0f / std::numbers::pi_v<float> * std::asin(v);
            if (shape == 2) v = std::tanh(3.0f * v) * 0.8f;
            out_[n0 + i] += v * amp * envelope(i, n, decay);
        }
        return *this;
    }
    // Noise through a one-pole low-pass: smaller `bright` is duller.
    Builder& noise(float start, float length, float amp, float decay, float bright) {
        const int n0 = samples(start), n = samples(length);
        grow(n0 + n);
        float lp = 0;
        for (int i = 0; i < n; ++i) {
            // Unsigned arithmetic wraps by definition. The seed carries on from layer to layer, so
            // the bursts of one sound differ.
            seed_ = seed_ * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 16777215, fit a float exactly and map to -1 up to just under
            // 1.
            const float white = static_cast<float>(seed_ >> 8) / 8388608.0f - 1.0f;
            lp += bright * (white - lp);
            out_[n0 + i] += lp * amp * envelope(i, n, decay);
        }
        return *this;
    }
    std::vector<float> done() {
        // Overlapping layers can add up past full scale.
        for (auto& v : out_) v = std::clamp(v, -1.0f, 1.0f);
        return std::move(out_);
    }

  private:
    int samples(float seconds) const { return static_cast<int>(seconds * rate_); }
    void grow(int n) {
        // Never shrinks, so a short layer cannot cut a longer one; the zeros keep gaps between
        // layers silent.
        if (static_cast<int>(out_.size()) < n) out_.resize(static_cast<size_t>(n), 0.0f);
    }
    // A 3 ms attack avoids a click at the start; the tail fades to zero to avoid one at the end.
    float envelope(int i, int n, float decay) const {
        // At 44100 samples per second this is 132 samples; the minimum of 1 avoids dividing by
        // zero at very low rates.
        const int attack = std::max(1, samples(0.003f));
        const float a = i < attack ? static_cast<float>(i) / attack : 1.0f;
        const float t = static_cast<float>(i) / n;
        return a * std::exp(-decay * t) * (1.0f - t);
    }

    int rate_;
    std::uint32_t seed_ = 12345;
    std::vector<float> out_;
};

}  // namespace

// Keep in step with the branches of synth_sound(): a name without a branch gets the fallback
// click.
const std::vector<std::string_view>& synth_sound_names() {
    static const std::vector<std::string_view> names = {"pick",   "drop",   "fight", "eat", "make",
                                                        "button", "reward", "coin",  "hit", "die"};
    return names;
}

std::vector<float> synth_sound(std::string_view name, int rate) {
    Builder b(rate);
    if (name == "pick") return b.tone(0, 0.07f, 520, 880, 0.35f, 3).done();
    if (name == "drop") return b.tone(0, 0.12f, 240, 130, 0.45f, 4).noise(0, 0.05f, 0.15f, 6, 0.3f).done();
    if (name == "fight") return b.noise(0, 0.18f, 0.45f, 3, 0.5f).tone(0, 0.15f, 140, 90, 0.35f, 3, 2).done();
    if (name == "eat")
        return b.noise(0, 0.05f, 0.35f, 4, 0.6f)
            .noise(0.08f, 0.05f, 0.3f, 4, 0.6f)
            .noise(0.16f, 0.06f, 0.25f, 4, 0.6f)
            .done();
    if (name == "make")
        return b.tone(0, 0.14f, 660, 660, 0.3f, 2, 1).tone(0.1f, 0.22f, 990, 990, 0.3f, 3, 1).done();
    if (name == "button") return b.tone(0, 0.035f, 1100, 900, 0.3f, 5).done();
    if (name == "reward") {
        const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
        // Notes start 0.08 s apart and the first three last 0.12 s, so neighbours overlap by 0.04
        // s; the last rings from 0.24 to 0.59 s.
        for (int i = 0; i < 4; ++i)
            b.tone(0.08f * i, i == 3 ? 0.35f : 0.12f, notes[i], notes[i], 0.25f, 2, 1);
        return b.done();
    }
    if (name == "coin")
        return b.tone(0, 0.07f, 988, 988, 0.22f, 1, 2).tone(0.07f, 0.25f, 1319, 1319, 0.22f, 3, 2).done();
    if (name == "hit") return b.noise(0, 0.1f, 0.5f, 5, 0.7f).tone(0, 0.1f, 110, 70, 0.4f, 4).done();
    if (name == "die")
        return b.tone(0, 0.65f, 440, 110, 0.35f, 1.5f, 1).noise(0, 0.3f, 0.08f, 3, 0.2f).done();
    return b.noise(0, 0.012f, 0.15f, 6, 0.4f).done();
}

}  // namespace eng
