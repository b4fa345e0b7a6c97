#pragma once
#include <optional>
#include <string>

#include "engine/math.h"

namespace eng {
class GameObject;
class Random;
}  // namespace eng

namespace fog {

class GameController;

// Rejection draws a spot search makes before it falls back; the board itself always has room.
inline constexpr int kSpotDraws = 10000;

// A world rectangle, y up.
struct BoardArea {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// How a maker (a recipe's card, a fight's loot, a pack) places a new card.
struct SpotRule {
    float spread = 4;           // draws land within ±spread of the origin
    bool enemy_stacks = false;  // an enemy's stack of the same id can take the card too
    bool board_wide = true;     // when the draws near the origin keep missing, draw anywhere on the board;
                                // otherwise take the board spot nearest the last draw
    // Where the player looks (card centres that show whole): on a side where it cuts into the board, each
    // draw is squeezed into it, so the card lands in sight. The draws themselves stay the same in number.
    std::optional<BoardArea> seen;
    // The new card's size: when set, the spot moves to the nearest place within `clear_reach` of the draw
    // where the card covers no card, no card still flying to its place and no pack, so it does not land
    // over them (with no such place it stays where it was drawn).
    std::optional<eng::Vec2> clear_of;
    float clear_reach = 3;
};

// The card centres of `area` where a card of `size` shows whole, `margin` further inside.
inline std::optional<BoardArea> centres_showing_whole(std::optional<BoardArea> area, eng::Vec2 size,
                                                      float margin = 0) {
    if (area) {
        area->min_x += size.x / 2 + margin;
        area->max_x -= size.x / 2 + margin;
        area->min_y += size.y / 2 + margin;
        area->max_y -= size.y / 2 + margin;
    }
    return area;
}

struct Spot {
    eng::Vec3 at;
    eng::GameObject* onto = nullptr;  // the stack of the same id the card joins, if it joins one
};

// Where a new card of `id` goes: with `join`, onto the first registered loose stack of that id with room
// (16 cards at most, not held, not fighting); otherwise a spot on the board more than 2 from `self`, drawn
// around `origin` first and around `self` after the first miss, then moved clear of what lies there when
// the rule asks (the draws are the same either way).
Spot find_free_spot(GameController& gc, eng::Random& random, const std::string& id, eng::Vec3 origin,
                    eng::Vec3 self, bool join, const SpotRule& rule);

}  // namespace fog
