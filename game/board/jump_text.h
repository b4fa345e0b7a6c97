#pragma once
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render/components.h"

namespace fog {

// The floating damage number: rises and spreads sideways, pops, fades to half and is gone after 0.8 s.
class JumpText : public eng::Behaviour {
  public:
    static constexpr double kLife = 0.8;

    eng::Ref<eng::SpriteRenderer> sp;
    eng::Ref<eng::Body> rb;
    eng::Ref<eng::TextLabel> text;
    int value = 0;  // set by the maker right after making the object

    void start() override;
};

}  // namespace fog
