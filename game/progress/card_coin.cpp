#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/card_ids.h"
#include "game/core/game_controller.h"
#include "game/progress/ad_text.h"
#include "game/progress/buy_btn.h"

namespace fog {

namespace {

// Takes a card that is the top of its stack off the board: out of the lists below, off its parent, out of
// the registry, and destroyed at the end of the frame.
void remove_top_card(Card& c, GameController& gc) {
    if (Card* below = c.parent_card()) c.Dis_Card(below->transform());
    c.transform().set_parent(nullptr);
    gc.Dis_Card_To_All(c, true);
    c.scene().destroy(c.game_object());
}

Buy_Btn* button_of(const eng::Ref<eng::GameObject>& obj) {
    return obj ? obj->get<Buy_Btn>() : nullptr;
}

constexpr eng::Color kGain{1, 0.86f, 0.3f, 1};
constexpr eng::Color kShort{1, 0.45f, 0.38f, 1};

// Coins gained: the amount rises from where they went, with the coin sound.
void coins_gained(GameController& gc, eng::Vec3 at, int n) {
    if (n <= 0) return;
    float_note(gc.scene(), at, "+" + std::to_string(n), kGain);
    if (gc.audio) gc.audio->play("coin");
}

// A purchase short of coins says how many are missing at the button.
void coins_short(GameController& gc, const Buy_Btn& btn, int missing) {
    const std::string text =
        missing == 1 ? gc.Get("ui_coin_missing") : gc.Get("ui_coins_missing", {std::to_string(missing)});
    float_note(gc.scene(), btn.transform().position(), text, kShort);
}

}  // namespace

void Card::Sell_Card() {
    GameController& gc = *GameController::instance;
    eng::Scene& sc = scene();
    eng::Vec3 at = transform().position();
    eng::GameObject* area = cover_card.get();
    if (!area || area->layer != "Sell") {
        eng::Area* under = sc.physics().overlap_point(at.xy(), "Sell");
        area = under ? &under->game_object() : area;
    }
    eng::Vec3 area_pos = area ? area->transform().position() : at;

    // Top first, so every card processed is the top of what is left.
    std::vector<eng::Ref<Card>> stack = cards;
    int gained = 0;
    for (size_t i = stack.size(); i-- > 0;) {
        Card* cd = stack[i].get();
        if (!cd) continue;
        if (cd->price != 0) {
            gained += cd->price;
            for (int k = 0; k < cd->price; ++k) {
                eng::Vec3 spot = Find_Pos(ids::kCoin, at, true);
                Ins_Card(ids::kCoin, at, spot);
            }
            Destroy_Card(cd->transform(), true, true);
            gc.Task_upgrade(4);
        } else {
            // Unsellable: it stays on the board, pushed below the sell area, and is put down with the
            // drop (the drop's own clean-up only reaches the cards still above the dragged one).
            if (Card* below = cd->parent_card()) cd->Dis_Card(below->transform());
            cd->transform().set_parent(nullptr);
            cd->isClick = false;
            cd->game_object().layer = "Card";
            if (cd->shadow) cd->shadow->set_active(false);
            float a = sc.random().real_range(-1, 1);
            float b = sc.random().real_range(2, 4);
            sc.tweens().move(cd->game_object(), {area_pos.x - a, area_pos.y - b, area_pos.z}, 0.5f);
        }
    }
    coins_gained(gc, area_pos, gained);
}

void Card::Buy_Card(int f) {
    GameController& gc = *GameController::instance;
    Buy_Btn* btn = button_of(gc.cover_card);
    if (!btn) btn = button_of(cover_card);
    if (!btn) return;
    if (!btn->pack_entry()) {
        eng::log::warn("shop button {} has no valid pack entry; nothing is sold", btn->flag);
        return;
    }
    int c = btn->cost_value;

    if (f == 6) {
        if (objectID != ids::kCoinChest || cards.size() != 1) return;
        if (price < c) {
            coins_short(gc, *btn, c - price);
            return;
        }
        price -= c;
        if (left_text) left_text->set_text(std::to_string(price));
        btn->Buy_Click();
        gc.coin_count -= c;
        gc.Update_text();
        return;
    }
    if (f != 0) return;
    if (static_cast<int>(cards.size()) < c) {
        eng::log::debug("金币不足");
        coins_short(gc, *btn, c - static_cast<int>(cards.size()));
        return;
    }
    std::vector<eng::Ref<Card>> stack = cards;
    int removed = 0;
    for (size_t i = stack.size(); i-- > 0 && removed < c;) {
        if (Card* coin = stack[i].get()) {
            remove_top_card(*coin, gc);
            ++removed;
        }
    }
    btn->Buy_Click();
}

void Card::Deposit_Coins(Card& chest) {
    if (flag != 0 || chest.objectID != ids::kCoinChest) return;
    GameController& gc = *GameController::instance;
    std::vector<eng::Ref<Card>> stack = cards;
    int k = 0;
    for (size_t i = stack.size(); i-- > 0;) {
        if (Card* coin = stack[i].get()) {
            remove_top_card(*coin, gc);
            ++k;
        }
    }
    chest.price += k;
    if (chest.left_text) chest.left_text->set_text(std::to_string(chest.price));
    gc.coin_count += k;
    gc.Update_text();
    coins_gained(gc, chest.transform().position(), k);
}

}  // namespace fog
