#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/components.h"

namespace fog {

// The advert-not-ready note: rises, fades to half and is gone after a second.
class AdText : public eng::Behaviour {
  public:
    static constexpr float kLife = 1.0f;
    // One world unit; on screen, the pixels a world unit spans at the starting zoom.
    static constexpr float kRiseWorld = 1.0f;
    static constexpr float kRiseScreen = 90.0f;

    void start() override;
};

// A note that rises from a board position and fades as the advert-not-ready note does: "+3" over the sell
// box, "2 more coins needed" at a shop button.
void float_note(eng::Scene& scene, eng::Vec3 world, const std::string& text, eng::Color color);

}  // namespace fog
