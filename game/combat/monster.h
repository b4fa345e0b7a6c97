#pragma once
#include "engine/object.h"

namespace fog {

class Card;

// Walks an enemy card toward a human and starts the fight when it gets close.
class Monster : public eng::Behaviour {
public:
    eng::Ref<Card> target;
    eng::Ref<Card> cd;
    float wait_time = 0;

    void start() override;
    void update(float dt) override;
    void Find_Target();
    void Move();
};

}  // namespace fog
