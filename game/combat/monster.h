#pragma once
#include "engine/object.h"
#include "engine/routine.h"

namespace fog {

class Card;

// Walks an enemy card toward a human and starts the fight when it gets close: a pulse, a one-unit step and
// a pause of about a second, again and again.
class Monster : public eng::Behaviour {
  public:
    static constexpr float kEngage = 2.0f;  // closer than this in x and y, the enemy engages

    eng::Ref<Card> target;
    eng::Ref<Card> cd;
    float wait_time = 0;

    void start() override;
    void update(float dt) override;
    void Find_Target();
    void Move();
    eng::Routine Move_Wait();

    // A walking cycle (pulse, step, pause) is under way; at most one runs at a time.
    bool walking() const { return walking_; }

  private:
    void Step();
    void Step_Done();
    void Engage();
    bool ready_ = false;  // the arrival scaling has ended
    bool walking_ = false;
    int cycle_ = 0;  // callbacks of a cycle that was replaced do nothing
};

}  // namespace fog
