/*
 * Sums mono sample buffers into an interleaved output, one voice per playing sound. play() fills a
 * voice and mix() advances it, clearing it when its samples run out. A null samples pointer marks
 * a free voice.
 */
#include "engine/render/sdl/mixer.h"

#include <algorithm>

namespace eng {

void Mixer::play(const std::vector<float>* samples, float volume) {
    // Written as !(volume > 0) so that NaN is turned away too.
    if (!samples || samples->empty() || !(volume > 0)) return;
    Voice* slot = nullptr;
    for (auto& v : voices_) {
        if (!v.samples) {
            slot = &v;
            break;
        }
        if (!slot || v.started < slot->started) slot = &v;
    }
    *slot = Voice{samples, 0, std::min(volume, 1.0f), ++counter_};
}

void Mixer::mix(float* out, int frames, int channels) {
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    for (auto& v : voices_) {
        if (!v.samples) continue;
        const std::size_t left = v.samples->size() - v.pos;
        const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(frames));
        const float* src = v.samples->data() + v.pos;
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) out[i * channels + c] += src[i] * v.volume;
        v.pos += n;
        if (v.pos >= v.samples->size()) v = Voice{};
    }
    // Clamping waits until the voices are summed: 0.8 + 0.7 - 0.6 gives 0.9, where clamping after
    // each addition would give 0.4.
    for (std::size_t i = 0, total = static_cast<std::size_t>(frames) * channels; i < total; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int Mixer::active() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples; }));
}

}  // namespace eng
