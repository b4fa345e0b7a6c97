#include "game/board/indicator.h"

#include <algorithm>

#include "engine/render/components.h"
#include "engine/scene.h"

namespace fog {

namespace {

std::vector<Indicator*>& registry() {
    static std::vector<Indicator*> all;
    return all;
}

}  // namespace

Indicator::Indicator() {
    registry().push_back(this);
}

Indicator::~Indicator() {
    std::erase(registry(), this);
}

const std::vector<Indicator*>& Indicator::live() {
    return registry();
}

std::string Indicator::text() const {
    const eng::Transform& t = game_object().transform();
    if (t.child_count() < 3) return "";
    const auto* label = t.child(2)->game_object().get<eng::TextLabel>();
    return label ? label->text() : "";
}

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
