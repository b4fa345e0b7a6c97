#include "game/progress/ad_text.h"

#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/scene.h"

namespace fog {

void AdText::start() {
    eng::Scene& sc = scene();
    eng::GameObject& obj = game_object();
    eng::Vec3 p = obj.transform().local_position();
    float rise = eng::is_screen_object(obj) ? kRiseScreen : kRiseWorld;
    sc.tweens().local_move(obj, {p.x, p.y + rise, p.z}, kLife);
    if (auto* label = obj.get_in_children<eng::TextLabel>()) sc.tweens().fade(*label, 0.5f, kLife);
    sc.destroy(obj, kLife);
}

}  // namespace fog
