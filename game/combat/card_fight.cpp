/*
 * Brings cards into a fight. Check_Fight looks for a live opponent in the stack this card lies
 * over, frees it from that stack and spreads this card's own stack around it. Start_Fight then
 * gives each card that joins a Fight component, which runs the turns from there on.
 */
#include <algorithm>

#include "engine/scene.h"
#include "game/combat/fight.h"
#include "game/core/card.h"
#include "game/core/free_spot.h"
#include "game/core/game_controller.h"

namespace fog {

namespace {

bool is_fighter_kind(int kind) {
    return kind == 2 || kind == 3;
}

}  // namespace

bool Card::Check_Fight() {
    if (flag != 1 || !is_same) return false;
    Card* over = cover_card ? cover_card->get<Card>() : nullptr;
    if (!over) return false;
    eng::Random& random = scene().random();

    // The walk uses a copy because detach_for_fight takes stacks apart. It runs from the end of
    // the list and stops at the first live fighter, so one drop picks at most one new opponent.
    std::vector<eng::Ref<Card>> below = over->cards;
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        Card* o = it->get();
        if (!o || !is_fighter_kind(o->flag) || !fight_alive(o)) continue;
        detach_for_fight(*o);
        fight_target = &o->game_object();
        // An opponent already in a fight keeps its target and its place; only an idle one is
        // nudged and started.
        if (!o->fight_target) {
            o->fight_target = &game_object();
            eng::Vec3 p = o->transform().position();
            float dx = random.real_range(-0.2f, 0.2f);
            float dy = random.real_range(-0.2f, 0.2f);
            o->transform().set_position({p.x + dx, p.y + dy, p.z});
            o->Start_Fight();
        }
        break;
    }
    // A fight_target set before this call also passes, so the stack can still join that fight when
    // no fighter was found below.
    if (!fight_target) return false;

    Card& o = *fight_target->get<Card>();
    std::vector<eng::Ref<Card>> mine = cards;
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
        Card* h = it->get();
        if (!h) continue;
        // The card must leave its parent before it is placed, or it would still hang on the stack.
        if (Card* under = h->parent_card()) {
            h->Dis_Card(under->transform());
            h->transform().set_parent(nullptr);
        }
        // The release puts down only what is still in this card's stack: the cards that leave it for the
        // fight are put down here.
        h->isClick = false;
        h->is_dragging = false;
        h->game_object().layer = "Card";
        if (h->shadow) h->shadow->set_active(false);
        // The position comes before Start_Fight, which records it as the place the card returns to
        // after each blow.
        h->transform().set_position(Find_Fight_Pos(o.transform().position()));
        h->fight_target = &o.game_object();
        h->Start_Fight();
        // Tested after a card has joined, so the first one gets in even when the slots are full.
        // The remaining cards stay stacked.
        if (o.Check_Fight_Full()) break;
    }
    return true;
}

bool Card::Check_Fight_Full() {
    return std::all_of(enemy.begin(), enemy.end(),
                       [](const eng::Ref<Card>& slot) { return static_cast<bool>(slot); });
}

void Card::Start_Fight() {
    show_decoration(Decoration::BattleIcon, true);
    // Fight::of ignores fights that were left, so a card can fight again with a new component,
    // while a running fight keeps its timer and numbers.
    if (Fight::of(game_object())) return;
    Fight& f = game_object().add<Fight>();
    // The fight works with the numbers as they are now; a later change to the card's attack values
    // does not reach it.
    f.health = health;
    f.min_attack_value = min_attack_value;
    f.max_attack_value = max_attack_value;
    f.attack_speed = attack_speed;
    f.attack_get = attack_get;
    f.attack_count = attack_count;
    f.fight_target = fight_target;
    f.init_pos = transform().position();
    int icon_index = Get_icon(objectID);
    f.is_magic = flag == 1 && icon_index >= 4 && icon_index <= 9;
    if (last_cover_card)
        if (Card* last = last_cover_card->get<Card>()) last->Check_List();
}

eng::Vec3 Card::Find_Fight_Pos(eng::Vec3 target_pos) {
    GameController& gc = *GameController::instance;
    eng::Random& random = scene().random();
    for (int attempt = 0; attempt < kSpotDraws; ++attempt) {
        float a = random.real_range(-2, 2);
        float b = random.real_range(-2, 2);
        eng::Vec3 p{target_pos.x + a, target_pos.y + b, 0};
        // The draws cover a square of 4 by 4 and drop its middle. For a target at z 0, offsets 1
        // and 1 give a distance of 1.41 and are refused, while 1.5 and 1.5 give 2.12 and pass if
        // on the board.
        if (eng::distance(p, target_pos) > 1.7f && gc.on_board(p)) return p;
    }
    // An opponent pushed far off the board has no ring of room around it: stand at the nearest board spot.
    return {std::clamp(target_pos.x, gc.min_x, gc.max_x), std::clamp(target_pos.y, gc.min_y, gc.max_y), 0};
}

void Card::Hurted() {
    eng::GameObject* made = decoration(Decoration::White);
    if (!made) return;
    made->set_active(true);
    // The callback holds a Ref, since the decoration may be gone when the 0.1 s are over.
    eng::Ref<eng::GameObject> flash = made;
    scene().after(*this, 0.1, [flash] {
        if (flash) flash->set_active(false);
    });
}

}  // namespace fog
