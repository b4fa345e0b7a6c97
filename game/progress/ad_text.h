#pragma once
#include "engine/object.h"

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

}  // namespace fog
