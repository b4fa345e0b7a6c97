#pragma once
#include "engine/scene.h"

namespace fog {

struct SceneValues;

// Card size in world units; a stacked card sits 0.3 lower, so the top strip of every card stays visible.
inline constexpr float kCardWidth = 1.1f;
inline constexpr float kCardHeight = 1.45f;
// The timer bar over a card's top edge: its middle above the card's centre, and its height.
inline constexpr float kTimerBarY = kCardHeight / 2 + 0.14f;
inline constexpr float kTimerBarHeight = 0.12f;

// Builds one card object: the Card behaviour on a rounded body with a sensor area, a body and a sound
// source, and exactly two children of its own: "Visual" (the picture, name, right and left labels and their
// marks on the object itself; the frame, hit flash and fight marker once needed) and "Overlay" (the shadow
// and timer bar once needed). The Card makes those decorations the first time it shows them
// (Card::decoration). Used by the "Card"
// template and by templates that carry a card part (the fog).
eng::GameObject& build_card_object(eng::Scene& scene, const SceneValues& values, const std::string& name);

// Registers the template "Card".
void add_card_template(eng::Scene& scene, const SceneValues& values);

}  // namespace fog
