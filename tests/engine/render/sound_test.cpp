/*
 * Checks sound from synthesis through mixing to the audio device. The synthesizer must turn every
 * listed name into a short, distinct and repeatable buffer. The mixer is driven by hand with
 * constant buffers, so each output sample can be worked out. The device test picks SDL's audio
 * driver through the environment before each backend is created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/render/sdl/mixer.h"
#include "engine/render/sdl/sdl_audio.h"
#include "engine/render/sdl/sound_synth.h"

namespace {

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(SynthSound, EveryNameIsAudibleBoundedAndItsOwn) {
    constexpr int rate = 48000;
    std::set<std::vector<float>> seen;
    for (auto name : eng::synth_sound_names()) {
        const auto s = eng::synth_sound(name, rate);
        ASSERT_FALSE(s.empty()) << name;
        // One second holds rate samples, so this keeps each sound under a second.
        EXPECT_LT(s.size(), static_cast<size_t>(rate)) << name << " should be a short sound";
        EXPECT_GT(peak(s), 0.05f) << name;
        EXPECT_LE(peak(s), 1.0f) << name;
        EXPECT_LT(std::abs(s.back()), 0.01f) << name << " must fade out, not click";
        EXPECT_EQ(s, eng::synth_sound(name, rate)) << name << " is not deterministic";
        // The set holds whole sample buffers, so insertion fails if two names give identical
        // samples.
        EXPECT_TRUE(seen.insert(s).second) << name << " sounds like another name";
    }
    const auto click = eng::synth_sound("no such sound", rate);
    EXPECT_FALSE(click.empty());
    EXPECT_LT(click.size(), static_cast<size_t>(rate / 20));
    EXPECT_LT(peak(click), 0.2f) << "an unknown name only clicks softly";
}

TEST(Mixer, SumsScalesClampsAndFreesVoices) {
    // The mixer is given pointers to these buffers, so they are declared before it and outlive it.
    const std::vector<float> loud(4, 0.8f), short_one(2, 0.25f);
    eng::Mixer m;
    m.play(&loud, 1.0f);
    m.play(&loud, 1.0f);
    m.play(&short_one, 0.5f);
    m.play(&short_one, 0.0f);  // silent plays take no voice
    EXPECT_EQ(m.active(), 3);

    float out[6];
    m.mix(out, 3, 2);  // stereo: every frame twice
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.8 + 0.8 + 0.125 clamps";
    EXPECT_FLOAT_EQ(out[1], out[0]);
    EXPECT_EQ(m.active(), 2) << "the two-sample voice ended";
    // Each loud voice has one of its 4 samples left: the first output is 1.6 clamped to 1, and the
    // second has no voice left to fill it.
    m.mix(out, 3, 1);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f) << "sounds ended mid-buffer leave silence";
    EXPECT_EQ(m.active(), 0);
}

TEST(Mixer, FullMixerReplacesItsOldestVoice) {
    std::vector<std::vector<float>> sounds;
    for (int i = 0; i <= eng::Mixer::kVoices; ++i) sounds.emplace_back(8, 0.001f * (i + 1));
    eng::Mixer m;
    // Pointers are taken only once the outer vector is full, since growing it could move its
    // elements.
    for (auto& s : sounds) m.play(&s, 1.0f);
    EXPECT_EQ(m.active(), eng::Mixer::kVoices);
    float out[1];
    // The expected sum below assumes 16 voices: 17 sounds add up to 153 steps, less the dropped
    // first one, giving 0.152. It has to change along with kVoices.
    m.mix(out, 1, 1);
    // Sum of 0.001 * (1..17) minus the first, which was dropped for the last.
    EXPECT_NEAR(out[0], 0.001f * (17 * 18 / 2 - 1), 1e-5f);
}

// No device (as on CI) leaves a silent backend; the dummy device runs the real callback on its own thread
// while sounds are added, which the sanitizer run checks for races and overruns.
TEST(SdlAudio, SilentWithoutADeviceAndPlaysWithOne) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        eng::SdlAudio silent;
        EXPECT_FALSE(silent.available());
        silent.play("pick");
        EXPECT_EQ(silent.plays(), 0);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::SdlAudio audio;
    if (!audio.available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    for (auto name : eng::synth_sound_names()) audio.play(name, 0.8f);
    audio.play("no such sound");
    // The unknown name counts as a play too, hence the 1 added to the number of listed names.
    EXPECT_EQ(audio.plays(), static_cast<int>(eng::synth_sound_names().size()) + 1);
}

}  // namespace
