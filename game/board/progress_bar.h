#pragma once
#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"

namespace fog {

class Card;

// The timer bar over a producing stack; its countdown drives the production (Card::Get_Card).
class ProgressBar : public eng::Behaviour {
public:
    eng::Ref<eng::FillImage> bar;
    float load_time = 0;
    float current_time = 0;
    bool isload = true;  // a bar that never ran loads the recipe's time at its first start
    int card_num = 0;

    void update(float dt) override;
    void on_disable() override;
    void Progress_Start(Card& cd, float time);
    void Progress_Stop();
    bool running() const;

private:
    eng::Routine countdown(eng::Ref<Card> cd);
    eng::RoutineId routine_ = 0;
};

}  // namespace fog
