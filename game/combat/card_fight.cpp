#include "game/core/card.h"

namespace fog {
bool Card::Check_Fight() { return false; }
bool Card::Check_Fight_Full() { return true; }
void Card::Start_Fight() {}
eng::Vec3 Card::Find_Fight_Pos(eng::Vec3 target_pos) { return target_pos; }
void Card::Hurted() {}
}  // namespace fog
