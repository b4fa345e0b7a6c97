#pragma once
#include <vector>

#include "engine/math.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace fog {

class Card;
class GameController;

// Sets the day number a fog was made with (it selects the group the fog releases). `fog` is an object made
// from the controller's fog template; implemented with the fog behaviour in combat/fog.cpp.
void set_fog_day(eng::GameObject& fog, int day_num);

// Places a fog with that day number at `at` and registers its card, as the day cycle does (developer
// spawns and scripts).
eng::GameObject& spawn_fog(GameController& gc, eng::Vec3 at, int day_num);

// Every enemy card (kind 3) on the board, in the order they were made. Enemies a fog released are not in the
// card registry, so this walks the scene (scripts and the state dump).
std::vector<Card*> enemies_on_board(const eng::Scene& scene);

}  // namespace fog
