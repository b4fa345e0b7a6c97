#pragma once
#include <vector>

#include "engine/scene.h"

namespace fog {

class Buy_Btn;
class CardArray;

// What scripts, dumps and tests look for on the board: every pack (not yet vanishing) and shop button in
// creation order, and the sell area. All live as root objects of the game scene.
std::vector<CardArray*> board_packs(eng::Scene& scene);
std::vector<Buy_Btn*> shop_buttons(eng::Scene& scene);
eng::GameObject* sell_area(eng::Scene& scene);

}  // namespace fog
