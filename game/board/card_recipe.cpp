#include "game/core/card.h"
#include "engine/scene.h"

namespace fog {

bool Card::CompareArr(const std::vector<std::string>&, const std::vector<std::string>&) { return false; }
void Card::Check_List() {}
void Card::Dis_Bar(bool) {}
void Card::Get_Card(Card&) {}
void Card::Destroy_Card(eng::Transform&, bool, bool) {}
eng::GameObject& Card::Ins_Card(const std::string&, eng::Vec3, eng::Vec3) { return game_object(); }
eng::Vec3 Card::Find_Pos(const std::string&, eng::Vec3 transPos, bool) { return transPos; }
std::string Card::Find_idea() { return {}; }

}  // namespace fog
