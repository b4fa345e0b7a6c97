/*
 * Defines the board's parts builder, which adds nothing to the scene.
 */
#include "game/scenes/scene_parts.h"

namespace fog {
void build_board_parts(eng::Scene&, GameController&, const SceneValues&) {}
}  // namespace fog
