#pragma once
#include <string>

#include "engine/object.h"

namespace fog {

// The free-coin control: one rewarded advert gives one coin on the board, as many a day as the network
// allows; once they are used up the control says so until the next day.
class Ad : public eng::Behaviour {
  public:
    void Click();
    void Spawn_Card();
    void update(float dt) override;

  private:
    int shown_ = -1;  // whether the label shows the used-up text (1) or the offer (0); -1 before the first
};

// Places the advert-not-ready note at an advert control, as its child. Every advert control of the game
// uses it when no advert is ready.
eng::GameObject* show_ad_not_ready(eng::Transform& control);
// The same note with another text: the day's adverts of a capped use are used up.
void set_note_text(eng::GameObject& note, const std::string& text);

}  // namespace fog
