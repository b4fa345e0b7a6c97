#include "game/board/progress_bar.h"

namespace fog {

void ProgressBar::update(float) {}
void ProgressBar::on_disable() {}
void ProgressBar::Progress_Start(Card&, float) {}
void ProgressBar::Progress_Stop() {}
bool ProgressBar::running() const { return false; }
eng::Routine ProgressBar::countdown(eng::Ref<Card>) { co_return; }

}  // namespace fog
