/*
 * Passes the game scene's flow set-up on to the survival notices; its title-scene builder is
 * empty.
 */
#include "game/scenes/scene_parts.h"

#include "game/flow/notices.h"

namespace fog {
void build_flow_parts(eng::Scene& scene, GameController& gc, const SceneValues& values) {
    build_survival_notices(scene, gc, values);
}
void build_main_scene(eng::Scene&, const SceneValues&) {}
}  // namespace fog
