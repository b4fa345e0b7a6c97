#include "game/combat/monster.h"

namespace fog {
void Monster::start() {}
void Monster::update(float) {}
void Monster::Find_Target() {}
void Monster::Move() {}
}  // namespace fog
