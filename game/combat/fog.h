#pragma once
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/render/components.h"
#include "engine/routine.h"

namespace fog {

// A fog area on the board: counts down while the day runs, then releases the enemy group of the day number
// it was made with around itself and goes. Days before 8 have no group: such a fog releases nothing and
// goes. After the blood moon the groups keep growing, one enemy more every four days.
// Which of the six enemy groups (0..5) a fog made with this day number releases; -1 for none and for the
// growing groups after the blood moon.
int fog_group_of(int day);

class Fog : public eng::Behaviour {
  public:
    static constexpr float kReach = 3.0f;  // released enemies land closer than this to the fog

    std::string card = "Card";
    std::vector<std::string> enemy_1, enemy_2, enemy_3, enemy_4, enemy_5, enemy_6;
    eng::Ref<eng::FillImage> bar;
    float load_time = 0;
    float current_time = 0;
    int day_num = 0;
    // Seconds left for a fog restored from a save; below 0 the countdown starts full.
    float resume_at = -1;

    std::string card_id;  // the fog's own card, initialised when the fog wakes

    void awake() override;
    void start() override;
    void update(float dt) override;
    eng::Routine Count_Down();
    void Spawn_Enemy(const std::vector<std::string>& list);
    eng::Vec3 Find_Pos();

    // The group a fog made with this day number releases, or none.
    const std::vector<std::string>* group_for(int day) const;
    bool released() const { return released_; }

    static constexpr int kEndlessFrom = 36;

  private:
    bool released_ = false;
    mutable std::vector<std::string> endless_;
};

}  // namespace fog
