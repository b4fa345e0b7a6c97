/*
 * Launches the number at a constant speed in a random upward direction, then chains tweens that
 * together fill its lifetime.
 */
#include "game/board/jump_text.h"

#include <cmath>

#include "engine/scene.h"

namespace fog {

void JumpText::start() {
    eng::Scene& s = scene();
    s.destroy(game_object(), kLife);
    float r = s.random().real_range(-1, 1);
    // Dividing by the length keeps the speed at 1.5 whatever the slant.
    float len = std::sqrt(r * r + 1);
    if (rb) rb->set_velocity({1.5f * r / len, 1.5f / len});
    // Damage 3 reads "-3"; zero reads "miss" and hides the sprite.
    if (text) text->set_text(value <= 0 ? "miss" : std::to_string(-value));
    if (sp && value <= 0) sp->visible = false;

    // The stages take 0.1, 0.4 and 0.3 s, exactly kLife, so a callback may find the object gone
    // and must check self.
    eng::Ref<JumpText> self(this);
    s.tweens().scale(game_object(), 2.0f, 0.1f).on_complete([self] {
        if (!self) return;
        self->scene().tweens().scale(self->game_object(), 2.0f, 0.4f).on_complete([self] {
            if (!self) return;
            eng::Tweens& tw = self->scene().tweens();
            if (self->sp) tw.fade(*self->sp, 0.5f, 0.3f);
            if (self->text) tw.fade(*self->text, 0.5f, 0.3f);
            tw.scale(self->game_object(), 1.0f, 0.3f);
        });
    });
}

}  // namespace fog
