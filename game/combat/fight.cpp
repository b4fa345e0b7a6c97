/*
 * Runs one card's side of a fight as a cycle of waiting and striking until it has no opponent.
 * start launches Wait, which hands over to Fight_To; tween completions then lead to Land_Blow for
 * melee or Volley for magic, and these restart the timer or end in Leave. The flag left_ stops
 * callbacks that are still under way. The free functions for damage, death and unstacking are
 * shared with bolts and with Card's own fight code.
 */
#include "game/combat/fight.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/board/card_template.h"
#include "game/board/jump_text.h"
#include "game/combat/bolt.h"
#include "game/combat/monster.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/fog_assert.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

constexpr float kStep = 0.05f;  // game timers step this often and advance by it times the speed
constexpr float kTween = 0.2f;  // wind-up, lunge and return each take this long
constexpr float kLift = 10.0f;  // a card in its turn comes this far toward the viewer

void show(const eng::Ref<eng::GameObject>& obj, bool on) {
    if (obj && obj->active_self() != on) obj->set_active(on);
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(part);
    // getline drops an empty field after a final comma, so it is added back: "a,30," gives three
    // fields.
    if (!s.empty() && s.back() == ',') out.emplace_back();
    return out;
}

// Loot bounds are checked when the table loads; a bound that still does not read as a number never matches.
int bound_of(const std::string& s) {
    // Three digits at most keep stoi from overflowing. The -1 lies below every roll, so such a
    // bound is passed over.
    if (s.empty() || s.size() > 3 ||
        !std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return -1;
    return std::stoi(s);
}

}  // namespace

// A destroyed card can linger until the scene removes it, so pending destruction counts as dead
// even with health left.
bool fight_alive(const Card* c) {
    return c && !c->game_object().destroy_pending() && c->health > 0;
}

// Leave keeps the component on the object, so fights that were left must be skipped here.
Fight* Fight::of(const eng::GameObject& obj) {
    for (eng::Behaviour* b : obj.behaviours())
        if (auto* f = dynamic_cast<Fight*>(b); f && !f->left_) return f;
    return nullptr;
}

void Fight::start() {
    // Leave may come before start; no timer must begin then.
    if (left_) return;
    can_drop = true;
    target_cd = fight_target ? fight_target->get<Card>() : nullptr;
    cd = game_object().get<Card>();
    Restart_Timer();
}

void Fight::Restart_Timer() {
    if (!left_) scene().start_routine(*this, Wait());
}

// Waits half of attack_speed in game time. Steps go on while the day is stopped, but the time only
// runs down while is_day_start holds, scaled by the game speed.
eng::Routine Fight::Wait() {
    transform().set_local_scale({1, 1, 1});
    if (cd) show(cd->shadow, false);
    wait_time = static_cast<float>(attack_speed / 2);
    GameController& gc = *GameController::instance;
    while (true) {
        if (wait_time < 0) {
            Fight_To();
            co_return;
        }
        co_await eng::tick(kStep);
        if (gc.is_day_start) wait_time -= kStep * static_cast<float>(gc.time_scale);
    }
}

void Fight::Leave() {
    if (left_) return;
    // Set first, so that tween callbacks still pending see it and do nothing. The routines are
    // stopped last, after the card's target and icons are cleared.
    left_ = true;
    can_drop = false;
    // cd is filled in by start, so a fight left before that looks its card up.
    if (Card* c = cd ? cd.get() : game_object().get<Card>()) {
        c->fight_target = nullptr;
        show(c->battle_icon, false);
        show(c->shadow, false);
    }
    scene().stop_routines(*this);
}

void Fight::Fight_To() {
    if (left_) return;
    Card* c = cd.get();
    if (!fight_target || !c) {
        Leave();
        return;
    }
    c->show_decoration(Card::Decoration::Shadow, true);
    eng::Vec3 p = transform().position();
    // The lift must be undone later: Land_Blow and Volley add kLift back, and a turn broken off
    // earlier returns to init_pos, which was recorded before the lift.
    transform().set_position({p.x, p.y, p.z - kLift});
    eng::Ref<Fight> self(this);
    scene().tweens().scale(game_object(), 1.1f, kTween).on_complete([self] {
        if (self && !self->left_) self->Wind_Up_Done();
    });
}

void Fight::Wind_Up_Done() {
    scene().tweens().scale(game_object(), 1.0f, kTween);
    if (is_magic) {
        Volley();
        return;
    }
    Card* o = target_cd.get();
    // The opponent may have died during the wait or the wind-up, so it is checked again before the
    // lunge.
    if (!fight_alive(o)) {
        Step_Back();
        return;
    }
    eng::Vec3 me = transform().position();
    eng::Vec3 them = o->transform().position();
    // The lunge goes halfway, and z stays at the lifted height so the card passes over others.
    eng::Vec3 mid{(me.x + them.x) / 2, (me.y + them.y) / 2, me.z};
    eng::Ref<Fight> self(this);
    scene().tweens().move(game_object(), mid, kTween).on_complete([self] {
        if (self && !self->left_) self->Land_Blow();
    });
}

void Fight::Land_Blow() {
    GameController& gc = *GameController::instance;
    Card& c = *cd;
    show(c.shadow, false);
    eng::Vec3 p = transform().position();
    transform().set_position({p.x, p.y, p.z + kLift});
    Card* o = target_cd.get();
    // The opponent died or left the board during the lunge: no blow, back to the start.
    if (!fight_alive(o)) {
        Step_Back();
        return;
    }
    // A struck card without an opponent turns on its attacker. One that already has an opponent
    // keeps it.
    if (!o->fight_target) {
        o->fight_target = &game_object();
        o->Start_Fight();
    }
    o->health = std::max(0, o->health - Damage());
    if (o->right_text) o->right_text->set_text(std::to_string(o->health));
    if (o->health == 0 && fight_kill(*o, true)) {
        // Cleared before Find_Target, so that a target set there survives until Step_Back decides
        // whether the fight goes on.
        c.fight_target = nullptr;
        if (auto* m = game_object().get<Monster>()) m->Find_Target();
    }
    c.play(Card::kFight);
    gc.Shake_Camera();
    Step_Back();
}

void Fight::Step_Back() {
    if (cd) show(cd->shadow, false);
    eng::Ref<Fight> self(this);
    scene().tweens().move(game_object(), init_pos, kTween).on_complete([self] {
        if (!self || self->left_) return;
        // Read only after the move has ended, so a target gained or lost on the way back counts.
        if (!self->cd || !self->cd->fight_target) {
            self->Leave();
            return;
        }
        self->Restart_Timer();
    });
}

// The magic turn has no lunge: it drops the lift at once, fires attack_count bolts and goes
// straight back to waiting. The bolts do their damage later, on their own.
void Fight::Volley() {
    Card& c = *cd;
    show(c.shadow, false);
    eng::Vec3 p = transform().position();
    transform().set_position({p.x, p.y, p.z + kLift});
    Card* o = target_cd.get();
    if (fight_alive(o)) {
        if (!o->fight_target) {
            o->fight_target = &game_object();
            o->Start_Fight();
        }
        eng::Scene& s = scene();
        eng::Vec3 at = transform().position();
        for (int k = 0; k < attack_count; ++k) {
            float dx = s.random().real_range(-0.1f, 0.1f);
            float dy = s.random().real_range(-0.1f, 0.1f);
            eng::GameObject& obj = s.instantiate(c.bolt, {at.x + dx, at.y + dy, at.z});
            if (auto* b = obj.get<Bolt>()) {
                b->min_attack_value = min_attack_value;
                b->max_attack_value = max_attack_value;
                b->attack_get = attack_get;
                // These fields must be set before the bolt's start runs, which aims at target_cd.
                // Through cd a killing bolt clears this card's fight_target.
                b->target_cd = o;
                b->cd = &c;
                b->fight = this;
            }
        }
    }
    // An earlier bolt may have killed the target and cleared this, which ends the fight here.
    if (!c.fight_target) {
        Leave();
        return;
    }
    Restart_Timer();
}

int Fight::Damage() {
    Card* o = target_cd.get();
    if (!o || !cd) return 0;
    return roll_damage(*o, min_attack_value, max_attack_value, attack_get, true, cd->jumptext, cd->effect);
}

// Rolls one attack and shows its result, but leaves the target's health to the caller. The damage
// is drawn even when the attack misses, so each call takes the same two draws here.
int roll_damage(Card& target, int min_attack, int max_attack, int attack_get, bool flash,
                const std::string& jumptext, const std::string& effect) {
    eng::Scene& s = target.scene();
    int r = s.random().int_range(1, 101);
    int d = s.random().int_range(min_attack, max_attack + 1);
    eng::Vec3 p = target.transform().position();
    eng::Vec3 at{p.x, p.y, p.z - 0.1f};
    // Each point of attack_get adds ten to the limit: with 7, a roll of 70 hits and 71 misses. A
    // miss passes 0 to the number, which then reads "miss".
    bool hit = r <= 10 * attack_get;
    int value = hit ? d : 0;
    // Numbers and effects stand on their own: a third child of a card reads as a card stacked on it, and a
    // bolt's number outlives the bolt.
    auto* jt = s.instantiate(jumptext, at).get<JumpText>();
    FOG_ASSERT(jt);
    if (jt) jt->value = value;
    if (!hit) return 0;
    if (target.audio) target.audio->play("hit");
    s.instantiate(effect, at);
    if (flash) target.Hurted();
    return d;
}

// Returns true only for the call that really removes the card. A second blow on a card already
// being destroyed gets false and brings no second loot or report.
bool fight_kill(Card& dead, bool melee) {
    if (dead.game_object().destroy_pending()) return false;
    GameController& gc = *GameController::instance;
    if (melee) {
        if (dead.objectID == ids::kTaskRat)
            gc.Task_upgrade(kRatTask);
        else if (dead.objectID == ids::kTaskBoar)
            gc.Task_upgrade(kBoarTask);
        else if (dead.objectID == ids::kBoss)
            gc.report("kill_boss");
        if (dead.flag == 1) gc.report("human_fight_die", dead.objectID + std::to_string(gc.day_num));
    }
    if (gc.audio) gc.audio->play("die");
    // Cards stacked on the dead one must be freed first, or they would still be its children when
    // it is destroyed.
    detach_for_fight(dead);
    gc.Dis_Card_To_All(dead, true);
    if (Fight* f = Fight::of(dead.game_object())) {
        // Loot comes before Leave, which clears can_drop, and before the destruction, since it
        // drops from the card's position.
        f->Get_Card(dead.objectID);
        f->Leave();
    }
    dead.scene().destroy(dead.game_object());
    return true;
}

// Takes a card out of its stack on both sides: from the card below, and from the cards lying on
// it. Each remaining part is checked again, so its list and any production match what is left.
void detach_for_fight(Card& c) {
    if (Card* below = c.parent_card()) {
        c.Dis_Card(below->transform());
        c.transform().set_parent(nullptr);
        // The root is looked up after the card has been removed, so the checks cover the remaining
        // stack alone.
        Card& rest = below->root_card();
        rest.Check_same();
        rest.Check_List();
    }
    // A copy, because set_parent changes the child list during the loop.
    std::vector<eng::Transform*> children(c.transform().children().begin(), c.transform().children().end());
    // Children 0 and 1 are the card's own parts; stacked cards start at index 2.
    for (size_t k = 2; k < children.size(); ++k) {
        Card* up = children[k]->game_object().get<Card>();
        if (up) up->Dis_Card(c.transform());
        children[k]->set_parent(nullptr);
        if (up) {
            up->Check_same();
            up->Check_List();
        }
    }
    c.Check_same();
}

void Fight::Get_Card(const std::string& fight_id) {
    if (!can_drop) return;
    // Cleared before anything can fail, so a fight gets one try at loot even when the table has no
    // entry.
    can_drop = false;
    GameController& gc = *GameController::instance;
    const std::string* entry = gc.fightStr ? gc.fightStr->find(fight_id) : nullptr;
    if (!entry || !cd) return;
    std::vector<std::string> g = split(*entry);
    int r = scene().random().int_range(1, 101);
    std::string id;
    // Bounds are cumulative: in "a,30,b,100" a roll of 10 takes a and a roll of 45 passes 30 and
    // takes b. An id without a bound at the end is ignored, and a roll above all bounds drops
    // nothing.
    for (size_t k = 0; k + 1 < g.size(); k += 2)
        if (bound_of(g[k + 1]) >= r) {
            id = g[k];
            break;
        }
    if (id.empty()) {
        eng::log::debug("loot of {}: no bound reaches {}", fight_id, r);
        return;
    }
    eng::Vec3 from = cd->transform().position();
    eng::Vec3 to = Find_Pos(id, from, true);
    Card& made = gc.make_card(id, from, to);
    // Find_Pos has just set both members: when it chose a card to stack on, the loot becomes that
    // card's child instead of lying free.
    if (find_child && find_child_pos) made.Set_Child(find_child_pos->transform());
}

eng::Vec3 Fight::Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild) {
    Spot s = find_free_spot(*GameController::instance, scene().random(), id, transPos, transform().position(),
                            ischild, {4, true, true, std::nullopt, eng::Vec2{kCardWidth, kCardHeight}});
    // The result is kept in members besides the returned position, so it describes the latest
    // search only and must be read before the next one.
    find_child = s.onto != nullptr;
    find_child_pos = s.onto;
    return s.at;
}

}  // namespace fog
