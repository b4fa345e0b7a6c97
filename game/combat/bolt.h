#pragma once
#include <string>
#include <vector>

#include "engine/object.h"

namespace fog {

class Card;
class Fight;

// One magic projectile: flies a curve of ten steps to where its target stood at launch, then hits.
class Bolt : public eng::Behaviour {
  public:
    static constexpr int kPoints = 10;
    static constexpr double kLinger = 0.1;  // the bolt stays this long after its hit

    eng::Vec3 target_pos{};
    eng::Ref<Fight> fight;
    int min_attack_value = 0;
    int max_attack_value = 0;
    int attack_get = 0;
    eng::Ref<Card> target_cd;
    eng::Ref<Card> cd;
    std::string effect = "Effect";
    std::string jumptext = "JumpText";
    std::vector<eng::Vec3> path;
    int i = 0;
    float time = 0;

    void start() override;
    void Move();
    int Damage();

  private:
    void Hit();
    bool done_ = false;
};

}  // namespace fog
