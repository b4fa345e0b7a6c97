#include "game/core/card.h"

namespace fog {

eng::Transform& Card::Find_Parent(eng::Transform& a) {
    eng::Transform* t = &a;
    while (t->parent()) t = t->parent();
    return *t;
}

eng::Transform& Card::Find_Child(eng::Transform& a) {
    eng::Transform* t = &a;
    while (t->child_count() == 3) t = t->child(2);
    return *t;
}

eng::Transform& Card::Add_Card(eng::Transform& a) { return Find_Parent(a); }
eng::Transform& Card::Dis_Card(eng::Transform& a) { return Find_Parent(a); }
void Card::Set_Child(eng::Transform&) {}
void Card::Stack_Card() {}
void Card::Check_same() {}
void Card::update(float) {}
void Card::on_pointer_down(const eng::PointerEvent&) {}
void Card::on_pointer_drag(const eng::PointerEvent&) {}
void Card::on_pointer_up(const eng::PointerEvent&) {}
void Card::on_overlap_stay(eng::Area&, eng::Area&) {}
void Card::on_overlap_exit(eng::Area&, eng::Area&) {}

}  // namespace fog
