#pragma once
#include "engine/object.h"

namespace fog {

// What the platform tells the game scene about the app and the Escape (phone: Back) key.
// Going to the background pauses a running day and saves the board at once; coming back resumes it only if
// the background paused it, so the game is exactly as it was. Losing the window's focus pauses too (the
// player resumes from the pause screen). Escape closes the topmost panel (the book, then the describe
// panel), else it resumes from the pause screen, else it opens the pause screen.
class AppEvents : public eng::Behaviour {
  public:
    void update(float dt) override;
    bool paused_by_background = false;

  private:
    void pause_and_save();
    void back();
};

}  // namespace fog
