/*
 * Flies one projectile along a randomly bent curve and applies its damage at the end. start builds
 * the path, Move steps along it through tween completions, and Hit settles the result once.
 */
#include "game/combat/bolt.h"

#include <algorithm>

#include "engine/scene.h"
#include "game/board/bezier_utils.h"
#include "game/combat/fight.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

void Bolt::start() {
    eng::Scene& s = scene();
    if (!target_cd) {
        s.destroy(game_object());
        return;
    }
    // The end point is fixed here, so a target that moves later is still hit, wherever it stands
    // by then.
    target_pos = target_cd->transform().position();
    i = 0;
    time = s.random().real_range(0.02f, 0.03f);
    eng::Vec3 from = transform().position();
    eng::Vec3 bend{from.x + s.random().real_range(-2, 2), from.y + s.random().real_range(-2, 2), from.z};
    path = BezierUtils::GetBeizerList(from, bend, target_pos, kPoints);
    Move();
}

// Each finished tween raises i and calls Move again; running past the last point, or an empty
// path, leads to Hit.
void Bolt::Move() {
    if (i >= static_cast<int>(path.size())) {
        Hit();
        return;
    }
    eng::Ref<Bolt> self(this);
    scene().tweens().move(game_object(), path[static_cast<size_t>(i)], time).on_complete([self] {
        if (!self) return;
        ++self->i;
        self->Move();
    });
}

int Bolt::Damage() {
    Card* t = target_cd.get();
    if (!t) return 0;
    return roll_damage(*t, min_attack_value, max_attack_value, attack_get, false, jumptext, effect);
}

void Bolt::Hit() {
    if (done_) return;
    done_ = true;
    eng::Scene& s = scene();
    Card* t = target_cd.get();
    // The target left the board or died while the bolt flew: the bolt goes without effect.
    if (!fight_alive(t)) {
        s.destroy(game_object());
        return;
    }
    // Clamping at zero matters, because the kill test below compares with exactly 0.
    t->health = std::max(0, t->health - Damage());
    if (t->right_text) t->right_text->set_text(std::to_string(t->health));
    // The false marks a kill that is not melee, so fight_kill skips its task counts and reports.
    // The shooter may be gone by now, hence the check of cd.
    if (t->health == 0 && fight_kill(*t, false) && cd) cd->fight_target = nullptr;
    GameController::instance->Shake_Camera();
    s.destroy(game_object(), kLinger);
}

}  // namespace fog
