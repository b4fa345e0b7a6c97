#include "game/core/game_controller.h"

namespace fog {
void GameController::LoadData() {}
}  // namespace fog
