#include "game/progress/local_text.h"

#include "engine/render/components.h"
#include "game/core/game_controller.h"

namespace fog {

void LocalText::start() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    if (auto* label = game_object().get<eng::TextLabel>()) label->set_text(gc->Get(key));
}

void SellArea::update(float) {
    GameController* gc = GameController::instance;
    if (!gc) return;
    eng::Transform& t = transform();
    eng::Vec3 p = t.position();
    if (p.y != gc->max_y + y_above) t.set_position({p.x, gc->max_y + y_above, p.z});
    if (glow && glow->active_self() != gc->isClick) glow->set_active(gc->isClick);
}

}  // namespace fog
