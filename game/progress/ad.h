#pragma once
#include "engine/object.h"

namespace fog {

// The free-coin control: one rewarded advert gives one coin on the board.
class Ad : public eng::Behaviour {
  public:
    void Click();
    void Spawn_Card();
};

// Places the advert-not-ready note at an advert control, as its child. Every advert control of the game
// uses it when no advert is ready.
eng::GameObject* show_ad_not_ready(eng::Transform& control);

}  // namespace fog
