#include "game/flow/coach.h"

#include "engine/scene.h"
#include "game/board/indicator.h"
#include "game/core/game_controller.h"
#include "game/flow/blood_moon.h"
#include "game/flow/day_steps.h"

namespace fog {

Coach* Coach::instance = nullptr;

namespace {

int state_of(const GameController& gc, const std::string& key) {
    auto it = gc.task_prefs.find(key);
    return it == gc.task_prefs.end() ? 0 : it->second;
}

}  // namespace

Coach::~Coach() {
    if (instance == this) instance = nullptr;
}

void Coach::awake() {
    instance = this;
}

std::string Coach::pick_tip(const GameController& gc) const {
    // The first night comes whatever the player is doing, so its tip goes first.
    if (day_steps::notice_open(gc.notice_day_end.get()) && gc.day_num == 2) return "tips_desc_7";
    if (!gc.is_day_start) return "";  // paused, a book or a prompt is up: nothing to do on the board
    // The blood moon outweighs any lesson left: the player has a week to raise fighters.
    if (std::string warning = blood_moon_tip(gc); !warning.empty()) return warning;
    if (state_of(gc, "task_2") < 2) return "";  // the board's own pointers teach the first berry
    if (state_of(gc, "task_3") < 2) return "tips_desc_4";
    if (state_of(gc, "task_4") < 2) return "tips_desc_5";
    if (state_of(gc, "task_5") < 2) return "tips_desc_6";
    return "";
}

void Coach::watch_tasks(const GameController& gc) {
    if (!seeded_) {
        // States the board loaded with are old news: only a task finished from now on gets a banner.
        if (gc.task_prefs.empty()) return;
        seen_ = gc.task_prefs;
        seeded_ = true;
    }
    rewards_waiting = 0;
    for (const auto& [key, state] : gc.task_prefs) {
        if (state == 2) ++rewards_waiting;
        int& before = seen_[key];
        if (state == 2 && before < 2) {
            banner_task = key;
            banner_left_ = kBannerSeconds;
            if (banner_text) banner_text->set_text(gc.Get("ui_task_done", {gc.Get(key + "_name")}));
            if (banner) banner->set_active(true);
        }
        before = state;
    }
}

void Coach::update(float dt) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    watch_tasks(*gc);

    if (banner_left_ > 0) {
        banner_left_ -= dt;
        if (banner_left_ <= 0) {
            banner_task.clear();
            if (banner) banner->set_active(false);
        }
    }
    if (badge) {
        // The open book covers the button and marks each waiting reward on its own rows.
        const bool book_open = gc->task_page && gc->task_page->active_in_hierarchy();
        badge->set_active(rewards_waiting > 0 && !book_open && badge->transform().parent() &&
                          badge->transform().parent()->game_object().active_in_hierarchy());
        if (badge_text) badge_text->set_text(std::to_string(rewards_waiting));
    }

    std::string key = pick_tip(*gc);
    // The banner has the strip's place while it shows.
    if (banner_left_ > 0) key.clear();
    // A warning's words change with the day it is shown on.
    if (key != tip_key || gc->day_num != tip_day_) {
        tip_key = key;
        tip_day_ = gc->day_num;
        if (tip_text && !key.empty())
            tip_text->set_text(key == blood_moon_tip(*gc) ? gc->Get(key, blood_moon_tip_args(*gc))
                                                          : gc->Get(key));
    }
    if (tip) tip->set_active(!tip_key.empty());
    if (!tip_key.empty()) retire_pointers();
}

// The strip's tip is the newest step of the first loop; the board's pointers teach steps before it (open
// the pack, the villager on the bush), so they go rather than show beside it and cover cards.
void Coach::retire_pointers() {
    for (Indicator* pointer : Indicator::live()) {
        eng::GameObject& obj = pointer->game_object();
        if (&obj.scene() != &scene() || obj.destroy_pending()) continue;
        scene().destroy(obj);
    }
}

}  // namespace fog
