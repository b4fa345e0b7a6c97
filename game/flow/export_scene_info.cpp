#include "game/flow/export_scene_info.h"


#include "engine/assets.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/services.h"
#include "game/flow/save_file.h"

namespace fog {

ExportSceneInfoToXML* ExportSceneInfoToXML::instance = nullptr;

namespace {

std::string float_field(float v) { return eng::general_text(v, 7); }

}  // namespace

std::string ExportSceneInfoToXML::save_path(const eng::Scene& scene) {
    const eng::Assets* assets = scene.services().assets;
    return (assets ? assets->data_dir() : std::string(".")) + "/my.xml";
}

void ExportSceneInfoToXML::awake() {
    instance = this;
    start_sdk();
    scene().start_routine(*this, Save());
}

eng::Routine ExportSceneInfoToXML::Save() {
    while (true) {
        GameController* gc = GameController::instance;
        // Nothing saves once the game has ended: the lost board's file was deleted and stays deleted.
        if (gc && gc->is_day_start && gc->is_game_start && !gc->is_gameover) ExportXML();
        co_await eng::wait(3.0);
    }
}

SaveFile ExportSceneInfoToXML::snapshot(eng::Scene& scene, const GameController& gc) {
    SaveFile save;
    save.current_time = gc.current_load_value;
    save.day_num = gc.day_num;
    for (eng::GameObject* root : scene.roots()) {
        // Only cards of the card template are saved; packs and fog areas are objects of their own.
        if (root->name != gc.card || !root->active_self() || root->destroy_pending()) continue;
        const Card* c = root->get<Card>();
        if (!c) continue;
        SavedCard sc;
        sc.position = root->transform().position();
        if (c->bar_shown())
            if (const ProgressBar* bar = c->progress_bar->get<ProgressBar>())
                sc.bar_list = {float_field(bar->current_time), float_field(bar->load_time), std::to_string(bar->card_num)};
        for (size_t i = 0; i < c->cards_id.size(); ++i) {
            const Card* at = i < c->cards.size() ? c->cards[i].get() : nullptr;
            std::string entry = c->cards_id[i];
            if (at)
                entry += "," + std::to_string(at->trans_count) + "," + std::to_string(at->health) + "," +
                         std::to_string(at->food_value);
            sc.id_list.push_back(std::move(entry));
        }
        sc.health = c->health;
        sc.trans_count = c->trans_count;
        sc.price = c->price;
        sc.food_count = c->food_value;
        save.cards.push_back(std::move(sc));
    }
    return save;
}

void ExportSceneInfoToXML::ExportXML() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    SaveFile save = snapshot(scene(), *gc);
    // With no card on the board the last save stays as it was.
    if (save.cards.empty()) return;
    std::string why;
    if (replace_file_durably(save_path(scene()), write_save_text(save), &why)) {
        ++writes;
    } else {
        eng::log::warn("save failed: {}", why);
    }
}

void ExportSceneInfoToXML::Save_Formula_Info() {
    GameController* gc = GameController::instance;
    eng::Prefs* prefs = scene().services().prefs;
    if (!gc || !prefs) return;
    for (const auto& [id, state] : gc->formula_prefs) {
        if (prefs->has(id)) {
            prefs->remove(id);
            prefs->set_int(id, state);
        } else {
            prefs->set_int(id, 0);
        }
    }
}

void build_save_writer(eng::Scene& scene, GameController&) {
    scene.create("ExportSceneInfoToXML").add<ExportSceneInfoToXML>();
}

}  // namespace fog
