#include "game/core/card.h"

namespace fog {
void Card::Eat_Food(int) {}
Card* Card::Find_food() { return nullptr; }
bool Card::Food_Eated(int) { return false; }
}  // namespace fog
