#include "game/progress/local_text.h"

#include "engine/render/components.h"
#include "game/core/game_controller.h"
#include "game/flow/screen_layout.h"

namespace fog {

void LocalText::start() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    if (auto* label = game_object().get<eng::TextLabel>()) label->set_text(gc->Get(key));
}

void follow_strip(eng::Transform& t, const GameController& gc, float base_x, float y_above, float& applied) {
    const eng::Vec3 p = t.position();
    const eng::Vec3 want{base_x * gc.strip_scale, gc.max_y + strip_lift(gc, y_above), p.z};
    if (!(p == want)) t.set_position(want);
    const float k = gc.strip_scale;
    if (applied != k) {
        const eng::Vec3 now = t.local_scale();
        t.set_local_scale(now * (k / applied));
        applied = k;
    }
}

void SellArea::update(float) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    follow_strip(transform(), *gc, base_x, y_above, applied_scale);
    if (glow && glow->active_self() != gc->isClick) glow->set_active(gc->isClick);
}

}  // namespace fog
