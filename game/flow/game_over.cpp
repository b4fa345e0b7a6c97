#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/blood_moon.h"
#include "game/flow/day_steps.h"
#include "game/flow/export_scene_info.h"
#include "game/progress/ad.h"

namespace fog {

namespace {

// The save file and the last good copy its writer keeps beside it.
constexpr const char* kSaveFiles[] = {"my.xml", "my.xml.bak"};

// The prompt answered after the day ran out hands the day's end on only when nothing of it waits: a death
// as the day ran out comes before the meal, and the day-end notice then leads on to the feed, the sell-down
// and the next day by itself.
bool day_end_waits(const GameController& gc) {
    return day_steps::notice_waiting(gc) || (gc.text_card_beyond && gc.text_card_beyond->active_self());
}

}  // namespace

void GameController::Ad_To_Reborn() {
    eng::Ref<GameController> self(this);
    offer_rewarded(
        RewardedUse::Revival, "Click_Ad_To_ReBorn", std::to_string(day_num),
        [self] {
            if (self) self->Ad_To_Reborn_Reward();
        },
        [this] {
            if (notice_one_die) day_steps::place_ad_note(*this, *notice_one_die);
        },
        [this] {
            if (!notice_one_die) return;
            set_note_text(day_steps::place_ad_note(*this, *notice_one_die), Get("ui_revive_used_up"));
        });
}

void GameController::Ad_To_Reborn_Reward() {
    // A reward that lands after the prompt was answered another way revives nobody twice.
    if (!day_steps::notice_open(notice_one_die.get())) return;
    report("Finish_Ad_To_ReBorn", std::to_string(day_num));
    bool revived = false;
    for (size_t i = 0; i < die_ids.size() && i < die_poss.size(); ++i) {
        const std::string& id = die_ids[i];
        if (!textStr || !textStr->contains(id)) continue;
        make_card(id, die_poss[i], die_poss[i]);
        revived = true;
    }
    if (revived) {
        close_notice(*notice_one_die);
        if (day_steps::notice_open(notice_die.get())) close_notice(*notice_die);
        Resume_Day();
    }
    die_ids.clear();
    die_poss.clear();
    if (Day_Run_Out() && !day_end_waits(*this)) Check_Gameover();
}

void GameController::No_Reborn() {
    die_ids.clear();
    die_poss.clear();
    if (notice_one_die) close_notice(*notice_one_die);
    Resume_Day();
    if (Day_Run_Out() && !day_end_waits(*this))
        Check_Gameover();
    else if (human_card_list.empty())
        Show_GameOver();
}

void GameController::Check_Gameover() {
    if (human_card_list.empty()) {
        Show_GameOver();
        return;
    }
    if (had_card_value > all_card_value) {
        if (notice_card_beyond) open_notice(*notice_card_beyond);
        return;
    }
    Open_Next_Day_Notice(false);
}

void GameController::Show_GameOver() {
    is_gameover = true;
    is_day_start = false;
    int tasks_done = 0;
    for (const auto& [key, state] : task_prefs) tasks_done += state >= 2;
    if (game_over_summary)
        game_over_summary->set_text(Get(
            "ui_game_over_summary", {std::to_string(std::max(0, day_num - 1)), std::to_string(villagers_most),
                                     std::to_string(cards_made), std::to_string(tasks_done)}));
    if (notice_die) open_notice(*notice_die);
    report("game_over_day", std::to_string(day_num));
    report("game_over_card", std::to_string(all_card_list.size()));

    if (eng::Prefs* prefs = scene().services().prefs) {
        for (const auto& [key, state] : task_prefs)
            if (prefs->has(key)) prefs->remove(key);
        adverts_today.forget(prefs);
        prefs->flush();
    }
    // A lost board must not be offered again: the title screen checks for this file. A save still being
    // written would bring it back, so that one lands first.
    if (ExportSceneInfoToXML::instance) ExportSceneInfoToXML::instance->Wait_Saves();
    if (const eng::Assets* assets = scene().services().assets) {
        for (const char* name : kSaveFiles) {
            std::filesystem::path file = std::filesystem::path(assets->data_dir()) / name;
            std::error_code ec;
            if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec))
                eng::log::warn("could not delete {}: {}", file.string(), ec.message());
        }
    }
}

void GameController::Click_BloodMoon() {
    if (day_text) day_text->set_text(std::to_string(day_num));
    for (int n : blood_moon_fogs(day_num)) day_steps::place_fog(*this, n);
    if (notice_blood_moon) close_notice(*notice_blood_moon);
    day_steps::restore_humans(*this);

    // Paused bars resume; running ones keep their countdown, so no run of a timer completes twice. A bar
    // with no time left completes at once and may register new cards: walk a copy.
    std::vector<eng::Ref<Card>> registered = all_card_list;
    for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
        Card* cd = it->get();
        if (!cd || !cd->bar_shown()) continue;
        auto* bar = cd->progress_bar->get<ProgressBar>();
        if (bar && !bar->isload) bar->Progress_Start(*cd, 0);
    }

    if (day_routine != 0) scene().stop_routine(day_routine);
    day_routine = scene().start_routine(*this, Day_Load());
}

}  // namespace fog
