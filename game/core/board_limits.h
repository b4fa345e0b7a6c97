#pragma once
#include <cstddef>

namespace fog {

// The tallest stack a player can build. Dropping a stack that would grow past it does not join; the save
// writer never meets a taller one and the save reader splits taller stacks of older files into stacks of
// this height. Every recipe and every pack price fits well inside it.
inline constexpr std::size_t kMaxStackHeight = 50;

// Stacks of older files above this height are a hostile file, not a board anyone built.
inline constexpr std::size_t kMaxSavedStackEntries = 200;

// Cards (every card of every stack) a save may hold: far above any board the storage levels allow.
inline constexpr std::size_t kMaxBoardCards = 20000;

}  // namespace fog
