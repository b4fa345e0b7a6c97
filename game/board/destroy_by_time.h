#pragma once
#include "engine/object.h"

namespace fog {

// Removes its object `lifetime` seconds after it first becomes active (effects, puffs).
class DestroyByTime : public eng::Behaviour {
  public:
    float lifetime = 1;
    void start() override;
};

}  // namespace fog
