/*
 * Defines build_combat_parts with an empty body, so calling it adds nothing.
 */
#include "game/scenes/scene_parts.h"

namespace fog {
void build_combat_parts(eng::Scene&, GameController&, const SceneValues&) {}
}  // namespace fog
