/*
 * Handles the free-coin control: a click asks the game controller for a rewarded advert and passes
 * three callbacks, which drop a coin, put up the not-ready note, or put up that note with the
 * used-up text. Each frame the label is matched to the controller's count of adverts left, so no
 * count is kept here.
 */
#include "game/progress/ad.h"

#include <string>

#include "engine/log.h"
#include "engine/render/components.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/fog_assert.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

std::string day_text() {
    GameController* gc = GameController::instance;
    return std::to_string(gc ? gc->day_num : 0);
}

}  // namespace

// Null without a controller, so test the result before changing the note's text.
eng::GameObject* show_ad_not_ready(eng::Transform& control) {
    GameController* gc = GameController::instance;
    eng::Scene& sc = control.game_object().scene();
    if (!FOG_ASSERT(gc)) return nullptr;
    eng::GameObject& note = sc.instantiate(gc->ad_Pre, control.position(), &control);
    note.transform().set_local_scale({1, 1, 1});
    return &note;
}

void set_note_text(eng::GameObject& note, const std::string& text) {
    if (auto* label = note.get_in_children<eng::TextLabel>()) label->set_text(text);
}

void Ad::Click() {
    GameController* gc = GameController::instance;
    if (!FOG_ASSERT(gc)) return;  // lives in the game scene, beside its controller
    // The reward can arrive after this control is destroyed, so its callback tests this handle
    // before dropping the coin.
    eng::Ref<Ad> self(this);
    gc->offer_rewarded(
        RewardedUse::FreeCoin, "Click_Ad_Coin", day_text(),
        [self] {
            if (!self) return;  // the game scene is gone, and the board with it
            if (GameController* now = GameController::instance) now->report("Finish_Ad_Coin", day_text());
            self->Spawn_Card();
        },
        [self] { show_ad_not_ready(self->transform()); },
        [self, gc] {
            if (eng::GameObject* note = show_ad_not_ready(self->transform()))
                set_note_text(*note, gc->Get("ui_free_coin_used_up"));
        });
}

void Ad::update(float) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    // shown_ starts at -1, which equals neither 0 nor 1, so the first update with loaded tables
    // sets the label; later ones write only on a change.
    int used_up = gc->rewarded_left(RewardedUse::FreeCoin) <= 0 ? 1 : 0;
    if (used_up == shown_) return;
    // Before the tables are loaded the keys would show; the label keeps its text until they are.
    if (!gc->textStr) return;
    shown_ = used_up;
    if (auto* label = game_object().get_in_children<eng::TextLabel>())
        label->set_text(gc->Get(used_up ? "ui_free_coin_none" : "ui_free_coin"));
}

void Ad::Spawn_Card() {
    GameController* gc = GameController::instance;
    if (!gc || !gc->textStr || !gc->textStr->contains(ids::kCoin)) return;
    eng::Scene& sc = gc->scene();
    float x = sc.random().real_range(gc->min_x, gc->max_x);
    float y = sc.random().real_range(gc->min_y, gc->max_y);
    // Start and target are the same point, so the coin appears in place instead of flying in.
    gc->make_card(ids::kCoin, {x, y, 0}, {x, y, 0});
}

}  // namespace fog
