/*
 * Drives an enemy card in a repeating cycle: Find_Target picks a living human, Move pulses the
 * card, Step walks one unit, and Step_Done either pauses in Move_Wait before the next Move or
 * hands over to Engage. Tween callbacks link the stages, and cycle_ tells them whether their cycle
 * is still the current one. Once walking_ is false, update starts a new search when the target is
 * gone.
 */
#include "game/combat/monster.h"

#include "engine/scene.h"
#include "game/combat/fight.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

constexpr float kStep = 0.05f;
constexpr float kPulse = 0.1f;
constexpr float kStride = 1.0f;  // seconds of one step, and units covered by it

}  // namespace

void Monster::start() {
    if (!cd) cd = game_object().get<Card>();
    // The callbacks hold a Ref and test it, since the enemy can be destroyed while a tween is
    // running.
    eng::Ref<Monster> self(this);
    scene().tweens().scale(game_object(), 1.0f, 1.0f).on_complete([self] {
        if (!self) return;
        self->ready_ = true;
        self->Find_Target();
    });
}

void Monster::update(float) {
    // ready_ keeps the search from starting during the arrival scaling, whose own callback makes
    // the first search.
    if (ready_ && !walking_ && !target && cd && cd->flag == 3) Find_Target();
}

void Monster::Find_Target() {
    GameController& gc = *GameController::instance;
    std::vector<Card*> humans;
    for (const auto& h : gc.human_card_list)
        if (fight_alive(h.get())) humans.push_back(h.get());
    if (!humans.empty())
        target = humans[static_cast<size_t>(scene().random().int_range(0, static_cast<int>(humans.size())))];
    // Moves even when no human was found: the cycle then pulses in place and searches again about
    // 1.1 seconds later.
    Move();
}

void Monster::Move() {
    walking_ = true;
    // The new number disarms tween callbacks of the previous cycle, and stopping the routines ends
    // a pending pause, so two cycles cannot both move the card.
    int cycle = ++cycle_;
    scene().stop_routines(*this);
    eng::Ref<Monster> self(this);
    scene().tweens().scale(game_object(), 1.2f, kPulse).on_complete([self, cycle] {
        if (self && self->cycle_ == cycle) self->Step();
    });
}

void Monster::Step() {
    eng::Ref<Monster> self(this);
    int cycle = cycle_;
    Card* t = target.get();
    if (!t) {
        // Nobody to walk to: finish the pulse, then look again.
        scene().tweens().scale(game_object(), 1.0f, kStride).on_complete([self, cycle] {
            if (self && self->cycle_ == cycle) self->Find_Target();
        });
        return;
    }
    scene().tweens().scale(game_object(), 1.0f, kStride);
    eng::Vec3 from = transform().position();
    eng::Vec3 v = t->transform().position() - from;
    float len = v.length();
    // Scales the direction to one stride: an offset of (3, 4) has length 5 and gives a step of
    // (0.6, 0.8). A near-zero length would divide by almost nothing, so the card stays put.
    eng::Vec3 to = len < 0.00001f ? from : from + v / len * kStride;
    scene().tweens().move(game_object(), to, kStride).on_complete([self, cycle] {
        if (self && self->cycle_ == cycle) self->Step_Done();
    });
}

void Monster::Step_Done() {
    Card* t = target.get();
    bool fighting = Fight::of(game_object()) != nullptr;
    if (!fighting) {
        if (!t) {
            Find_Target();
            return;
        }
        eng::Vec3 d = t->transform().position() - transform().position();
        // Depth is left out, and a distance of exactly 2 still counts as too far.
        if (eng::Vec2{d.x, d.y}.length() >= kEngage) {
            scene().start_routine(*this, Move_Wait());
            return;
        }
    } else if (!t) {
        // Fighting and the walking target is gone: stay in the fight; a new target comes when it ends.
        walking_ = false;
        return;
    }
    Engage();
}

eng::Routine Monster::Move_Wait() {
    GameController& gc = *GameController::instance;
    wait_time = 1;
    while (true) {
        co_await eng::tick(kStep);
        // The pause follows game time: about twenty ticks at scale 1, about ten at scale 2, and it
        // holds while the day is stopped.
        if (gc.is_day_start) wait_time -= kStep * static_cast<float>(gc.time_scale);
        if (wait_time < 0) break;
    }
    Move();
}

// Needs cd and target set; Step_Done calls it only after finding the target present.
void Monster::Engage() {
    walking_ = false;
    Card& me = *cd;
    Card& t = *target;
    eng::Random& random = scene().random();
    me.fight_target = &t.game_object();
    me.Start_Fight();
    // A human already in a fight keeps its opponent, so several enemies can attack the same one.
    if (!t.fight_target) {
        t.fight_target = &game_object();
        // Detaching comes before the nudge, as cards still parented to the human would move along
        // with it.
        detach_for_fight(t);
        eng::Vec3 p = t.transform().position();
        float dx = random.real_range(-0.2f, 0.2f);
        float dy = random.real_range(-0.2f, 0.2f);
        t.transform().set_position({p.x + dx, p.y + dy, p.z});
        t.Start_Fight();
    }
}

void Card::start_enemy_walk() {
    Monster& m = game_object().add<Monster>();
    m.cd = this;
    scene().awake_tree(game_object());
}

void Card::forget_target(const Card& human) {
    // Clears the reference only if it is this human; an enemy after somebody else walks on
    // undisturbed.
    if (auto* m = game_object().get<Monster>(); m && m->target.get() == &human) m->target = nullptr;
}

}  // namespace fog
