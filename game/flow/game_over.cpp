#include "game/core/game_controller.h"

namespace fog {
void GameController::Ad_To_Reborn() {}
void GameController::No_Reborn() {}
void GameController::Check_Gameover() {}
void GameController::Show_GameOver() {}
void GameController::Click_BloodMoon() {}
}  // namespace fog
