/*
 * Carries the fogs and packs on the board through a save and a load. The snapshot looks at one
 * root at a time and appends a record to the matching list; the restore walks both lists, creates
 * each object anew and puts the saved state on it.
 */
#include "game/flow/board_extras.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "game/combat/fog.h"
#include "game/combat/fog_placement.h"
#include "game/core/game_controller.h"
#include "game/flow/save_file.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace fog {

void snapshot_board_extra(const eng::GameObject& root, std::vector<SavedFog>& fogs,
                          std::vector<SavedPack>& packs) {
    if (const Fog* f = root.get<Fog>()) {
        // A released fog leaves no record, and the return keeps any fog from being tested as a
        // pack.
        if (!f->released()) fogs.push_back({root.transform().position(), f->day_num, f->current_time});
        return;
    }
    const CardArray* p = root.get<CardArray>();
    if (!p || p->empty()) return;
    SavedPack pack;
    pack.position = root.transform().position();
    pack.is_new = p->is_new;
    // The two kinds need different records: a new pack keeps its exact card ids, while a shop pack
    // keeps only the shop's flag and a card count, because it is rebuilt through that shop.
    if (p->is_new) {
        pack.id_list = p->id_list;
    } else if (!p->shop_flag.empty()) {
        pack.flag = p->shop_flag;
        pack.card_num = p->card_num;
    } else {
        return;  // a pack of no shop (a developer spawn) has nothing to be rebuilt from
    }
    packs.push_back(std::move(pack));
}

void restore_board_extras(GameController& gc, const SaveFile& save) {
    eng::Scene& scene = gc.scene();
    for (const SavedFog& saved : save.fogs) {
        // Every fog uses this one template, so if it is missing the whole loop ends. The pack loop
        // skips just the one entry instead, since later shop packs do not depend on its template
        // check.
        if (!scene.has_template(gc.fog)) break;
        eng::GameObject& obj = spawn_fog(gc, saved.position, saved.day_num);
        if (Fog* f = obj.get<Fog>()) f->resume_at = saved.current_time;
    }
    for (const SavedPack& saved : save.packs) {
        if (saved.is_new) {
            if (!scene.has_template(gc.cardArray_new)) continue;
            eng::GameObject& obj = scene.instantiate(gc.cardArray_new, saved.position);
            if (CardArray* p = obj.get<CardArray>()) {
                p->id_list = saved.id_list;
                p->spawn_pos = saved.position;
                // The label is set from the restored list, so a pack saved with three ids reads 3.
                if (p->num_text) p->num_text->set_text(std::to_string(p->id_list.size()));
            }
            continue;
        }
        Buy_Btn* shop = nullptr;
        for (Buy_Btn* b : shop_buttons(scene))
            if (b->flag == saved.flag) shop = b;
        // Restore_Pack is called only when a shop matched; if it returns false, the pack is
        // skipped and loading goes on.
        if (!shop || !shop->Restore_Pack(saved.position, saved.card_num))
            eng::log::warn("a saved pack of shop \"{}\" has no shop to come from; it is left out",
                           saved.flag);
    }
}

}  // namespace fog
