/*
 * Hands the countdown to the scene, keeping no timer here.
 */
#include "game/board/destroy_by_time.h"

#include "engine/scene.h"

namespace fog {

void DestroyByTime::start() {
    // Set lifetime before start, which reads it once.
    scene().destroy(game_object(), lifetime);
}

}  // namespace fog
