#include "game/scenes/scene_parts.h"

namespace fog {
void build_flow_parts(eng::Scene&, GameController&, const SceneValues&) {}
void build_main_scene(eng::Scene&, const SceneValues&) {}
}  // namespace fog
