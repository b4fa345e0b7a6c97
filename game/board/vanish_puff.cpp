/*
 * Starts the swelling and the fade together, both lasting kTime.
 */
#include "game/board/vanish_puff.h"

#include "engine/scene.h"

namespace fog {

void VanishPuff::start() {
    eng::Tweens& tw = scene().tweens();
    tw.scale(game_object(), 1.6f, kTime);
    // Without a sprite the object still swells.
    if (sprite) tw.fade(*sprite, 0, kTime);
}

}  // namespace fog
