#pragma once
#include <string_view>
#include <vector>

namespace eng {

// The game's sounds, synthesised: mono samples in -1..1 at `rate` per second. Names the game does not use
// get a soft click. The same name always gives the same samples (noise comes from a fixed seed).
std::vector<float> synth_sound(std::string_view name, int rate);

// Names that have their own sound.
const std::vector<std::string_view>& synth_sound_names();

}  // namespace eng
