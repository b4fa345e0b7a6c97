#include "game/flow/flow_scene.h"

#include "game/core/game_controller.h"
#include "game/flow/coach.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/notices.h"
#include "game/flow/screens.h"
#include "game/ui/ui.h"

namespace fog {

namespace {

// The tip strip and the task banner share one place in the top band, clear of every control and of the
// board; the badge sits inside the book button's corner. The screen layout places and sizes all three.
void build_coach(eng::Scene& scene, GameController& gc) {
    eng::GameObject& root = scene.create("Coach");
    Coach& coach = root.add<Coach>();
    eng::GameObject& tip = ui::panel(scene, "Tip_Strip", nullptr, {0.5f, 0}, {150, 100, 0}, {600, 44},
                                     {0.08f, 0.07f, 0.06f, 0.92f});
    coach.tip_text = &ui::label(scene, "Tip_Strip_Text", &tip.transform(), {0, 0, 0}, "", 19, ui::Style::text,
                                eng::TextAlign::Center, {580, 40});
    coach.tip = &tip;
    tip.set_active(false);

    eng::GameObject& banner = ui::panel(scene, "Task_Banner", nullptr, {0.5f, 0}, {150, 100, 0}, {600, 44},
                                        {0.86f, 0.74f, 0.49f, 0.97f});
    coach.banner_text = &ui::label(scene, "Task_Banner_Text", &banner.transform(), {0, 0, 0}, "", 20,
                                   ui::Style::button_text, eng::TextAlign::Center, {580, 40});
    coach.banner = &banner;
    banner.set_active(false);

    if (gc.task_btn_anim) {
        eng::GameObject& holder = gc.task_btn_anim->game_object();
        eng::GameObject& badge = ui::panel(scene, "Task_Badge", &holder.transform(), {0.5f, 0.5f},
                                           {52, 10, 0}, {30, 30}, {0.85f, 0.2f, 0.16f, 1});
        coach.badge_text = &ui::label(scene, "Task_Badge_Text", &badge.transform(), {0, 0, 0}, "", 16,
                                      {1, 1, 1, 1}, eng::TextAlign::Center, {28, 28});
        coach.badge = &badge;
        badge.set_active(false);
    }
}

}  // namespace

void build_flow_scene(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    build_coach(scene, gc);
    // The notices before the screen controls: the pause mask and its controls lie over a notice.
    build_survival_notices(scene, gc, values);
    build_screen_controls(scene, gc, values);
    build_save_writer(scene, gc);
}

}  // namespace fog
