#pragma once
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace fog {

class Card;

// One card's side of a fight: its turn timer, the lunge or volley of each turn, and the loot it drops when
// it dies. Its opponent never changes; a card that must fight someone else gets a new one.
//
// The engine cannot take a component off an object, so a card that leaves a fight keeps this behaviour as
// an inert component: left() is set, its routines are stopped and every pending callback ignores it.
// Fight::of finds the one a card is fighting with now.
class Fight : public eng::Behaviour {
  public:
    int health = 0;
    int min_attack_value = 0;
    int max_attack_value = 0;
    int attack_speed = 0;
    int attack_get = 0;
    int attack_count = 0;
    eng::Ref<eng::GameObject> fight_target;
    eng::Vec3 init_pos{};
    eng::Ref<Card> target_cd;
    eng::Ref<Card> cd;
    bool is_magic = false;
    bool can_drop = false;
    float wait_time = 0;
    float current_time = 0;
    bool find_child = false;
    eng::Ref<eng::GameObject> find_child_pos;

    void start() override;
    eng::Routine Wait();
    void Fight_To();
    int Damage();
    void Get_Card(const std::string& fight_id);
    eng::Vec3 Find_Pos(const std::string& id, eng::Vec3 transPos, bool ischild);

    // The card stops fighting: the marker goes, its opponent is cleared and this behaviour goes inert.
    void Leave();
    bool left() const { return left_; }
    // The fight the object's card takes part in now, or none.
    static Fight* of(const eng::GameObject& obj);

  private:
    void Wind_Up_Done();
    void Land_Blow();
    void Volley();
    void Step_Back();
    void Restart_Timer();
    bool left_ = false;
};

// A card still on the board and not already dead (health 0, its removal pending).
bool fight_alive(const Card* c);

// The damage roll shared by blows and bolts: a miss shows "miss" at the target, a hit its number and the hit
// effect, made from the attacker's templates. `flash` plays the target's hurt flash (blows only).
int roll_damage(Card& target, int min_attack, int max_attack, int attack_get, bool flash,
                const std::string& jumptext, const std::string& effect);

// Removes a card whose health reached 0 exactly once: melee kills complete tasks and send their reports
// first; then it leaves the registry, drops its loot and leaves the board. False when it was already dead.
bool fight_kill(Card& dead, bool melee);

// Takes a card out of its stack for a fight: off the card below, and the cards above it stay behind as a
// stack of their own. Both lists are kept in step and the stacks left behind check their recipes again.
void detach_for_fight(Card& c);

}  // namespace fog
