#include "game/board/progress_bar.h"

#include <algorithm>

#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {
// Steps of 0.05 in float leave crumbs; a remainder this small is no time left.
constexpr float kDone = 1e-4f;
}  // namespace

void ProgressBar::update(float) {
    if (bar) bar->set_fill_amount(load_time > 0 ? std::clamp(current_time / load_time, 0.0f, 1.0f) : 0.0f);
}

ProgressBar::~ProgressBar() {
    // A card taken apart outlives its bar, and no on_disable comes on the way out.
    if (Card* c = card.get()) {
        c->kept_bar.shown = false;
        c->note_saved_change();
    }
}

void ProgressBar::keep() {
    Card* c = card.get();
    if (!c) return;
    c->kept_bar.current = current_time;
    c->kept_bar.max = load_time;
    c->kept_bar.card_num = card_num;
    c->note_saved_change();
}

// The bar hangs under its card's own children, which stay active, so for a card on the board its object is
// active exactly while the bar is enabled.
void ProgressBar::on_enable() {
    if (Card* c = card.get()) c->kept_bar.shown = true;
    keep();
}

void ProgressBar::on_disable() {
    stop_countdown();
    if (Card* c = card.get()) {
        c->kept_bar.shown = false;
        c->note_saved_change();
    }
}

void ProgressBar::Progress_Start(Card& cd, float time) {
    if (isload) {
        load_time = time;
        current_time = time;
    }
    keep();
    isload = true;
    stop_countdown();
    // A countdown with no time left completes inside start_routine, and its completion may already have
    // started the next one: keep the id only of a countdown that is still waiting.
    eng::RoutineId id = scene().start_routine(cd, countdown(eng::Ref<Card>(&cd)));
    if (scene().routine_running(id)) routine_ = id;
}

void ProgressBar::Progress_Stop() {
    isload = false;
    stop_countdown();
}

bool ProgressBar::running() const {
    return routine_ != 0 && scene().routine_running(routine_);
}

void ProgressBar::stop_countdown() {
    if (routine_ != 0) scene().stop_routine(routine_);
    routine_ = 0;
}

eng::Routine ProgressBar::countdown(eng::Ref<Card> cd) {
    eng::Ref<ProgressBar> self(this);
    // A restart from inside the completion it follows waits one step, so a stack that keeps matching a
    // zero-second recipe produces once per step instead of recursing.
    if (current_time <= kDone && completing_) co_await eng::tick(kStep);
    while (self && current_time > kDone) {
        co_await eng::tick(kStep);
        if (!self || !cd) co_return;
        GameController* gc = GameController::instance;
        if (isload && gc && gc->is_day_start) {
            current_time -= static_cast<float>(gc->time_scale * kStep);
            keep();
        }
    }
    if (!self || !cd) co_return;
    routine_ = 0;
    completing_ = true;
    cd->Get_Card(*cd);
    if (!self) co_return;
    completing_ = false;
    card_num = 0;
    keep();
}

}  // namespace fog
