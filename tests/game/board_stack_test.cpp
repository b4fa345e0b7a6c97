/*
 * Plays touches on the board and checks how stacks form, split, move and come to rest. A stack
 * exists twice: as a chain of transform parents, and as the lists cards and cards_id, in which a
 * card holds itself and those above it; the two must agree after each gesture. A press marks the
 * held cards and the game controller as clicked, and whatever ends the drag must clear both. Later
 * cases leave the gestures behind and let the physics push overlapping cards apart, checking that
 * the pushes end and that cards stay on the board and can be pressed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/random.h"
#include "game/board_fixture.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace {

using boardtest::BoardFixture;
using fog::Card;
using namespace boardtest;

std::vector<std::string> ids_of(const Card& c) {
    return c.cards_id;
}

// is_day_start is not touched here, unlike in the recipe tests; cases that depend on it set it
// themselves.
class StackTest : public BoardFixture {};

TEST_F(StackTest, PickingUpTheSecondOfFourTakesTheCardsAboveIt) {
    auto s = make_stack({kVillager, kWood, kStone, kFire}, {-3, 0, 0});
    Card& root = *s[0];
    Card& second = *s[1];
    // Pressed on its strip, because the cards above cover the rest of it and would be picked up
    // instead.
    press(strip(second));
    EXPECT_EQ(second.transform().parent(), nullptr);
    EXPECT_EQ(ids_of(root), (std::vector<std::string>{kVillager}));
    ASSERT_EQ(root.cards.size(), 1u);
    EXPECT_EQ(ids_of(second), (std::vector<std::string>{kWood, kStone, kFire}));
    // The whole lifted part changes state, not just the card under the finger, while the villager
    // left behind stays as it was.
    for (Card* c : {s[1], s[2], s[3]}) {
        EXPECT_EQ(c->game_object().layer, "Click");
        EXPECT_TRUE(c->isClick);
        EXPECT_TRUE(fogtest::shown(c->shadow));
    }
    EXPECT_FALSE(root.isClick);
    EXPECT_TRUE(gc().isClick);
    // The controller remembers only the lowest of the held cards.
    EXPECT_EQ(gc().click_card.get(), &second);

    move(strip(second) + eng::Vec3{3, -1, 0});
    release(strip(second) + eng::Vec3{3, -1, 0});
    // The release has to undo the held state on all the lifted cards, or they would stay on the
    // Click layer.
    for (Card* c : s) {
        EXPECT_EQ(c->game_object().layer, "Card");
        EXPECT_FALSE(c->isClick);
        EXPECT_FALSE(fogtest::shown(c->shadow));
    }
    EXPECT_FALSE(gc().isClick);
    EXPECT_EQ(gc().click_card.get(), nullptr);
}

TEST_F(StackTest, DroppingThreeOntoTwoMakesOneStackOfFiveInSlots) {
    auto lower = make_stack({kVillager, kWood}, {-3, 0, 0});
    auto upper = make_stack({kStone, kFire, kBush}, {2, 0, 0});
    // Held by its title strip, the one part of the root the cards above it leave free.
    drag(strip(*upper[0]), Card::Find_Child(lower[0]->transform()).position() + eng::Vec3{0, 0.6f, 0});
    // Time for the cards to slide into their slots before the positions are compared.
    frames(30);
    Card& root = *lower[0];
    EXPECT_EQ(ids_of(root), (std::vector<std::string>{kVillager, kWood, kStone, kFire, kBush}));
    ASSERT_EQ(root.cards.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        Card* c = root.cards[i].get();
        // The root lists 5 cards, the next 4, and so on down to 1 for the top card.
        EXPECT_EQ(c->cards.size(), 5 - i);  // every card lists itself and the cards above it
        if (i == 0) continue;
        EXPECT_EQ(c->transform().parent(), &root.cards[i - 1]->transform());
        // Slots are relative to the card below: 0.3 lower, so that its title strip stays visible,
        // and 0.01 nearer to the viewer.
        eng::Vec3 lp = c->transform().local_position();
        EXPECT_NEAR(lp.x, 0, 1e-3);
        EXPECT_NEAR(lp.y, -0.3f, 1e-3);
        EXPECT_NEAR(lp.z, -0.01f, 1e-3);
    }
    EXPECT_EQ(Card::Find_Child(root.transform()).game_object().get<Card>(), root.cards[4].get());
}

// The ids are wood, stone, wood, and the upper wood leaves. Removing the first equal id instead of
// the last entry would leave stone, wood in the root and put the list out of step with the cards.
TEST_F(StackTest, LeavingAStackRemovesTheIdAtTheLeavingCardsPosition) {
    auto s = make_stack({kWood, kStone, kWood}, {-3, 0, 0});
    Card& top = *s[2];
    drag(top.transform().position(), {3, -1, 0});
    EXPECT_EQ(ids_of(*s[0]), (std::vector<std::string>{kWood, kStone}));
    EXPECT_EQ(ids_of(*s[1]), (std::vector<std::string>{kStone}));
    EXPECT_EQ(s[0]->cards[1].get(), s[1]);
}

// is_same describes the whole stack, so a newcomer changes the flag on the cards already there as
// well as its own. Three woods all carry it; one stone added clears it on all four.
TEST_F(StackTest, SameIdsFlagEveryCardAndOneStrangerClearsThemAll) {
    auto s = make_stack({kWood, kWood}, {-3, 0, 0});
    Card& third = spawn(kWood, {2, 0, 0});
    stack(third, *s[0]);
    for (Card* c : {s[0], s[1], &third}) EXPECT_TRUE(c->is_same);
    Card& odd = spawn(kStone, {2, -1.5f, 0});
    stack(odd, *s[0]);
    for (Card* c : {s[0], s[1], &third, &odd}) EXPECT_FALSE(c->is_same);
}

TEST_F(StackTest, ReleaseOverEmptyBoardLeavesTheStackWhereItWasDropped) {
    Card& c = spawn(kWood, {-3, -1, 0});
    drag({-3, -1, 0}, {1, -2, 0});
    frames(5);
    EXPECT_NEAR(c.transform().position().x, 1, 0.05);
    EXPECT_NEAR(c.transform().position().y, -2, 0.05);
    EXPECT_EQ(c.transform().parent(), nullptr);
}

TEST_F(StackTest, DropOnAnEnemyOrWildAnimalDoesNotStack) {
    for (const char* target : {kEnemy, kMiddle}) {
        Card& t = spawn(target, {-3, -1, 0});
        Card& w = spawn(kWood, {3, -1, 0});
        drag({3, -1, 0}, t.transform().position());
        frames(5);
        EXPECT_EQ(w.transform().parent(), nullptr) << target;
        EXPECT_EQ(t.cards.size(), 1u) << target;
        EXPECT_EQ(w.game_object().layer, "Card");
        // Both cards go before the next target takes the same places, and the frame lets the
        // removal finish.
        t.Destroy_Card(t.transform(), true, false);
        w.Destroy_Card(w.transform(), true, false);
        frames(1);
    }
}

TEST_F(StackTest, CardsThatCannotBeDraggedOnlyShowThemselves) {
    Card& m = spawn(kMiddle, {-3, -1, 0});
    eng::Vec3 at = m.transform().position();
    // The gesture asks for 3 units to the right. The card may drift by up to 0.2 but must not
    // follow the finger, and the controller must not be left in a drag.
    drag(at, at + eng::Vec3{3, 0, 0});
    EXPECT_NEAR(m.transform().position().x, at.x, 0.2);
    EXPECT_FALSE(gc().isClick);
    EXPECT_EQ(m.game_object().layer, "Card");
}

// Three stages with the same lake: alone it refuses to move, with the handcart on it the pair
// moves as one stack, and once the handcart is taken off it refuses again.
TEST_F(StackTest, APlaceMovesOnlyWhileAHandcartRidesOnIt) {
    const char* kLake = "80000000000003";
    const char* kHandcart = "60050000000015";
    Card& lake = spawn(kLake, {-3, -1, 0});
    Card& cart = spawn(kHandcart, {3, -1, 0});
    eng::Vec3 at = lake.transform().position();
    drag(at, at + eng::Vec3{2, 0, 0});
    EXPECT_NEAR(lake.transform().position().x, at.x, 0.2) << "a lake stays where it was found";

    stack(cart, lake);
    ASSERT_EQ(lake.cards.size(), 2u);
    // Held by the strip, since the handcart covers the rest of the lake. The finger ends 0.6 above
    // the place where the lake's centre is to go.
    drag(lake.transform().position() + eng::Vec3{0, 0.6f, 0}, eng::Vec3{1, -1.4f, 0});
    frames(20);
    EXPECT_NEAR(lake.transform().position().x, 1, 0.2) << "the handcart carries it";
    EXPECT_EQ(lake.cards.size(), 2u);

    drag(cart.transform().position(), eng::Vec3{4, -2, 0});
    frames(20);
    ASSERT_EQ(lake.cards.size(), 1u);
    // The lake has moved since the first reading, so its place is taken again.
    at = lake.transform().position();
    drag(at, at + eng::Vec3{-2, 0, 0});
    EXPECT_NEAR(lake.transform().position().x, at.x, 0.2) << "without the handcart it stays again";
}

TEST_F(StackTest, CancelledTouchEndsLikeAReleaseAtTheLastPosition) {
    Card& base = spawn(kVillager, {-3, -1, 0});
    Card& w = spawn(kWood, {3, -1, 0});
    press({3, -1, 0});
    for (int i = 1; i <= 10; ++i) move(eng::lerp({3, -1, 0}, base.transform().position(), i / 10.0f));
    // The touch is cancelled while the wood lies over the villager, so the cards must stack just
    // as they would after a release there.
    touch(eng::TouchPhase::Cancelled, base.transform().position());
    frames(20);
    EXPECT_EQ(w.transform().parent(), &base.transform());
    EXPECT_EQ(w.game_object().layer, "Card");
    EXPECT_FALSE(w.isClick);
    EXPECT_FALSE(gc().isClick);
}

// The bottom card of a held pair disappears in mid-drag. No release follows for it, so the drag
// has to end by itself: the controller lets go, the frame on the other stone goes out, and the
// upper stone becomes a root on the Card layer.
TEST_F(StackTest, ACardDestroyedWhileDraggedEndsTheDragAndPutsDownTheCardsAbove) {
    auto s = make_stack({kWood, kStone}, {3, -1, 0});
    Card& other = spawn(kStone, {-3, -1, 0});
    press(strip(*s[0]));
    move(strip(*s[0]) + eng::Vec3{-1, 0, 0});
    ASSERT_TRUE(gc().isClick);
    ASSERT_EQ(s[1]->game_object().layer, "Click");
    s[0]->Destroy_Card(s[0]->transform(), true, false);
    // The removed card is not read from here on; only its former neighbours are.
    frames(2);
    EXPECT_FALSE(gc().isClick);
    EXPECT_FALSE(fogtest::shown(other.frame));
    EXPECT_EQ(s[1]->game_object().layer, "Card");
    EXPECT_FALSE(s[1]->isClick);
    EXPECT_EQ(s[1]->transform().parent(), nullptr);
}

TEST_F(StackTest, ACardDrawnIntoAFightMidDragIsStillPutDown) {
    Card& enemy = spawn(kEnemy, {-5, -3, 0});
    Card& v = spawn(kVillager, {3, -1, 0});
    press({3, -1, 0});
    move({2, -1, 0});
    // Set by hand between move and release, as a fight starting during the drag would do. Letting
    // go must still clear the layer, the flag, the shadow and the controller's reference.
    v.fight_target = &enemy.game_object();
    release({2, -1, 0});
    EXPECT_EQ(v.game_object().layer, "Card");
    EXPECT_FALSE(v.isClick);
    EXPECT_FALSE(fogtest::shown(v.shadow));
    EXPECT_FALSE(gc().isClick);
    EXPECT_EQ(gc().click_card.get(), nullptr);
    v.fight_target = nullptr;
}

// No frame runs between the two calls, so the second one meets a card already counted out. It must
// lower neither the number of held cards nor the register again.
TEST_F(StackTest, RemovingACardTwiceCountsItOutOnce) {
    Card& w = spawn(kWood, {3, -1, 0});
    int held = gc().had_card_value;
    size_t registered = gc().all_card_list.size();
    w.Destroy_Card(w.transform(), true, false);
    w.Destroy_Card(w.transform(), true, false);
    EXPECT_EQ(gc().had_card_value, held - 1);
    EXPECT_EQ(gc().all_card_list.size(), registered - 1);
    frames(1);
}

// Highlight while a card is dragged: which cards frame themselves.
struct HighlightCase {
    const char* dragged;
    const char* other;
    bool framed;
};

class HighlightTest : public BoardFixture, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(HighlightTest, FramesFollowWhatIsDragged) {
    const HighlightCase& hc = GetParam();
    Card& other = spawn(hc.other, {-3, -1, 0});
    spawn(hc.dragged, {3, -1, 0});
    press({3, -1, 0});
    // A short move that stays far from the other card, so a frame has to be the plain grey one and
    // not the yellow of a drop target.
    move({2.5f, -1, 0});
    EXPECT_EQ(fogtest::shown(other.frame), hc.framed);
    if (hc.framed) {
        EXPECT_EQ(other.frame_sp->color, eng::Color::rgb255(200, 200, 200));
    }
    release({2.5f, -1, 0});
    frames(1);
    EXPECT_FALSE(fogtest::shown(other.frame));
}

// Wood offers itself to a stone and a villager to an enemy. Wood has no business with an enemy,
// and the chest is not stacked onto cards, so those two pairs show no frame.
INSTANTIATE_TEST_SUITE_P(Cases, HighlightTest,
                         ::testing::Values(HighlightCase{kWood, kStone, true},
                                           HighlightCase{kVillager, kEnemy, true},
                                           HighlightCase{kWood, kEnemy, false},
                                           HighlightCase{kChest, kStone, false}));

// Merely dragging shows the grey frame; lying over a possible target turns that one yellow and
// records it in cover_card.
TEST_F(StackTest, FrameTurnsYellowOverTheDropTarget) {
    Card& target = spawn(kStone, {-3, -1, 0});
    spawn(kWood, {3, -1, 0});
    press({3, -1, 0});
    for (int i = 1; i <= 10; ++i) move(eng::lerp({3, -1, 0}, target.transform().position(), i / 10.0f));
    frames(1);
    EXPECT_EQ(target.frame_sp->color, (eng::Color{1, 1, 0, 1}));
    EXPECT_EQ(gc().cover_card.get(), &target.game_object());
    release(target.transform().position());
}

// The drop is aimed exactly at the centre of the stone, so the refusal comes from the kind of card
// and not from a miss.
TEST_F(StackTest, TheCoinChestIsNeverStackedOntoCards) {
    Card& target = spawn(kStone, {-3, -1, 0});
    Card& chest = spawn(kChest, {3, -1, 0});
    drag({3, -1, 0}, target.transform().position());
    frames(5);
    EXPECT_EQ(chest.transform().parent(), nullptr);
    EXPECT_EQ(target.cards.size(), 1u);
}

TEST_F(StackTest, BoundsLetADraggedStackRiseAndClampItBackOnRelease) {
    Card& c = spawn(kWood, {0, 0, 0});
    float top = gc().max_y;
    press({0, 0, 0});
    move({0, top + 1.5f, 0});
    // The finger goes 5 above the edge, but a held card follows only to 2.2 above it; after the
    // release it returns to the edge itself.
    move({0, top + 5, 0});
    frames(1);
    EXPECT_NEAR(c.transform().position().y, top + 2.2f, 1e-3);
    release({0, top + 5, 0});
    frames(2);
    EXPECT_NEAR(c.transform().position().y, top, 1e-3);
    EXPECT_NEAR(c.transform().position().z, 0.1f * top, 1e-3);  // lower cards draw in front

    // Sideways the card also comes back: let go 4 units past the right edge, it ends exactly on
    // it.
    drag(c.transform().position(), {gc().max_x + 4, 0, 0});
    frames(2);
    EXPECT_NEAR(c.transform().position().x, gc().max_x, 1e-3);
}

TEST_F(StackTest, ATallStackKeepsItsTopCardOnTheBoard) {
    std::vector<std::string> ten(10, kFire);
    auto s = make_stack(ten, {0, -2, 0});
    // Ten cards need nine slots of 0.3 above the root, which makes 2.7. Dropped below the board,
    // the root therefore stops at min_y + 2.7, and its top card lies exactly at min_y.
    drag(s[0]->transform().position() + eng::Vec3{0, 0.6f, 0}, {0, gc().min_y - 3, 0});
    frames(5);
    EXPECT_NEAR(s[0]->transform().position().y, gc().min_y + 2.7f, 1e-3);
}

// A settled card is not updated each frame, yet still keeps to the board and to the room its stack needs.
TEST_F(StackTest, CardsAtRestStillFollowTheBoundsAndTheirStack) {
    Card& loose = spawn(kWood, {2, 0, 0});
    Card& root = spawn(kStone, {-2, gc().min_y, 0});
    // Two frames are enough for cards that have nothing to do to settle.
    frames(2);
    EXPECT_TRUE(loose.resting());
    EXPECT_TRUE(root.resting());

    // Bounds changed from outside, as a storage level does: the cards outside them come back.
    gc().max_x = 1;
    frames(2);
    EXPECT_NEAR(loose.transform().position().x, 1, 1e-4);

    // A card stacked onto a root at the bottom edge: the root rises to keep room for it.
    Card& above = spawn(kWood, {-4, 0, 0});
    above.Set_Child(root.transform());
    frames(2);
    // One card above the root needs one slot, hence 0.3.
    EXPECT_NEAR(root.transform().position().y, gc().min_y + 0.3f, 1e-4);

    // Settled again, every card rests (the slide into the slot ends in ever smaller steps; near zero they
    // take a few seconds); moving one wakes that one alone.
    EXPECT_TRUE(run_until(600, [&] { return above.resting(); }));
    EXPECT_TRUE(loose.resting());
    EXPECT_TRUE(root.resting());
    // A position set from outside must wake the card, or its depth would never be brought up to
    // date. Depth is 0.1 times y, so y = -1 gives -0.1.
    loose.transform().set_position({0, -1, 0});
    EXPECT_FALSE(loose.resting());
    EXPECT_TRUE(root.resting());
    frames(2);
    EXPECT_NEAR(loose.transform().position().z, -0.1f, 1e-4);  // its draw depth follows the move
    EXPECT_TRUE(loose.resting());
}

TEST_F(StackTest, DraggedRootDrawsInFrontOfEverything) {
    Card& c = spawn(kWood, {0, 0, 0});
    press({0, 0, 0});
    move({0.5f, 0, 0});
    // Depth on the board is a tenth of y, so a fixed -10 puts a held root in front of any card
    // lying there.
    EXPECT_FLOAT_EQ(c.transform().position().z, -10);
    release({0.5f, 0, 0});
}

TEST_F(StackTest, OverlappingCardsPushApartAtTwoOverTheirStackSize) {
    // The centres differ only in x, by 0.4, so the push has no upward part: one card goes left at
    // 2 and the other right at 2.
    Card& a = spawn(kWood, {0, -1, 0}, false);
    Card& b = spawn(kStone, {0.4f, -1, 0}, false);
    frames(2);
    // Along the line through the centres, at speed 2.
    EXPECT_NEAR(a.rb->velocity().x, -2, 0.05);
    EXPECT_NEAR(b.rb->velocity().x, 2, 0.05);
    EXPECT_NEAR(a.rb->velocity().y, 0, 0.05);
    frames(120);
    EXPECT_GT(b.transform().position().x - a.transform().position().x, 1.0f);
    EXPECT_NEAR(a.rb->velocity().x, 0, 0.05);  // apart again, the body slows to a stop

    // A card touching only the root's title strip pushes the whole stack of three at 2/3.
    auto s = make_stack({kFire, kFire, kFire}, {-4, -1, 0});
    // The single card sits 1.3 above the root's centre and so reaches just its upper part. Speed
    // is 2 divided by the size of the card's own stack: the three fires move at 2/3, downwards,
    // and the single card at the full 2.
    Card& single = spawn(kWood, {-3.6f, 0.3f, 0}, false);
    frames(2);
    EXPECT_NEAR(s[0]->rb->velocity().length(), 2.0f / 3.0f, 0.02);
    EXPECT_LT(s[0]->rb->velocity().y, 0);
    EXPECT_NEAR(single.rb->velocity().length(), 2, 0.02);
}

// The wood first passes over a stone, which becomes the drop target, and is then taken on to the
// sell area. A target remembered from the way must not win: the wood is sold for one coin and the
// stone stays alone.
TEST_F(StackTest, ReleaseOverTheSellAreaSellsEvenRightAfterPassingAStack) {
    eng::GameObject* sell = scene().find("Sell_Area");
    ASSERT_NE(sell, nullptr);
    Card& stone = spawn(kStone, {2, -1, 0});
    spawn(kWood, {-2, -1, 0});
    int coins = count_of(kCoin);
    press({-2, -1, 0});
    for (int i = 1; i <= 8; ++i) move(eng::lerp({-2, -1, 0}, stone.transform().position(), i / 8.0f));
    frames(1);
    ASSERT_EQ(gc().cover_card.get(), &stone.game_object());  // highlighted on the way
    // The second leg starts where the first one ended, so the finger makes no jump.
    eng::Vec3 from = stone.transform().position(), to = sell->transform().position();
    for (int i = 1; i <= 8; ++i) move(eng::lerp(from, to, i / 8.0f));
    release(to);
    frames(40);
    EXPECT_EQ(count_of(kWood), 0);
    EXPECT_EQ(count_of(kCoin), coins + 1);
    EXPECT_EQ(stone.cards.size(), 1u);
}

TEST_F(StackTest, ReleaseOfEqualCoinsOverAShopButtonPays) {
    eng::GameObject* shop = scene().find("Buy_Btn_1");
    ASSERT_NE(shop, nullptr);
    auto coins = make_stack({kCoin, kCoin}, {-2, -1, 0});
    // Brings is_same up to date for the pair, since the stack was built in place and not by a
    // drop.
    coins[1]->Check_same();
    int before = count_of(kCoin);
    // The finger holds the strip, so aiming 0.6 above the button puts the centre of the lower coin
    // on it.
    drag(strip(*coins[0]), shop->transform().position() + eng::Vec3{0, 0.6f, 0});
    frames(5);
    EXPECT_EQ(count_of(kCoin), before - 2);
    EXPECT_FALSE(gc().isClick);
}

// Held over another card for a while and let go beside it, a card is still pushed off it: while dragged
// its pair does not come to rest.
TEST_F(StackTest, ACardHeldOverAnotherAndDroppedBesideItIsPushedOff) {
    Card& still = spawn(kStone, {0, -1, 0});
    Card& held = spawn(kWood, {3, -1, 0});
    press(strip(held));
    // The finger stops at y = -0.4, which leaves the centre of the wood at about (0.8, -1): beside
    // the stone at (0, -1) but still overlapping it.
    for (int i = 1; i <= 8; ++i) move(eng::lerp(strip(held), eng::Vec3{0.8f, -0.4f, 0}, i / 8.0f));
    seconds(2);
    release(eng::Vec3{0.8f, -0.4f, 0});
    // The drop must not have stacked the cards, or the distance measured below would say nothing
    // about the push.
    ASSERT_EQ(held.transform().parent(), nullptr);
    seconds(1);
    EXPECT_GT(std::abs(held.transform().position().x - still.transform().position().x), 1.0f);
}

// A board fuller than its cards can lie apart on (60 cards cover 1.1 times it): the pushes come to rest
// instead of going on for as long as the game runs, and every card can still be pressed somewhere, on the
// board.
TEST_F(StackTest, ACrowdedBoardComesToRestWithEveryCardInReach) {
    gc().is_day_start = true;
    // A fixed seed gives the same crowded layout on each run.
    eng::Random r(5);
    std::vector<Card*> cards;
    for (int i = 0; i < 60; ++i)
        cards.push_back(
            &spawn(i % 2 ? kWood : kStone,
                   {r.real_range(gc().min_x, gc().max_x), r.real_range(gc().min_y, gc().max_y), 0}, false));
    seconds(20);
    EXPECT_EQ(scene().physics().touching_pairs(), 0u);
    eng::Camera& cam = *scene().main_camera();
    for (Card* c : cards) {
        const eng::Vec3 p = c->transform().position();
        EXPECT_EQ(c->rb->velocity(), eng::Vec2{}) << c->objectID << " at " << p.x << "," << p.y;
        EXPECT_TRUE(gc().on_board(p)) << p.x << "," << p.y;
        bool pressable = false;
        // Tries a grid of 5 by 5 points around the centre, up to 0.5 sideways and 0.66 up or down.
        // With i = 7 the column is 2 and the row 1, so the point is 0 across and 0.33 below. One
        // point that reaches this card is enough.
        for (int i = 0; i < 25 && !pressable; ++i) {
            const eng::Vec3 at = p + eng::Vec3{(i % 5 - 2) * 0.25f, (i / 5 - 2) * 0.33f, 0};
            pressable = scene().pointer_target(cam.world_to_screen(at)) == &c->game_object();
        }
        EXPECT_TRUE(pressable) << c->objectID << " is covered at " << p.x << "," << p.y;
    }
}

// Two cards held on one spot by the board's clamp (both pushed into a corner, say) have no push between
// them: the front one, a place or a wild animal that cannot be lifted, would hide the other for good.
struct OneSpotCase {
    // Used as the readable part of the test's name.
    const char* name;
    const char* front;  // registered last: drawn and pressed first
    float x, y;         // 1 = max, -1 = min, 0 = the board's middle, per axis
};

class OneSpotTest : public BoardFixture, public ::testing::WithParamInterface<OneSpotCase> {};

TEST_P(OneSpotTest, CardsOnOneSpotComeApartAndEachCanBePressed) {
    const OneSpotCase& c = GetParam();
    gc().is_day_start = true;
    // Turns -1, 0 and 1 into the lower bound, the middle and the upper bound; x = -1 and y = -1
    // thus give the bottom left corner.
    auto at = [](float k, float lo, float hi) { return k < 0 ? lo : k > 0 ? hi : (lo + hi) / 2; };
    const eng::Vec3 spot{at(c.x, gc().min_x, gc().max_x), at(c.y, gc().min_y, gc().max_y), 0};
    // The order matters: the card spawned second lies in front and hides the first.
    Card& back = spawn(kBush, spot, false);
    Card& front = spawn(c.front, spot, false);
    seconds(3);
    eng::Camera& cam = *scene().main_camera();
    // Stricter than on the crowded board: a press on the very centre of each card has to reach
    // that card, so neither may still cover the other's middle.
    for (Card* card : {&back, &front}) {
        const eng::Vec3 p = card->transform().position();
        EXPECT_EQ(scene().pointer_target(cam.world_to_screen(p)), &card->game_object())
            << card->objectID << " is covered at " << p.x << "," << p.y;
        EXPECT_TRUE(gc().on_board(p)) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, OneSpotTest,
                         ::testing::Values(OneSpotCase{"WildAnimalInTheBottomLeftCorner", kMiddle, -1, -1},
                                           OneSpotCase{"PlaceInTheTopRightCorner", "80000000000003", 1, 1},
                                           OneSpotCase{"CardInTheBoardsMiddle", kWood, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A fresh board has room to spare: the starter pack's cards, opened in an upright phone window, and the
// stack the first task makes, end with no card lying over another.
class RoomyBoardTest : public BoardFixture, public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    // Cards of different stacks whose boxes overlap, by name.
    std::vector<std::string> overlapping() {
        // Looks at each pair once, as j starts behind i.
        std::vector<std::string> out;
        const auto& cards = gc().all_card_list;
        for (size_t i = 0; i < cards.size(); ++i)
            for (size_t j = i + 1; j < cards.size(); ++j) {
                Card& a = *cards[i];
                Card& b = *cards[j];
                // Cards of one stack cover each other on purpose and are left out.
                if (&a.root_card() == &b.root_card()) continue;
                const eng::Vec3 d = a.transform().position() - b.transform().position();
                // Half of both sizes added together: the distance between centres at which two
                // boxes just touch. For two cards of equal size it is one full card.
                const eng::Vec2 reach =
                    (a.game_object().get<eng::Area>()->size() + b.game_object().get<eng::Area>()->size()) *
                    0.5f;
                if (std::abs(d.x) < reach.x && std::abs(d.y) < reach.y)
                    out.push_back(Card::Get_name(a.objectID) + " over " + Card::Get_name(b.objectID));
            }
        return out;
    }
};

TEST_P(RoomyBoardTest, TheStarterCardsEndApart) {
    // The fixture has already started a game; this starts another with the seed of the case, so
    // that the cards are dealt differently from case to case.
    start_game(GetParam(), "Game");
    eng::Camera& cam = *scene().main_camera();
    cam.set_viewport({540, 960});
    cam.set_safe_area({0, 0, 540, 960});
    frames(2);
    // The pack goes once its last card is dealt.
    eng::Ref<fog::CardArray> starter = fog::board_packs(scene()).at(0);
    while (starter && !starter->id_list.empty()) {
        starter->tap();
        // Time between taps for a dealt card to get on its way.
        seconds(0.6);
    }
    seconds(10);
    EXPECT_EQ(overlapping(), std::vector<std::string>{}) << "once opened";
    EXPECT_EQ(scene().physics().touching_pairs(), 0u);

    Card* villager = first_of(kVillager);
    Card* bush = first_of(kBush);
    ASSERT_TRUE(villager && bush);
    // Stacks the cards directly, without a gesture, so the result does not depend on where the
    // deal put them.
    villager->Set_Child(bush->transform());  // as a drop onto the bush makes it
    frames(1);
    ASSERT_EQ(&villager->root_card(), bush);
    // Longer than the 8 seconds this pair needs for one round.
    seconds(10);
    EXPECT_EQ(overlapping(), std::vector<std::string>{}) << "once the villager works the bush";
}

// The upper end is not included, so the seeds run from 1 to 6.
INSTANTIATE_TEST_SUITE_P(Seeds, RoomyBoardTest, ::testing::Range<std::uint64_t>(1, 7));

}  // namespace
