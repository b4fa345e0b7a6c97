#include "game/core/game_controller.h"

namespace fog {
void GameController::Task_upgrade(int) {}
}  // namespace fog
