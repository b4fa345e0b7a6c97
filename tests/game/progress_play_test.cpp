#include <gtest/gtest.h>

#include "game/progress_fixture.h"

namespace {

using fog::Card;
using fog::CardArray;
using namespace progresstest;

class PlayTest : public ProgressFixture {};

// The way a new player meets the economy: open the starter pack, sell a priced card, pay for the first
// shop pack with the coins and open it.
TEST_F(PlayTest, StarterPackToTheFirstBoughtPack) {
    clear_board();
    gc().task_prefs["task_1"] = 0;
    CardArray& starter = starter_pack();
    size_t n = values().starter_pack.size();
    for (size_t i = 0; i < n; ++i) tap(starter);
    frames(60);
    ASSERT_EQ(gc().all_card_list.size(), n);
    EXPECT_EQ(task(1), 2);
    ASSERT_TRUE(gc().all_card_list[0]->indicator);

    Card* priced = nullptr;
    for (auto& c : gc().all_card_list)
        if (c->price > 0 && c->flag != 0 && c->objectID != kChest) {
            priced = c.get();
            break;
        }
    ASSERT_NE(priced, nullptr);
    int coins_before = gc().coin_count;
    int price = priced->price;
    drop_on(*priced, sell_area());
    EXPECT_EQ(gc().coin_count, coins_before + price);
    EXPECT_EQ(task(4), 2);

    // The sale's coins joined the coin the pack gave: one stack to pay with.
    Card* coin = first_of(kCoin);
    ASSERT_NE(coin, nullptr);
    Card& root = coin->root_card();
    fog::Buy_Btn& shop1 = shop("1");
    ASSERT_GE(static_cast<int>(root.cards.size()), shop1.cost_value);
    int paid = shop1.cost_value;
    size_t before = gc().all_card_list.size();
    drop_on(root, shop1.transform().position());
    EXPECT_EQ(gc().coin_count, coins_before + price - paid);
    EXPECT_EQ(task(5), 2);
    ASSERT_EQ(packs().size(), 1u);
    CardArray& bought = *packs().front();
    EXPECT_FALSE(bought.is_new);
    int count = bought.card_num;
    frames(30);

    for (int i = 0; i < count; ++i) {
        tap(bought);
        frames(30);  // the released card flies clear before the next tap
    }
    EXPECT_EQ(gc().all_card_list.size(), before - static_cast<size_t>(paid) + static_cast<size_t>(count));
    seconds(0.5);
    EXPECT_TRUE(packs().empty());
}

}  // namespace
