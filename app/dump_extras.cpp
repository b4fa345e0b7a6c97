/*
 * Writes the packs, shop buttons and sell area of a scene into a dump under the same keys as
 * add_economy_dump, so whichever of the two runs last on one dump decides those values.
 */
#include "app/dump_extras.h"

#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace app {

void add_dump_extras(eng::Scene& scene, nlohmann::ordered_json& dump) {
    using nlohmann::ordered_json;
    ordered_json packs = ordered_json::array();
    for (fog::CardArray* p : fog::board_packs(scene)) {
        eng::Vec3 at = p->transform().position();
        // card_num is used only once the pack is no longer new; until then the id list gives the
        // count.
        int left = p->is_new ? static_cast<int>(p->id_list.size()) : p->card_num;
        packs.push_back({{"x", at.x}, {"y", at.y}, {"left", left}, {"is_new", p->is_new}});
    }
    dump["packs"] = packs;
    ordered_json shops = ordered_json::array();
    for (fog::Buy_Btn* b : fog::shop_buttons(scene)) {
        eng::Vec3 at = b->transform().position();
        shops.push_back({{"flag", b->flag}, {"cost_value", b->cost_value}, {"x", at.x}, {"y", at.y}});
    }
    dump["shops"] = shops;
    // The key is written either way, with null for no sell area.
    if (eng::GameObject* sell = fog::sell_area(scene)) {
        eng::Vec3 at = sell->transform().position();
        dump["sell_area"] = {{"x", at.x}, {"y", at.y}};
    } else {
        dump["sell_area"] = nullptr;
    }
}

}  // namespace app
