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

// Places a fog made on day `day_num` (it selects the group the fog releases) at `at` and registers its card;
// the day cycle, developer spawns and scripts all place fogs through this.
eng::GameObject& spawn_fog(GameController& gc, eng::Vec3 at, int day_num);

// Every enemy card (kind 3) on the board, in the order they were made. Enemies a fog released are not in the
// card registry, so this walks the scene (scripts and the state dump).
std::vector<Card*> enemies_on_board(const eng::Scene& scene);

}  // namespace fog
