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
        follow();
    }
    keep_tip_on_board();
}

// Decided for the whole glide from its two cards (the higher one, and the side of the board they lie on), so
// the text does not jump midway.
void Indicator::keep_tip_on_board() {
    const GameController* gc = GameController::instance;
    eng::Transform& t = game_object().transform();
    if (!gc || t.child_count() < 3) return;
    if (!laid_out_) {
        laid_out_ = true;
        pointer_y_ = t.child(1)->local_position().y;
        tip_y_ = t.child(2)->local_position().y;
    }
    eng::Vec3 top = t.position();
    float mid_x = top.x;
    if (gliding_ && start_trans && end_trans) {
        const eng::Vec3 a = start_trans->transform().position(), b = end_trans->transform().position();
        top.y = std::max(a.y, b.y);
        mid_x = (a.x + b.x) / 2;
    }
    float tip_half = 0;
    if (const auto* back = t.child(2)->game_object().get<eng::SpriteRenderer>()) tip_half = back->size.y / 2;
    Place where = Place::Above;
    // Beside the card, on the side toward the board's middle, where the board has more room.
    if (top.y + tip_y_ + tip_half > gc->max_y + kRoomAbove)
        where = mid_x > (gc->min_x + gc->max_x) / 2 ? Place::Left : Place::Right;
    if (where != place_) lay_out(where);
}

void Indicator::lay_out(Place place) {
    place_ = place;
    eng::Transform& t = game_object().transform();
    eng::Transform& finger = *t.child(1);
    eng::Transform& tip = *t.child(2);
    float tip_w = 0;
    if (const auto* back = tip.game_object().get<eng::SpriteRenderer>()) tip_w = back->size.x;
    const float side = place == Place::Left ? -1.0f : 1.0f;
    const eng::Vec3 f = finger.local_position(), p = tip.local_position();
    if (place == Place::Above) {
        finger.set_local_position({0, pointer_y_, f.z});
        tip.set_local_position({0, tip_y_, p.z});
    } else {
        // The finger just past the card's edge, pointing at it; the text beyond the finger.
        const float finger_x = kCardHalfWidth + kFingerHalf;
        finger.set_local_position({side * finger_x, 0, f.z});
        tip.set_local_position({side * (finger_x + kFingerHalf + tip_w / 2), 0, p.z});
    }
    if (auto* sp = finger.game_object().get<eng::SpriteRenderer>())
        sp->picture = place == Place::Above ? kPointsDown : place == Place::Left ? kPointsRight : kPointsLeft;
}

void Indicator::glide() {
    if (!start_trans || !end_trans) {
        stop_and_hide();
        return;
    }
    gliding_ = true;
    glide_time_ = 0;
    follow();
}

void Indicator::follow() {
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
