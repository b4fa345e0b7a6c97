#include <gtest/gtest.h>

#include <algorithm>

#include "game/progress/ad.h"
#include "game/progress_fixture.h"

namespace {

using fog::Card;
using namespace progresstest;

class CoinTest : public ProgressFixture {
  protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        clear_board();
    }
    // Shop button "2" at a price of its own, so each case picks its numbers.
    fog::Buy_Btn& priced_shop(int price) {
        fog::Buy_Btn& b = shop("2");
        b.cost_value = price;
        return b;
    }
    fog::Card& filled_chest(int deposit) {
        Card& chest = spawn(kChest, {-2, -1, 0});
        auto stack = coins(deposit, {2, -1, 0});
        drag(strip(*stack[0]), strip(chest));
        frames(40);
        return chest;
    }
};

struct PayCase {
    int coins;
    int price;
    int left;
    bool bought;
};

class PayTest : public CoinTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PayTest, CoinsDroppedOnAShopButtonPayFromTheTop) {
    const PayCase& c = GetParam();
    fog::Buy_Btn& b = priced_shop(c.price);
    auto stack = coins(c.coins, {0, -1, 0});
    drop_on(*stack[0], b.transform().position());
    EXPECT_EQ(count_of(kCoin), c.left);
    EXPECT_EQ(gc().coin_count, c.left);
    EXPECT_EQ(gc().coin_text->text(), std::to_string(c.left));
    EXPECT_EQ(packs().size(), c.bought ? 1u : 0u);
    if (c.left > 0 && c.bought) {
        // The coins below the paid ones stay one stack, with the bottom coin as its root.
        EXPECT_EQ(stack[0]->cards.size(), static_cast<size_t>(c.left));
        EXPECT_TRUE(stack[0]->game_object().active_self());
    }
    EXPECT_EQ(logged("金币不足"), !c.bought);
}

INSTANTIATE_TEST_SUITE_P(Prices, PayTest,
                         ::testing::Values(PayCase{7, 5, 2, true}, PayCase{5, 5, 0, true},
                                           PayCase{3, 5, 3, false}, PayCase{25, 25, 0, true},
                                           PayCase{30, 12, 18, true}));

TEST_F(CoinTest, AShopWithoutAValidPackTakesNoCoins) {
    fog::Table broken;
    for (const auto& [k, v] : *gc().arrayRule) broken.add(k, k == "2" ? "2,80000000000002,3x5,6" : v);
    gc().arrayRule = broken;
    fog::Buy_Btn& b = priced_shop(3);
    auto stack = coins(4, {0, -1, 0});
    drop_on(*stack[0], b.transform().position());
    EXPECT_EQ(count_of(kCoin), 4);
    EXPECT_EQ(gc().coin_count, 4);
    EXPECT_TRUE(packs().empty());

    b.flag = "no_such_pack";
    drop_on(*stack[0], b.transform().position());
    EXPECT_EQ(count_of(kCoin), 4);
    EXPECT_TRUE(packs().empty());
}

TEST_F(CoinTest, CoinsDepositIntoTheChestAndSellingItPaysThemBack) {
    Card& chest = filled_chest(10);
    EXPECT_EQ(chest.price, 11);
    EXPECT_EQ(chest.left_text->text(), "11");
    EXPECT_EQ(count_of(kCoin), 0);
    EXPECT_EQ(gc().coin_count, 11);
    EXPECT_EQ(gc().coin_text->text(), "11");

    drop_on(chest, sell_area());
    EXPECT_EQ(count_of(kChest), 0);
    EXPECT_EQ(count_of(kCoin), 11);
    EXPECT_EQ(gc().coin_count, 11);
    std::vector<std::string> done = reports("Task_Finish");
    EXPECT_EQ(std::count(done.begin(), done.end(), "task_4"), 1);
}

TEST_F(CoinTest, TheChestPaysOnlyWhenItHoldsEnoughAndCarriesNothing) {
    Card& chest = filled_chest(6);  // holds 7
    fog::Buy_Btn& b = priced_shop(8);
    drop_on(chest, b.transform().position());
    EXPECT_EQ(chest.price, 7);
    EXPECT_TRUE(packs().empty());

    b.cost_value = 5;
    drop_on(chest, b.transform().position());
    EXPECT_EQ(chest.price, 2);
    EXPECT_EQ(chest.left_text->text(), "2");
    EXPECT_EQ(gc().coin_count, 2);
    EXPECT_EQ(gc().coin_text->text(), "2");
    EXPECT_EQ(packs().size(), 1u);

    // Carrying a card, it cannot pay whatever its price.
    b.cost_value = 1;
    Card& wood = spawn(kWood, {3, -2, 0});
    wood.Set_Child(chest.transform());
    frames(40);
    drop_on(chest, b.transform().position());
    EXPECT_EQ(chest.price, 2);
    EXPECT_EQ(packs().size(), 1u);
}

TEST_F(CoinTest, SellingTurnsPricedCardsIntoCoinsAndPushesTheRestAway) {
    auto stack = make_stack({kVillager, kWood, kTent}, {0, -1, 0});
    Card& villager = *stack[0];
    drop_on(villager, sell_area());
    frames(30);
    EXPECT_EQ(count_of(kWood), 0);
    EXPECT_EQ(count_of(kTent), 0);
    EXPECT_EQ(count_of(kCoin), Card::Get_price(kWood) + Card::Get_price(kTent));
    EXPECT_EQ(gc().coin_count, count_of(kCoin));
    EXPECT_EQ(reports("Task_Finish"), (std::vector<std::string>{"task_4", "task_4"}));

    // The villager has no price: it stays, alone, below the sell area.
    ASSERT_EQ(count_of(kVillager), 1);
    EXPECT_EQ(villager.cards.size(), 1u);
    EXPECT_EQ(villager.transform().parent(), nullptr);
    eng::Vec3 p = villager.transform().position();
    eng::Vec3 area = sell_area();
    EXPECT_LE(std::abs(p.x - area.x), 1.01f);
    EXPECT_LE(p.y, area.y - 2 + 0.01f);
    EXPECT_GE(p.y, area.y - 4 - 0.01f);
}

TEST_F(CoinTest, AnUnsellableCardRidingOnASoldOneCanBeTakenAgain) {
    auto stack = make_stack({kWood, kVillager}, {0, -1, 0});
    Card& villager = *stack[1];
    drop_on(*stack[0], sell_area());
    frames(40);
    ASSERT_EQ(count_of(kWood), 0);
    ASSERT_EQ(count_of(kVillager), 1);
    // Put down with the rest of the drop, not left held: it takes part in stacks again.
    EXPECT_FALSE(villager.isClick);
    EXPECT_EQ(villager.game_object().layer, "Card");
    Card& wood = spawn(kWood, villager.transform().position() + eng::Vec3{-2.5f, 0, 0});
    frames(40);
    drag(strip(villager), strip(wood));
    frames(40);
    EXPECT_EQ(wood.cards.size(), 2u);
}

TEST_F(CoinTest, FreeCoinWithoutAnAdvertShowsTheNote) {
    eng::GameObject* btn = scene().find("Ad_Coin");
    ASSERT_NE(btn, nullptr);
    btn->get<fog::Control>()->on_click();
    EXPECT_EQ(reports("Click_Ad_Coin"), std::vector<std::string>{"1"});
    EXPECT_EQ(count_of(kCoin), 0);
    ASSERT_EQ(btn->transform().child_count(), 2);  // its text, then the note
    eng::Ref<eng::GameObject> note(&btn->transform().child(1)->game_object());
    EXPECT_EQ(note->transform().local_position(), eng::Vec3{});
    frames(30);
    ASSERT_TRUE(note);
    EXPECT_GT(note->transform().local_position().y, 0);
    seconds(1.1);
    EXPECT_FALSE(note);
}

TEST_F(CoinTest, AWatchedAdvertGivesOneCoinAClosedOneNone) {
    eng::GameObject* btn = scene().find("Ad_Coin");
    make_advert_ready();
    btn->get<fog::Control>()->on_click();
    finish_advert(false);
    EXPECT_EQ(count_of(kCoin), 0);
    EXPECT_TRUE(logged("on reward hiden callback "));
    EXPECT_TRUE(reports("Finish_Ad_Coin").empty());

    make_advert_ready();
    btn->get<fog::Control>()->on_click();
    finish_advert(true);
    frames(40);
    EXPECT_EQ(count_of(kCoin), 1);
    EXPECT_EQ(gc().coin_count, 1);
    EXPECT_EQ(reports("Finish_Ad_Coin"), std::vector<std::string>{"1"});
    EXPECT_EQ(btn->transform().child_count(), 1);  // no note when an advert was ready
}

TEST_F(CoinTest, FreeCoinsStopAtTheDaysCapAndTheControlSaysSo) {
    publisher.free_coin_cap = 2;
    eng::GameObject* btn = scene().find("Ad_Coin");
    auto label = [&] { return btn->get_in_children<eng::TextLabel>()->text(); };
    frames(1);
    const std::string offer = label();
    EXPECT_EQ(offer, gc().Get("ui_free_coin"));
    for (int i = 0; i < 2; ++i) {
        make_advert_ready();
        btn->get<fog::Control>()->on_click();
        finish_advert(true);
    }
    frames(40);
    EXPECT_EQ(count_of(kCoin), 2);
    EXPECT_EQ(label(), gc().Get("ui_free_coin_none"));

    make_advert_ready();
    btn->get<fog::Control>()->on_click();
    EXPECT_FALSE(publisher.showing());
    ASSERT_EQ(btn->transform().child_count(), 2);  // its text, then the note
    EXPECT_EQ(btn->transform().child(1)->game_object().get_in_children<eng::TextLabel>()->text(),
              gc().Get("ui_free_coin_used_up"));
    EXPECT_EQ(reports("Click_Ad_Coin").size(), 3u);
    EXPECT_EQ(reports("Finish_Ad_Coin").size(), 2u);

    gc().day_num += 1;
    frames(1);
    EXPECT_EQ(label(), offer);
    btn->get<fog::Control>()->on_click();
    EXPECT_TRUE(publisher.showing());
}

TEST_F(CoinTest, OneFreeCoinLandsOnTheBoard) {
    eng::GameObject* btn = scene().find("Ad_Coin");
    btn->get<fog::Ad>()->Spawn_Card();
    frames(40);
    ASSERT_EQ(count_of(kCoin), 1);
    EXPECT_EQ(gc().coin_count, 1);
    eng::Vec3 p = first_of(kCoin)->transform().position();
    EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
}

class ShopTest : public CoinTest {};

TEST_F(ShopTest, BuyingPackOneReloadsThePriceAndCompletesTaskFive) {
    fog::Buy_Btn& b = shop("1");
    EXPECT_EQ(b.cost_value, values().shop_buttons.front().cost_value);
    EXPECT_EQ(b.cost_text->text(), std::to_string(b.cost_value));
    std::string label = b.cost_text->text();
    auto entry = fog::parse_pack_entry(*gc().arrayRule->find("1"));
    ASSERT_TRUE(entry);

    eng::GameObject* obj = b.Buy_Click();
    ASSERT_NE(obj, nullptr);
    auto& pack = *obj->get<fog::CardArray>();
    EXPECT_FALSE(pack.is_new);
    EXPECT_EQ(pack.card_num, entry->card_num);
    EXPECT_EQ(pack.id_list, entry->ids);
    EXPECT_EQ(pack.percent_list, entry->bounds);
    EXPECT_EQ(pack.text->text(), gc().Get("pack_1_name"));
    EXPECT_NEAR(pack.spawn_pos.y, b.transform().position().y - 2, 1e-4);
    EXPECT_LE(std::abs(pack.spawn_pos.x - b.transform().position().x), 1.5f + 1e-4);
    EXPECT_EQ(b.cost_value, entry->cost);
    EXPECT_EQ(b.cost_text->text(), label);
    EXPECT_EQ(task(5), 2);
    EXPECT_EQ(task(6), 1);

    frames(30);
    EXPECT_EQ(pack.num_text->text(), std::to_string(entry->card_num));
    EXPECT_NEAR(pack.transform().position().y, std::min(pack.spawn_pos.y, gc().max_y), 1e-3);
}

TEST_F(ShopTest, ButtonsLightUpWhileACardIsDraggedAndCatchTheDrop) {
    fog::Buy_Btn& b = shop("3");
    Card& coin = spawn(kCoin, {0, -1, 0});
    EXPECT_FALSE(fogtest::shown(b.frame));
    press(strip(coin));
    move(strip(coin) + eng::Vec3{0.5f, 0.5f, 0});
    EXPECT_TRUE(fogtest::shown(b.frame));
    EXPECT_EQ(b.frame_sp->color, eng::Color::rgb255(200, 200, 200));
    move(b.transform().position() + eng::Vec3{0, 0.6f, 0});
    frames(1);
    EXPECT_EQ(b.frame_sp->color, (eng::Color{1, 1, 0, 1}));
    EXPECT_EQ(gc().cover_card.get(), &b.game_object());
    release(b.transform().position() + eng::Vec3{0, 0.6f, 0});
    frames(1);
    EXPECT_FALSE(fogtest::shown(b.frame));
}

TEST_F(ShopTest, PressingAButtonBuysNothing) {
    fog::Buy_Btn& b = shop("1");
    press(b.transform().position());
    frames(6);
    EXPECT_LT(b.transform().local_scale().x, 0.95f);
    release(b.transform().position());
    frames(10);
    EXPECT_NEAR(b.transform().local_scale().x, 1.0f, 1e-3);
    EXPECT_TRUE(packs().empty());
    EXPECT_EQ(task(5), 0);
}

}  // namespace
