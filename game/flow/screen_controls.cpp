#include "game/core/game_controller.h"

namespace fog {
void GameController::Game_Stop() {}
void GameController::Game_Continue() {}
void GameController::Game_Restart() {}
void GameController::Game_Quit() {}
void GameController::Game_Quick() {}
void GameController::Click_Task_Show() {}
void GameController::Click_Task_Hide() {}
void GameController::Describle_text_Update(Card&) {}
void GameController::Describle_array_Update(Buy_Btn&) {}
}  // namespace fog
