#include "game/flow/export_scene_info.h"
#include "game/flow/notices.h"
#include "game/flow/screens.h"
#include "game/flow/flow_scene.h"

namespace fog {

void build_flow_scene(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    build_screen_controls(scene, gc, values);
    build_survival_notices(scene, gc, values);
    build_save_writer(scene, gc);
}

}  // namespace fog
