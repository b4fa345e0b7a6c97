#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

constexpr float kFlight = 0.5f;             // seconds a food card flies to its eater
const eng::Vec3 kMouth{0, -0.3f, -0.001f};  // where it lands: just below the eater, in front of it

// A food card is idle when the timer bar of its stack's root is hidden.
bool idle(Card& f) {
    Card* root = Card::Find_Parent(f.transform()).game_object().get<Card>();
    return !root || !root->bar_shown();
}

}  // namespace

Card* Card::Find_food() {
    GameController& gc = *GameController::instance;
    for (const auto& f : gc.food_card_list)
        if (f && idle(*f) && f->cards.size() <= 1) return f.get();
    for (const auto& f : gc.food_card_list)
        if (f && idle(*f)) return f.get();
    for (const auto& f : gc.food_card_list)
        if (f) return f.get();
    return nullptr;
}

void Card::Eat_Food(int num) {
    GameController& gc = *GameController::instance;
    Card* f = gc.food_card_list.empty() ? nullptr : Find_food();
    if (!f) {
        gc.Human_Hugry_Die();
        return;
    }
    eat_cd = f;

    // Out of the stack below: the rest of that stack is evaluated again without it.
    if (eng::Transform* below = f->transform().parent()) {
        Card* root = Find_Parent(f->transform()).game_object().get<Card>();
        f->Dis_Card(*below);
        f->transform().set_parent(nullptr);
        if (root) root->Check_List();
    }
    // The cards it carries stay where they are, as a stack of their own.
    if (f->cards.size() > 1) {
        std::vector<eng::Transform*> riders;
        const auto& children = f->transform().children();
        for (size_t i = 2; i < children.size(); ++i) riders.push_back(children[i]);
        for (eng::Transform* r : riders) r->set_parent(nullptr);
        f->cards.erase(f->cards.begin() + 1, f->cards.end());
        f->cards_id.erase(f->cards_id.begin() + 1, f->cards_id.end());
        f->note_list_change();
        f->wake();
    }

    // In flight it must not be picked up: a card taken away mid-air would never land and feeding would stall.
    bool could_drag = f->can_drag;
    f->can_drag = false;
    eng::Ref<Card> eater(this);
    eng::Ref<Card> food(f);
    scene()
        .tweens()
        .move(f->game_object(), transform().position() + kMouth, kFlight)
        .on_complete([eater, food, num, could_drag] {
            GameController* gc = GameController::instance;
            if (!gc) return;
            Card* h = eater.get();
            Card* fc = food.get();
            if (!fc) return;
            fc->can_drag = could_drag;
            if (!h) {
                // The eater left the board while the food flew; the next one moved up into its place.
                gc->Human_Eat(num);
                return;
            }
            int b = fc->food_value;
            fc->Food_Eated(h->food_value);
            h->food_value -= b;
            if (h->food_value > 0) {
                h->Eat_Food(num);
                return;
            }
            h->food_value = 0;
            gc->Human_Eat(num + 1);
            if (eater) eater->play(kEat);
        });
}

bool Card::Food_Eated(int human_food) {
    GameController& gc = *GameController::instance;
    if (food_value <= human_food) {
        bool exact = food_value == human_food;
        Destroy_Card(transform(), true, true);
        return exact;
    }
    food_value -= human_food;
    gc.had_food_value -= human_food;
    if (right_text) right_text->set_text(std::to_string(food_value));
    gc.Update_text();
    return true;
}

}  // namespace fog
