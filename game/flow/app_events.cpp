/*
 * Turns app events and the Escape key into pausing, saving and resuming. Each update handles the
 * frame's events in order and Escape after them, and does nothing without a GameController;
 * pause_and_save and back rely on that check and use the instance directly. A visible pause mask
 * is what tells a paused game from a running one.
 */
#include "game/flow/app_events.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/settings_screen.h"

namespace fog {

namespace {

bool shown(const eng::Ref<eng::GameObject>& obj) {
    return obj && obj->active_in_hierarchy();
}

}  // namespace

void AppEvents::update(float) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    const eng::Input& input = scene().input();
    for (eng::AppEvent e : input.app_events()) {
        switch (e) {
            case eng::AppEvent::EnterBackground:
                // Worked out before pause_and_save, because that call can stop the day. A mask
                // that is already up gives false, so a game the player had paused stays paused on
                // return.
                paused_by_background = gc->is_day_start && !shown(gc->cavans_mask);
                pause_and_save();
                break;
            case eng::AppEvent::EnterForeground:
                if (paused_by_background && shown(gc->cavans_mask)) gc->Game_Continue();
                paused_by_background = false;
                break;
            case eng::AppEvent::FocusLost:
                if (gc->is_day_start && !shown(gc->cavans_mask)) gc->Game_Stop();
                break;
            default:
                break;
        }
    }
    if (input.key_pressed(eng::Key::Escape)) back();
}

void AppEvents::pause_and_save() {
    GameController& gc = *GameController::instance;
    if (gc.is_day_start) gc.Game_Stop();
    // The system may end a backgrounded app without another word: what is on the board is kept now.
    if (!gc.is_gameover)
        if (ExportSceneInfoToXML* writer = ExportSceneInfoToXML::instance) writer->ExportXML();
    // Preferences are flushed after a game over as well, when the board is not exported.
    if (eng::Prefs* prefs = scene().services().prefs) prefs->flush();
    eng::log::info("to the background: paused and saved");
}

// Each press undoes one layer: with the settings open over the pause mask and no other panel up,
// the first press closes the settings and the second resumes the game.
void AppEvents::back() {
    GameController& gc = *GameController::instance;
    // The settings screen lies over the pause mask: it closes first.
    if (close_settings(scene())) return;
    if (shown(gc.task_page)) {
        // A page that is active but has Show unset does not use up the press; the checks below get
        // it.
        if (auto* anim = gc.task_page->get<eng::Animator>(); anim && anim->get_bool("Show")) {
            gc.Click_Task_Hide();
            return;
        }
    }
    if (gc.describle_down && gc.describle_notice) {
        gc.Describle_Hide();
        return;
    }
    if (shown(gc.cavans_mask)) {
        gc.Game_Continue();
        return;
    }
    gc.Game_Stop();
}

}  // namespace fog
