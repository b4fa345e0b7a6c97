#pragma once
#include <string>

namespace eng {
class GameObject;
}

namespace fog {

class GameController;

// Small steps shared by the day cycle and the game-over flow.
namespace day_steps {

// A notice counts as open while its object is active and its "Show" flag is set; a closed notice stays
// active while it animates away, so the flag is what tells.
bool notice_open(const eng::GameObject* notice);

// Whether one of the survival notices is open, waiting for the player's answer.
bool notice_waiting(const GameController& gc);

// One fog from the fog template at a random spot on the board, releasing the group of fog_day.
void place_fog(GameController& gc, int fog_day);

// Every eating human gets its full health and its whole daily need back, read from its id.
void restore_humans(GameController& gc);

// The advert-not-ready note, made as a child of `parent` at the given local position, with scale 1.
eng::GameObject& place_ad_note(GameController& gc, eng::GameObject& parent, float local_x = 0,
                               float local_y = 0);

}  // namespace day_steps
}  // namespace fog
