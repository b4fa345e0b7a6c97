/*
 * Adds the packs, shop buttons, enemies, fogs and sell area of a scene to an existing dump, each
 * with its position. Every list is written even when nothing is found, as an empty array, and a
 * value already stored under one of these keys is replaced.
 */
#include "app/dump_economy.h"

#include "game/combat/fight.h"
#include "game/combat/fog.h"
#include "game/combat/fog_placement.h"
#include "game/core/card.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace app {

void add_economy_dump(eng::Scene& scene, nlohmann::ordered_json& dump) {
    using nlohmann::ordered_json;
    ordered_json packs = ordered_json::array();
    for (fog::CardArray* p : fog::board_packs(scene)) {
        eng::Vec3 at = p->transform().position();
        // A new pack is counted by its id list and any other by card_num: a new pack with four ids
        // has 4 left, whatever card_num says.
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
    ordered_json enemies = ordered_json::array();
    for (fog::Card* e : fog::enemies_on_board(scene)) {
        eng::Vec3 at = e->transform().position();
        enemies.push_back({{"serial", e->game_object().serial()},
                           {"id", e->objectID},
                           {"x", at.x},
                           {"y", at.y},
                           {"health", static_cast<int>(e->health)},
                           {"fighting", fog::Fight::of(e->game_object()) != nullptr}});
    }
    dump["enemies"] = enemies;
    ordered_json fogs = ordered_json::array();
    // Only root objects are looked at, so a Fog on a child object is not listed. Roots that are
    // switched off or waiting for destruction are skipped too.
    for (eng::GameObject* root : scene.roots())
        if (auto* f = root->get<fog::Fog>(); f && root->active_self() && !root->destroy_pending()) {
            eng::Vec3 at = root->transform().position();
            fogs.push_back({{"x", at.x},
                            {"y", at.y},
                            {"day_num", f->day_num},
                            {"current_time", f->current_time},
                            {"load_time", f->load_time}});
        }
    dump["fogs"] = fogs;
    if (eng::GameObject* sell = fog::sell_area(scene)) {
        eng::Vec3 at = sell->transform().position();
        dump["sell_area"] = {{"x", at.x}, {"y", at.y}};
    } else {
        // An explicit null lets a reader tell "no sell area" from a dump that never reached this
        // function.
        dump["sell_area"] = nullptr;
    }
}

}  // namespace app
