#include "game/board/indicator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "engine/physics.h"
#include "engine/render/components.h"
#include "engine/scene.h"
#include "game/board/card_template.h"
#include "game/core/card.h"
#include "game/core/free_spot.h"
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
    keep_tip_on_board(0);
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
    keep_tip_on_board(dt);
}

namespace {

struct Box {
    float x0, y0, x1, y1;
    float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
};

Box around(eng::Vec3 c, float w, float h) {
    return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

float overlap(const Box& a, const Box& b) {
    return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)}.area();
}

// Where the finger and the text go for a place, relative to the card's middle.
struct Layout {
    eng::Vec2 finger, tip;
};

Layout layout_for(Indicator::Place place, float shift, float pointer_y, float tip_y, float tip_w,
                  float finger_half) {
    switch (place) {
        case Indicator::Place::Above:
            return {{0, pointer_y}, {shift, tip_y}};
        case Indicator::Place::Below:
            return {{0, -pointer_y}, {shift, -tip_y}};
        default: {
            // The finger just past the card's edge, pointing at it; the text beyond the finger.
            const float side = place == Indicator::Place::Left ? -1.0f : 1.0f;
            const float finger_x = kCardWidth / 2 + finger_half;
            return {{side * finger_x, 0}, {side * (finger_x + finger_half + tip_w / 2), 0}};
        }
    }
}

// How much a place hides, less is better: text out of sight (past the window's board view, or up in the shop
// strip) counts far more than text over cards.
constexpr float kOutOfSight = 100;

}  // namespace

// Chosen for the whole glide from both of its ends, so the text does not jump midway: the first place, in the
// order a reader expects (over the card, slid toward the board's middle, beside it, under it), whose text
// and finger cover no card at either end and show whole.
void Indicator::keep_tip_on_board(float dt) {
    const GameController* gc = GameController::instance;
    eng::Transform& t = game_object().transform();
    if (!gc || t.child_count() < 3) return;
    if (!laid_out_) {
        laid_out_ = true;
        pointer_y_ = t.child(1)->local_position().y;
        tip_y_ = t.child(2)->local_position().y;
    }
    eng::Vec3 end_at[2] = {t.position(), t.position()};
    if (gliding_ && start_trans && end_trans)
        end_at[0] = start_trans->transform().position(), end_at[1] = end_trans->transform().position();
    const std::span<const eng::Vec3> ends(end_at, gliding_ && start_trans && end_trans ? 2 : 1);
    float mid_x = 0;
    for (const eng::Vec3& e : ends) mid_x += e.x / static_cast<float>(ends.size());

    eng::Vec2 tip_size{};
    if (const auto* back = t.child(2)->game_object().get<eng::SpriteRenderer>()) tip_size = back->size;
    const std::optional<BoardArea> view = gc->board_in_view();
    const float strip_floor = gc->max_y + kRoomAbove;

    // While its place holds, a few looks a second: a card put down over the text sends it elsewhere within
    // a few frames. An end moved by more than a little, a new text size or view looks again at once.
    Look now{{end_at[0], end_at[1]},     ends.size(),      tip_size,
             view.value_or(BoardArea{}), view.has_value(), strip_floor,
             gc->min_x + gc->max_x};
    since_look_ += dt;
    if (laid_out_place_ && stable_ && since_look_ < kLookEvery && now.same_as(looked_)) return;
    since_look_ = 0;
    looked_ = now;

    const float inward = mid_x > (gc->min_x + gc->max_x) / 2 ? -1.0f : 1.0f;
    const float slide = std::max(0.0f, tip_size.x / 2 - kCardWidth / 2);
    const std::pair<Place, float> order[] = {
        {Place::Above, 0},
        {Place::Above, inward * slide},
        {Place::Above, -inward * slide},
        {inward < 0 ? Place::Left : Place::Right, 0},
        {inward < 0 ? Place::Right : Place::Left, 0},
        {Place::Below, 0},
        {Place::Below, inward * slide},
        {Place::Below, -inward * slide},
    };

    // What the text or finger of any place it may take (or keep) can cover around an end: only the cards
    // whose box meets that count.
    Box reach{0, 0, 0, 0};
    auto reach_over = [&](Place place, float shift) {
        const Layout l = layout_for(place, shift, pointer_y_, tip_y_, tip_size.x, kFingerHalf);
        for (const Box& b : {around(eng::Vec3{l.tip.x, l.tip.y, 0}, tip_size.x, tip_size.y),
                             around(eng::Vec3{l.finger.x, l.finger.y, 0}, 2 * kFingerHalf, 2 * kFingerHalf)})
            reach = {std::min(reach.x0, b.x0), std::min(reach.y0, b.y0), std::max(reach.x1, b.x1),
                     std::max(reach.y1, b.y1)};
    };
    for (const auto& [place, shift] : order) reach_over(place, shift);
    if (laid_out_place_) reach_over(place_, shift_);
    // Card middles that can meet it, a little wider than the boxes so that rounding never leaves one out.
    constexpr float kSlack = 1e-3f;
    reach = {reach.x0 - kCardWidth / 2 - kSlack, reach.y0 - kCardHeight / 2 - kSlack,
             reach.x1 + kCardWidth / 2 + kSlack, reach.y1 + kCardHeight / 2 + kSlack};

    // Each end's cards, asked of the physics' areas around it, so a full board costs what the cards near
    // the tip cost.
    for (size_t k = 0; k < ends.size(); ++k) {
        const eng::Vec3 e = ends[k];
        near_cards_[k].clear();
        scene().physics().areas_in({e.x + (reach.x0 + reach.x1) / 2, e.y + (reach.y0 + reach.y1) / 2},
                                   {(reach.x1 - reach.x0) / 2, (reach.y1 - reach.y0) / 2}, near_areas_);
        for (const eng::Area* a : near_areas_) {
            const Card* c = a->game_object().get<Card>();
            if (!c) continue;
            const eng::Vec3 p = c->transform().position();
            const float dx = p.x - e.x, dy = p.y - e.y;
            if (dx <= reach.x0 || dx >= reach.x1 || dy <= reach.y0 || dy >= reach.y1) continue;
            bool pointed_at = false;
            for (const eng::Vec3& end : ends)
                pointed_at = pointed_at || (std::abs(p.x - end.x) < 1e-3f && std::abs(p.y - end.y) < 1e-3f);
            near_cards_[k].push_back({p, pointed_at});
        }
    }
    auto hidden = [&](Place place, float shift) {
        const Layout l = layout_for(place, shift, pointer_y_, tip_y_, tip_size.x, kFingerHalf);
        float cost = 0;
        for (size_t k = 0; k < ends.size(); ++k) {
            const eng::Vec3 e = ends[k];
            const Box tip = around(e + eng::Vec3{l.tip.x, l.tip.y, 0}, tip_size.x, tip_size.y);
            const Box finger =
                around(e + eng::Vec3{l.finger.x, l.finger.y, 0}, 2 * kFingerHalf, 2 * kFingerHalf);
            for (const NearCard& c : near_cards_[k]) {
                const Box box = around(c.at, kCardWidth, kCardHeight);
                cost += overlap(tip, box) + (c.pointed_at ? 0 : overlap(finger, box));
            }
            Box shown = tip;
            if (view)
                shown = {std::max(tip.x0, view->min_x), std::max(tip.y0, view->min_y),
                         std::min(tip.x1, view->max_x), std::min(tip.y1, view->max_y)};
            shown.y1 = std::min(shown.y1, strip_floor);
            cost += kOutOfSight * (tip.area() - shown.area());
        }
        return cost;
    };

    // The first clear place wins (a card that moved away gives the text its first choice back); with none
    // clear, the least hidden, kept until another is clearly better.
    constexpr float kClear = 1e-4f, kBetter = 0.05f;
    std::pair<Place, float> best = order[0];
    float best_cost = std::numeric_limits<float>::max();
    for (const auto& [place, shift] : order) {
        const float cost = hidden(place, shift);
        if (cost < best_cost - kClear) {
            best = {place, shift};
            best_cost = cost;
        }
        if (cost <= kClear) break;
    }
    const bool same = laid_out_place_ && best.first == place_ && best.second == shift_;
    stable_ = true;
    if (same) return;
    if (best_cost <= kClear || !laid_out_place_ || best_cost < hidden(place_, shift_) - kBetter) {
        lay_out(best.first, best.second);
        stable_ = false;
    }
}

bool Indicator::Look::same_as(const Look& o) const {
    constexpr float kDrift = 0.25f;  // a quarter of a card: an end moved further since is looked at at once
    for (size_t k = 0; k < ends; ++k)
        if (std::abs(at[k].x - o.at[k].x) > kDrift || std::abs(at[k].y - o.at[k].y) > kDrift) return false;
    return ends == o.ends && tip_size == o.tip_size && has_view == o.has_view && view.min_x == o.view.min_x &&
           view.min_y == o.view.min_y && view.max_x == o.view.max_x && view.max_y == o.view.max_y &&
           strip_floor == o.strip_floor && board_mid == o.board_mid;
}

void Indicator::lay_out(Place place, float shift) {
    laid_out_place_ = true;
    place_ = place;
    shift_ = shift;
    eng::Transform& t = game_object().transform();
    eng::Transform& finger = *t.child(1);
    eng::Transform& tip = *t.child(2);
    float tip_w = 0;
    if (const auto* back = tip.game_object().get<eng::SpriteRenderer>()) tip_w = back->size.x;
    const Layout l = layout_for(place, shift, pointer_y_, tip_y_, tip_w, kFingerHalf);
    const eng::Vec3 f = finger.local_position(), p = tip.local_position();
    finger.set_local_position({l.finger.x, l.finger.y, f.z});
    tip.set_local_position({l.tip.x, l.tip.y, p.z});
    if (auto* sp = finger.game_object().get<eng::SpriteRenderer>())
        sp->picture = place == Place::Above   ? kPointsDown
                      : place == Place::Below ? kPointsUp
                      : place == Place::Left  ? kPointsRight
                                              : kPointsLeft;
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
