#include <chrono>
#include <filesystem>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/board/progress_bar.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/flow/board_extras.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/save_file.h"
#include "game/progress/task_lists.h"

namespace fog {

namespace {

// A file that cannot be read is kept for a bug report under a time-stamped name, never read again.
void move_aside(const std::string& path, const std::string& why) {
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string aside = path + ".broken-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    eng::log::warn("save file {} cannot be read ({}); moved to {}", path, why, aside);
}

// The board to restore, and what the player must be told about it. A damaged save falls back to the one
// before it, which is written back as the save at once: leaving before the next save must not lose it.
std::optional<SaveFile> read_board(const std::string& path, const Table* names, std::string* notice) {
    std::error_code ec;
    const std::string bak = path + ".bak";
    bool have_main = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    bool have_bak = std::filesystem::exists(std::filesystem::symlink_status(bak, ec));
    if (!have_main && !have_bak) return std::nullopt;
    std::string why;
    if (have_main) {
        if (auto save = read_save_file(path, names, &why)) return save;
        move_aside(path, why);
    }
    if (have_bak) {
        if (auto save = read_save_file(bak, names, &why)) {
            eng::log::info("restoring the previous save {}", bak);
            std::string write_why;
            if (!replace_file_durably(path, write_save_text(*save), &write_why))
                eng::log::warn("the restored save could not be written back: {}", write_why);
            *notice = "The last save was damaged; the one before it was restored.";
            return save;
        }
        move_aside(bak, why);
    }
    *notice = "The save was damaged and could not be restored; a new game began.";
    return std::nullopt;
}

// An enemy a fog released walks the board unregistered, and comes back so: with its wounds, never as a
// card of the player's.
bool restore_enemy(Card& c, const SavedCard& saved) {
    const std::string& first = saved.id_list.front();
    const std::string id = first.substr(0, first.find(','));
    if (id.empty() || id[0] != '3') return false;
    c.spawn_pos = saved.position;
    c.Init(id, "0");
    c.health = saved.health;
    if (c.right_text) c.right_text->set_text(std::to_string(c.health));
    return true;
}

}  // namespace

void GameController::LoadData() {
    eng::Scene& sc = scene();
    const std::string path = ExportSceneInfoToXML::save_path(sc);
    std::string notice;
    std::optional<SaveFile> save = read_board(path, textStr ? &*textStr : nullptr, &notice);
    if (save && !save->skipped.empty())
        eng::log::warn("save file {}: skipped {} element(s) this version does not know, the first \"{}\"",
                       path, save->skipped.size(), save->skipped.front());
    if (!notice.empty() && ExportSceneInfoToXML::instance)
        ExportSceneInfoToXML::instance->show_notice(notice);

    if (save) {
        restoring_board = true;
        // The board's card list is made once at its size: grown by doubling, a board of thousands would
        // move every handle in it at each step.
        size_t board_cards = 0;
        for (const SavedCard& saved : save->cards) board_cards += saved.id_list.size();
        all_card_list.reserve(all_card_list.size() + board_cards);
        for (const SavedCard& saved : save->cards) {
            eng::GameObject& obj = sc.instantiate(card, saved.position);
            Card* c = obj.get<Card>();
            if (!c) continue;
            const std::string& first = saved.id_list.front();
            if (restore_enemy(*c, saved)) continue;
            c->Load_Init(saved.position, first.substr(0, first.find(',')), saved.id_list, saved.trans_count,
                         saved.health, saved.food_count, saved.price);
            eng::GameObject* bar_obj =
                saved.bar_list.empty() ? nullptr : c->decoration(Card::Decoration::ProgressBar);
            if (bar_obj)
                if (ProgressBar* bar = bar_obj->get<ProgressBar>()) {
                    bar_obj->set_active(true);
                    bool ok = true;
                    bar->isload = false;
                    bar->current_time = format_free_float(saved.bar_list[0], &ok);
                    bar->load_time = format_free_float(saved.bar_list[1], &ok);
                    bar->card_num = std::atoi(saved.bar_list[2].c_str());
                    bar->keep();
                }
        }
        restoring_board = false;
        if (!all_card_list.empty()) Update_text();
    }

    if (save) restore_board_extras(*this, *save);
    build_task_lists(*this);

    if (!all_card_list.empty()) {
        current_load_value = save->current_time;
        day_num = save->day_num;
        adverts_today.load(sc.services().prefs);
        Click_Day_Load(false);
    } else {
        adverts_today.forget(sc.services().prefs);
        sc.instantiate(cardArray_new, {0, 0, 0});
        day_num = 1;
        if (day_text) day_text->set_text("1");
    }

    for (auto it = all_card_list.rbegin(); it != all_card_list.rend(); ++it) {
        Card* c = it->get();
        if (!c || !c->bar_shown()) continue;
        if (ProgressBar* bar = c->progress_bar->get<ProgressBar>()) bar->Progress_Start(*c, 0);
    }
}

}  // namespace fog
