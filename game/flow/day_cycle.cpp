#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/day_steps.h"

namespace fog {

namespace {

constexpr double kDayStep = 0.05;  // seconds of frame time between two steps of the day bar
const eng::Color kRed{1, 0, 0, 1};

bool fog_day(int day) {
    return day % 4 == 0 ? day >= 8 : day >= 34;
}

}  // namespace

bool GameController::Day_Run_Out() const {
    // Before the first day the bar is empty; while a day runs its routine is alive, even in the one step
    // after a new start when the bar still shows the last day full.
    return Load_bar && Load_bar->fill_amount() == 1.0f && !scene().routine_running(day_routine);
}

void GameController::Resume_Day() {
    // A notice waiting for an answer holds the day: closing the book or the pause mask over it must not
    // start the world under it. So does the open book: a notice answered over it leaves the day to the
    // book's closing.
    if (is_gameover || Day_Run_Out() || day_steps::notice_waiting(*this)) return;
    if (task_page && task_page->active_self()) return;
    is_day_start = true;
}

void GameController::Click_Day_Load(bool spawn_fog) {
    if (day_text) day_text->set_text(std::to_string(day_num));
    if (spawn_fog && fog_day(day_num)) day_steps::place_fog(*this, day_num);

    if (day_num == 24) {
        int state = 0;
        if (auto it = task_prefs.find("task_26"); it != task_prefs.end()) state = it->second;
        if (state <= 1) {
            if (eng::Prefs* prefs = scene().services().prefs) {
                prefs->remove("task_26");
                prefs->set_int("task_26", 2);
            }
            task_prefs["task_26"] = 2;
        }
    }
    if (day_num == 20) Task_upgrade(25);

    if (notice_feed_end) close_notice(*notice_feed_end);
    // A restored board resumes its day: humans keep the wounds and the hunger they were saved with.
    if (spawn_fog) day_steps::restore_humans(*this);

    // One routine drives the bar: a second one would run the day at double speed.
    if (day_routine != 0) scene().stop_routine(day_routine);
    day_routine = scene().start_routine(*this, Day_Load());
}

eng::Routine GameController::Day_Load() {
    report("Day_Start", std::to_string(day_num));
    is_day_start = true;
    // A thousand float steps of 0.05 or 0.1 can fall a hair short of a whole day; anything under half the
    // smallest step is that hair, not time left.
    constexpr float kCrumb = static_cast<float>(kDayStep / 2);
    while (current_load_value < max_load_value - kCrumb) {
        co_await eng::tick(kDayStep);
        if (is_day_start) current_load_value += static_cast<float>(time_scale * kDayStep);
        if (Load_bar)
            Load_bar->set_fill_amount(max_load_value > 0 ? std::min(1.0f, current_load_value / max_load_value)
                                                         : 1.0f);
    }
    // The bar stays full until the next day's first step: that is how the day-end steps know where they are.
    // The last step may have left it a hair short, and a bar at 0.999998 would hold the sell prompt for ever.
    if (Load_bar) Load_bar->set_fill_amount(1.0f);
    current_load_value = 0;
    day_num += 1;
    if (notice_day_end) open_notice(*notice_day_end);
    is_day_start = false;
    day_routine = 0;
}

void GameController::Human_Eat(int human_num) {
    if (notice_day_end) close_notice(*notice_day_end);
    if (human_num >= 0 && human_num < static_cast<int>(human_card_list.size())) {
        Card* h = human_card_list[static_cast<size_t>(human_num)].get();
        if (!h || h->food_value <= 0) {
            Human_Eat(human_num + 1);
            return;
        }
        h->Eat_Food(human_num);
        return;
    }
    if (had_card_value > all_card_value) {
        if (notice_card_beyond) open_notice(*notice_card_beyond);
    } else {
        Open_Next_Day_Notice(true);
    }
}

void GameController::Human_Hugry_Die() {
    size_t i = 0;
    while (i < human_card_list.size()) {
        Card* h = human_card_list[i].get();
        if (!h || h->food_value <= 0) {
            ++i;
            continue;
        }
        std::string id = h->objectID;
        if (audio) audio->play("die");
        h->Destroy_Card(h->transform(), true, true);
        report("human_hungry_die", id + std::to_string(day_num));
        report("human_hungry_die_basic_count", std::to_string(baisc_card_list.size()));
        // The removal took it out of the list, so the same position now holds the next human.
        if (i < human_card_list.size() && human_card_list[i].get() == h) ++i;
    }
}

void GameController::To_Sell_Card() {
    if (notice_card_beyond) close_notice(*notice_card_beyond);
    if (text_card_beyond) text_card_beyond->set_active(true);
    if (text_card_beyond && !Anything_To_Sell()) Release_Sell_Prompt();
}

void GameController::Ad_Skip_Sell() {
    eng::Ref<GameController> self(this);
    offer_rewarded(
        "Click_Ad_Skip_Sell", std::to_string(day_num),
        [self] {
            if (self) self->Ad_Skip_Sell_Reward();
        },
        [this] {
            // The sell prompt is still hidden while the over-capacity notice asks, so the note goes on the
            // notice, at the control that was pressed.
            if (!notice_card_beyond || notice_card_beyond->transform().child_count() == 0) return;
            eng::GameObject& body = notice_card_beyond->transform().child(0)->game_object();
            eng::Vec3 at{};
            for (eng::Transform* ch : body.transform().children())
                if (ch->game_object().name == "Ad_Skip_Sell") at = ch->local_position();
            day_steps::place_ad_note(*this, body, at.x, at.y);
        });
}

void GameController::Ad_Skip_Sell_Reward() {
    // A reward that lands after the notice was answered another way changes nothing.
    if (!day_steps::notice_open(notice_card_beyond.get())) return;
    close_notice(*notice_card_beyond);
    Open_Next_Day_Notice(true);
    report("Finish_Ad_Skip_Sell", std::to_string(day_num));
}

void GameController::Open_Next_Day_Notice(bool red_label) {
    if (text_card_beyond) text_card_beyond->set_active(false);
    if (day_num >= 31 && day_num <= 33) {
        if (notice_blood_moon) open_notice(*notice_blood_moon);
        if (red_label && day_text) day_text->color = kRed;
        return;
    }
    if (notice_feed_end) open_notice(*notice_feed_end);
    if (blood_time_text) {
        if (31 - day_num >= 0)
            blood_time_text->set_text(std::to_string(31 - day_num));
        else
            blood_time_text->game_object().set_active(false);
    }
}

}  // namespace fog
