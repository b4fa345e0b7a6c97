#pragma once
#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"

namespace fog {

class Card;

// The timer bar over a producing stack; its countdown drives the production (Card::Get_Card).
class ProgressBar : public eng::Behaviour {
  public:
    static constexpr double kStep = 0.05;  // seconds of game time per countdown step

    eng::Ref<eng::FillImage> bar;
    float load_time = 0;
    float current_time = 0;
    bool isload = true;  // a bar that never ran loads the recipe's time at its first start
    int card_num = 0;
    eng::Ref<Card> card;  // the card it hangs on, which keeps a copy of the numbers for the save

    ~ProgressBar() override;

    // Copies the numbers above to the card; whatever changes them calls it.
    void keep();
    void update(float dt) override;
    void on_enable() override;
    void on_disable() override;
    void Progress_Start(Card& cd, float time);
    void Progress_Stop();
    bool running() const;

  private:
    eng::Routine countdown(eng::Ref<Card> cd);
    void stop_countdown();
    // The countdown runs on the producing card, not on the bar: hiding the bar inside the completion it
    // drives must not tear down the routine that is still executing.
    eng::RoutineId routine_ = 0;
    bool completing_ = false;
};

}  // namespace fog
