#include "game/core/game_controller.h"

namespace fog {
void GameController::Click_Day_Load(bool) {}
eng::Routine GameController::Day_Load() { co_return; }
void GameController::Human_Eat(int) {}
void GameController::Human_Hugry_Die() {}
void GameController::To_Sell_Card() {}
void GameController::Ad_Skip_Sell() {}
void GameController::Open_Next_Day_Notice() {}
}  // namespace fog
