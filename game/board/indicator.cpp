#include "game/board/indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/render/components.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"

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
    keep_tip_on_board();
}

void Indicator::update(float dt) {
    if (gliding_) {
        if (!start_trans || !end_trans) {
            stop_and_hide();
            return;
        }
        glide_time_ += dt;
        // Each glide starts again from the first card.
        if (glide_time_ >= kGlide) glide_time_ = std::fmod(glide_time_, kGlide);
        place();
    }
    keep_tip_on_board();
}

// Decided for the whole glide from the higher of its two cards, so the text does not flip over midway.
void Indicator::keep_tip_on_board() {
    const GameController* gc = GameController::instance;
    eng::Transform& t = game_object().transform();
    if (!gc || t.child_count() < 3) return;
    if (!laid_out_) {
        laid_out_ = true;
        pointer_y_ = t.child(1)->local_position().y;
        tip_y_ = t.child(2)->local_position().y;
    }
    float top = t.position().y;
    if (gliding_ && start_trans && end_trans)
        top = std::max(start_trans->transform().position().y, end_trans->transform().position().y);
    float tip_half = 0;
    if (const auto* back = t.child(2)->game_object().get<eng::SpriteRenderer>()) tip_half = back->size.y / 2;
    const bool below = top + tip_y_ + tip_half > gc->max_y + kRoomAbove;
    if (below != below_) lay_out(below);
}

void Indicator::lay_out(bool below) {
    below_ = below;
    eng::Transform& t = game_object().transform();
    const float k = below ? -1.0f : 1.0f;
    for (auto [i, y] : {std::pair{1, pointer_y_}, std::pair{2, tip_y_}}) {
        eng::Transform& c = *t.child(i);
        const eng::Vec3 p = c.local_position();
        c.set_local_position({p.x, k * y, p.z});
    }
    if (auto* finger = t.child(1)->game_object().get<eng::SpriteRenderer>())
        finger->picture = below ? kPointsUp : kPointsDown;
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
