#include "game/board/indicator.h"

#include <algorithm>
#include <cmath>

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

void Indicator::update(float dt) {
    if (!gliding_) return;
    if (!start_trans || !end_trans) {
        stop_and_hide();
        return;
    }
    glide_time_ += dt;
    // Each glide starts again from the first card.
    if (glide_time_ >= kGlide) glide_time_ = std::fmod(glide_time_, kGlide);
    place();
}

void Indicator::glide() {
    if (!start_trans || !end_trans) {
        stop_and_hide();
        return;
    }
    gliding_ = true;
    glide_time_ = 0;
    place();
}

void Indicator::place() {
    const eng::Vec3 a = start_trans->transform().position();
    const eng::Vec3 b = end_trans->transform().position();
    const float k = std::clamp(glide_time_ / kGlide, 0.0f, 1.0f);
    game_object().transform().set_position(a + (b - a) * k);
}

// One of its cards left the board: there is nothing left to point between.
void Indicator::stop_and_hide() {
    gliding_ = false;
    scene().tweens().kill_all(game_object());
    game_object().set_active(false);
}

}  // namespace fog
