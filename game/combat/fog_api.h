#pragma once
#include "engine/math.h"

namespace eng {
class GameObject;
}

namespace fog {

class GameController;

// Sets the day number a fog was made with (it selects the group the fog releases). `fog` is an object made
// from the controller's fog template; implemented with the fog behaviour in combat/fog.cpp.
void set_fog_day(eng::GameObject& fog, int day_num);

// Places a fog with that day number at `at` and registers its card, as the day cycle does (developer
// spawns and scripts).
eng::GameObject& spawn_fog(GameController& gc, eng::Vec3 at, int day_num);

}  // namespace fog
