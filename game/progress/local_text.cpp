#include "game/progress/local_text.h"

#include <algorithm>

#include "engine/render/components.h"
#include "game/board/card_template.h"
#include "game/core/game_controller.h"

namespace fog {

void LocalText::start() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    if (auto* label = game_object().get<eng::TextLabel>()) label->set_text(gc->Get(key));
}

namespace {
// Half the height of a shop button and of the sell area at scale 1.
constexpr float kStripHalfHeight = 0.65f;
}  // namespace

float strip_lift(const GameController& gc, float y_above) {
    // A card in the board's top row keeps its timer bar below the strip, clear of the frames a drag lights.
    constexpr float kBarClear = kTimerBarY + kTimerBarHeight / 2 + 0.1f;
    return std::max(y_above, kBarClear + kStripHalfHeight * gc.strip_scale);
}

float strip_lift(const GameController& gc) {
    return strip_lift(gc, gc.strip_y_above);
}

void follow_strip(eng::Transform& t, const GameController& gc, eng::Vec2 base, float y_above,
                  float& applied) {
    const eng::Vec3 p = t.position();
    const eng::Vec3 want{base.x * gc.strip_scale,
                         gc.max_y + strip_lift(gc, y_above) + base.y * gc.strip_scale, p.z};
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
    follow_strip(transform(), *gc, {base_x, base_y}, y_above, applied_scale);
    if (glow && glow->active_self() != gc->isClick) glow->set_active(gc->isClick);
}

}  // namespace fog
