#include "game/board/indicator.h"

#include "engine/scene.h"

namespace fog {

void Indicator::start() {
    if (is_move) glide();
}

void Indicator::update(float) {
    if (gliding_ && (!start_trans || !end_trans)) stop_and_hide();
}

void Indicator::glide() {
    if (!start_trans || !end_trans) {
        stop_and_hide();
        return;
    }
    gliding_ = true;
    eng::Transform& t = game_object().transform();
    t.set_position(start_trans->transform().position());
    eng::Ref<Indicator> self(this);
    scene()
        .tweens()
        .move(game_object(), end_trans->transform().position(), kGlide)
        .ease(eng::Ease::Linear)
        .on_complete([self] {
            if (self) self->glide();
        });
}

// One of its cards left the board: there is nothing left to point between.
void Indicator::stop_and_hide() {
    gliding_ = false;
    scene().tweens().kill_all(game_object());
    game_object().set_active(false);
}

}  // namespace fog
