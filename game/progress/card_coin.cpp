#include "game/core/card.h"

namespace fog {
void Card::Sell_Card() {}
void Card::Buy_Card(int) {}
void Card::Deposit_Coins(Card&) {}
}  // namespace fog
