#include "game/board/debug_field.h"

#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

void DebugField::set_text(std::string text) {
    // Copied rather than moved: gcc 12 at -O3 takes the moved-into temporary for uninitialised.
    if (input_text) input_text->set_text(text);
}

std::string DebugField::text() const {
    return input_text ? input_text->text() : std::string();
}

eng::GameObject* DebugField::Spawn_Card() {
    GameController& gc = *GameController::instance;
    std::string id = text();
    if (!gc.textStr || !gc.textStr->contains(id)) {
        set_text("error");
        return nullptr;
    }
    find_child = false;
    find_child_pos = nullptr;
    eng::Random& random = scene().random();
    eng::Vec3 self = transform().position();
    eng::Vec3 spot{};
    // Bounded: a board smaller than the keep-away circle must not hang the developer's build.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        spot = {random.real_range(gc.min_x, gc.max_x), random.real_range(gc.min_y, gc.max_y), 0};
        if (eng::distance(spot, self) > 2) break;
    }
    return &gc.make_card(id, spot, spot).game_object();
}

}  // namespace fog
