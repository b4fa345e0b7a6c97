/*
 * Finds packs, shop buttons and the sell area by testing each root object of the scene for its
 * component, passing over those already due for destruction.
 */
#include "game/progress/progress_lookup.h"

#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/local_text.h"

namespace fog {

// Empty packs are left out even before their destruction is pending.
std::vector<CardArray*> board_packs(eng::Scene& scene) {
    std::vector<CardArray*> out;
    for (eng::GameObject* root : scene.root_objects())
        if (auto* p = root->get<CardArray>(); p && !root->destroy_pending() && !p->empty()) out.push_back(p);
    return out;
}

std::vector<Buy_Btn*> shop_buttons(eng::Scene& scene) {
    std::vector<Buy_Btn*> out;
    for (eng::GameObject* root : scene.root_objects())
        if (auto* b = root->get<Buy_Btn>(); b && !root->destroy_pending()) out.push_back(b);
    return out;
}

// The first match wins; null when there is none.
eng::GameObject* sell_area(eng::Scene& scene) {
    for (eng::GameObject* root : scene.root_objects())
        if (root->get<SellArea>() && !root->destroy_pending()) return root;
    return nullptr;
}

}  // namespace fog
