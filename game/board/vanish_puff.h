#pragma once
#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

// The short puff where a card leaves the board: swells and fades; DestroyByTime removes it.
class VanishPuff : public eng::Behaviour {
  public:
    static constexpr float kTime = 0.35f;
    eng::Ref<eng::SpriteRenderer> sprite;
    void start() override;
};

}  // namespace fog
