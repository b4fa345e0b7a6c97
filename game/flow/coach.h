#pragma once
#include <map>
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

class GameController;

// Teaches the first loop and answers the player's actions: the tip strip (the next step after the first
// berry: stew it, sell a card, buy a pack, feed at night), the banner of a finished task and the badge of
// rewards waiting on the book button. One tip shows at a time: a strip tip retires the board's pointers.
class Coach : public eng::Behaviour {
  public:
    static Coach* instance;
    static constexpr float kBannerSeconds = 2.5f;

    eng::Ref<eng::GameObject> tip;
    eng::Ref<eng::TextLabel> tip_text;
    eng::Ref<eng::GameObject> banner;
    eng::Ref<eng::TextLabel> banner_text;
    eng::Ref<eng::GameObject> badge;
    eng::Ref<eng::TextLabel> badge_text;

    // What shows now, for dumps and tests: the tip's text key ("" when none), the banner's task key ("" when
    // none) and the number on the badge.
    std::string tip_key;
    std::string banner_task;
    int rewards_waiting = 0;

    ~Coach() override;
    void awake() override;
    void update(float dt) override;

  private:
    std::string pick_tip(const GameController& gc) const;
    void watch_tasks(const GameController& gc);
    void retire_pointers();

    std::map<std::string, int> seen_;  // task states as last seen; empty until the board has loaded
    bool seeded_ = false;
    float banner_left_ = 0;
    int tip_day_ = 0;  // the day the tip's text was written for
};

}  // namespace fog
