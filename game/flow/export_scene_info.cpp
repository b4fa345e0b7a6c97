#include "game/flow/export_scene_info.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/publisher.h"
#include "game/flow/board_extras.h"
#include "game/flow/save_file.h"
#include "game/flow/save_worker.h"
#include "game/ui/ui.h"

namespace fog {

ExportSceneInfoToXML* ExportSceneInfoToXML::instance = nullptr;

namespace {

// Float text as the save writes it, into a kept string.
void assign_float(std::string& out, float v) {
    char buf[32];
    auto [end, ec] = eng::general_chars(buf, buf + sizeof buf, v, 7);
    if (ec == std::errc())
        out.assign(buf, end);
    else
        out.assign("0");
}

// A behaviour of the object, looked for among its few behaviours rather than all its components.
template <class T>
const T* behaviour_of(const eng::GameObject& obj) {
    for (const eng::Behaviour* b : obj.behaviours())
        if (auto* t = dynamic_cast<const T*>(b)) return t;
    return nullptr;
}

void append_int(std::string& out, int v) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

}  // namespace

std::string ExportSceneInfoToXML::save_path(const eng::Scene& scene) {
    const eng::Assets* assets = scene.services().assets;
    return (assets ? assets->data_dir() : std::string(".")) + "/my.xml";
}

void ExportSceneInfoToXML::awake() {
    instance = this;
    if (publisher) publisher->start_sdk();
    scene().start_routine(*this, Save());
}

eng::Routine ExportSceneInfoToXML::Save() {
    while (true) {
        GameController* gc = GameController::instance;
        // The first frame a day runs saves at once (a restored board, the first card out of the starter
        // pack, a resume), then every 3 s. Nothing saves once the game has ended: the lost board's file was
        // deleted and stays deleted.
        if (gc && gc->is_day_start && !gc->is_gameover) {
            Save_Later();
            co_await eng::wait(3.0);
        } else {
            co_await eng::wait(0);
        }
    }
}

void ExportSceneInfoToXML::show_notice(const std::string& text) {
    if (!notice) return;
    notice->set_active(true);
    if (notice_text) notice_text->set_text(text);
    notice_hide_.kill();
    eng::Ref<eng::GameObject> shown = notice;
    // A tween of nothing but time: the notice stays for its seconds of frame time whatever the game does.
    notice_hide_ =
        scene().tweens().scale(*notice, notice->transform().local_scale(), 6.0f).on_complete([shown] {
            if (shown) shown->set_active(false);
        });
}

ExportSceneInfoToXML::ExportSceneInfoToXML() = default;

ExportSceneInfoToXML::~ExportSceneInfoToXML() {
    if (instance == this) instance = nullptr;
    worker_.reset();  // the last save lands before the scene is gone
}

SaveFile ExportSceneInfoToXML::snapshot(eng::Scene& scene, const GameController& gc) {
    SaveFile save;
    snapshot_into(scene, gc, save);
    return save;
}

void ExportSceneInfoToXML::snapshot_into(eng::Scene& scene, const GameController& gc, SaveFile& save) {
    save.current_time = gc.current_load_value;
    save.day_num = gc.day_num;
    size_t n = 0;
    for (eng::GameObject* root : scene.root_objects()) {
        // Only cards of the card template are saved; packs and fog areas are objects of their own.
        if (root->name != gc.card || !root->active_self() || root->destroy_pending()) continue;
        const Card* c = behaviour_of<Card>(*root);
        if (!c) continue;
        // Entries are overwritten in place, so their strings keep the room the last save gave them.
        if (n == save.cards.size()) save.cards.emplace_back();
        SavedCard& sc = save.cards[n++];
        sc.position = root->transform().position();
        const ProgressBar* bar = c->bar_shown() ? behaviour_of<ProgressBar>(*c->progress_bar) : nullptr;
        if (bar) {
            sc.bar_list.resize(3);
            assign_float(sc.bar_list[0], bar->current_time);
            assign_float(sc.bar_list[1], bar->load_time);
            sc.bar_list[2].clear();
            append_int(sc.bar_list[2], bar->card_num);
        } else {
            sc.bar_list.clear();
        }
        sc.id_list.resize(c->cards_id.size());
        for (size_t i = 0; i < c->cards_id.size(); ++i) {
            const Card* at = i < c->cards.size() ? c->cards[i].get() : nullptr;
            std::string& entry = sc.id_list[i];
            entry.assign(c->cards_id[i]);
            if (at) {
                entry += ',';
                append_int(entry, at->trans_count);
                entry += ',';
                append_int(entry, at->health);
                entry += ',';
                append_int(entry, at->food_value);
            }
        }
        sc.health = c->health;
        sc.trans_count = c->trans_count;
        sc.price = c->price;
        sc.food_count = c->food_value;
    }
    save.cards.resize(n);
    snapshot_board_extras(scene, save);
}

void ExportSceneInfoToXML::ExportXML() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    Wait_Saves();  // saves never overlap: the worker and this write share the temporary file
    snapshot_into(scene(), *gc, next_);
    // With no card on the board the last save stays as it was.
    if (next_.cards.empty()) return;
    std::string why;
    if (replace_file_durably(save_path(scene()), write_save_text(next_), &why)) {
        ++own_writes_;
    } else {
        eng::log::warn("save failed: {}", why);
    }
}

void ExportSceneInfoToXML::Save_Later() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    snapshot_into(scene(), *gc, next_);
    if (next_.cards.empty()) return;
    if (!worker_) worker_ = std::make_unique<SaveWorker>(save_path(scene()));
    worker_->submit(next_);
}

void ExportSceneInfoToXML::Wait_Saves() {
    if (worker_) worker_->wait_idle();
}

int ExportSceneInfoToXML::writes() const {
    return own_writes_ + (worker_ ? worker_->writes() : 0);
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

void build_save_writer(eng::Scene& scene, GameController& gc) {
    auto& writer = scene.create("ExportSceneInfoToXML").add<ExportSceneInfoToXML>();
    writer.publisher = gc.publisher;
    // Tells the player when a damaged save was replaced by the one before it, or could not be read at all.
    eng::GameObject& panel = ui::panel(scene, "Save_Notice", nullptr, {0.5f, 1.0f}, {0, -250, 0}, {640, 64});
    writer.notice = &panel;
    writer.notice_text = &ui::label(scene, "Save_Notice_Text", &panel.transform(), {0, 0, 0}, "", 20,
                                    ui::Style::text, eng::TextAlign::Center, {620, 56});
    panel.set_active(false);
}

}  // namespace fog
