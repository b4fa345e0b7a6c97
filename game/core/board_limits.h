#pragma once
#include <cstddef>

namespace fog {

// The tallest stack: 16 cards at 0.3 apart fill the smallest board from top to bottom. A dropped stack that
// would grow past it does not join, production, packs and loot never pile onto a full stack, so the save
// writer never meets a taller one; the save reader splits taller stacks of older files into stacks of this
// height. Every recipe and every pack price fits inside it.
inline constexpr std::size_t kMaxStackHeight = 16;

// Stacks of older files above this height are a hostile file, not a board anyone built.
inline constexpr std::size_t kMaxSavedStackEntries = 200;

// Cards (every card of every stack) a save may hold: far above any board the storage levels allow.
inline constexpr std::size_t kMaxBoardCards = 20000;

}  // namespace fog
