/*
 * Exercises recipes from the text of the table up to finished cards on a running board. Most cases
 * build a stack in place or by gesture, have it evaluated through Check_List, let game time pass
 * and then count cards by id. The timer belongs to the bottom card of a stack, whichever of its
 * cards Check_List was called on, so the bar is read from there. The last cases call Find_Pos and
 * Find_idea directly; both draw at random, so they are checked for rules that hold on each draw
 * and not for exact results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/board/card_template.h"
#include "game/board/math_tools.h"
#include "game/board/recipe_book.h"
#include "game/board_fixture.h"
#include "game/core/free_spot.h"

namespace {

using boardtest::BoardFixture;
using fog::Card;
using namespace boardtest;
using Ids = std::vector<std::string>;

// Order is ignored but repeats count. {A,B} against {A,A,B} fails on the number of cards, while
// {A,B,B} against {A,A,B} has equal length and the same distinct ids and fails only on how often
// each occurs.
TEST(Matching, CompareArrIsMultisetEquality) {
    struct Case {
        Ids key, stack;
        bool match;
    };
    const Case cases[] = {
        {{"A", "B", "A"}, {"A", "A", "B"}, true},
        {{"A", "B"}, {"A", "A", "B"}, false},
        {{"A", "B", "B"}, {"A", "A", "B"}, false},
        {{"B", "A"}, {"A", "B"}, true},
        {{}, {}, true},
        {{"A"}, {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card::CompareArr(c.key, c.stack), c.match) << testing::PrintToString(c.key);
    // Two null lists do not count as equal, although two empty ones do in the table above.
    EXPECT_FALSE(fog::MathTools::CompareLists<std::string>(nullptr, nullptr));
}

// A value reads as the mode, then pairs of id and bound, then the seconds. Here 0 is the mode, the
// pairs end in bounds 60 and 100, and the last field gives 10 seconds.
TEST(RecipeValue, ParsesModeResultsBoundsAndSeconds) {
    auto v = fog::parse_recipe_value("0,71010000000001,60,71010000000004,100,10");
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.mode, 0);
    EXPECT_EQ(v.seconds, 10);
    ASSERT_EQ(v.results.size(), 2u);
    EXPECT_EQ(v.results[1], (std::pair<std::string, int>{"71010000000004", 100}));

    EXPECT_TRUE(fog::parse_recipe_value("1,12").results.empty());         // too short for results
    EXPECT_EQ(fog::parse_recipe_value("0,A,50,B,9").results.size(), 1u);  // B has no bound
    // One broken number is enough to reject the whole value: a mode that is a letter, seconds with
    // a trailing letter, a bound with an exponent, no text at all, and a bound left blank between
    // two commas.
    for (const char* bad : {"x,A,100,8", "0,A,100,8s", "0,A,1e2,8", "", "0,A,,8"})
        EXPECT_FALSE(fog::parse_recipe_value(bad).ok) << bad;
}

class RecipeTest : public BoardFixture {
  protected:
    // The base set-up runs first because it starts the game whose flag is then set. Cases that
    // need cards to stay where they are put switch the flag off again.
    void SetUp() override {
        BoardFixture::SetUp();
        gc().is_day_start = true;
    }
};

// Both keys hold the same two ids, so either one matches the stack in any order. put_recipe
// inserts at the front, which leaves the second call at index 0 with 5 seconds and the first at
// index 1 with 3. The lookup must give 0 even when asked with the stone first, and the bar must
// load 5.
TEST_F(RecipeTest, TheFirstMatchingKeyWinsWhateverItsOrder) {
    put_recipe(std::string(kStone) + "," + kWood, "0," + std::string(kCoin) + ",100,3");
    put_recipe(std::string(kWood) + "," + kStone, "0," + std::string(kBerry) + ",100,5");
    EXPECT_EQ(fog::find_recipe(gc(), {kStone, kWood}), 0);
    auto s = make_stack({kWood, kStone}, {-3, 0, 0});
    s[1]->Check_List();
    EXPECT_FLOAT_EQ(bar(*s[0]).load_time, 5);
}

// The tutorial pair through the real gesture: the bar empties, berries fly out, the bush loses a use and the
// stack goes on producing.
TEST_F(RecipeTest, TutorialPairProducesAndKeepsProducing) {
    Card& bush = spawn(kBush, {-3, -1, 0});
    Card& villager = spawn(kVillager, {3, -1, 0});
    stack(villager, bush);
    ASSERT_EQ(villager.transform().parent(), &bush.transform());
    ASSERT_TRUE(bar_running(bush));
    EXPECT_FLOAT_EQ(bar(bush).load_time, 8);
    // Half of the 8 seconds, so the fill stands at about 0.5 and nothing is made yet.
    seconds(4);
    EXPECT_NEAR(bar(bush).bar->fill_amount(), 0.5, 0.05);
    EXPECT_EQ(count_of(kBerry), 0);
    // 8.2 seconds in all, just past the first round. The bush has paid one of its 3 uses, and the
    // next round has run for only about 0.2 seconds, which is why its timer still reads above 7.
    seconds(4.2);
    EXPECT_EQ(count_of(kBerry), 1);
    EXPECT_EQ(bush.trans_count, 2);
    EXPECT_EQ(villager.trans_count, 999);
    EXPECT_TRUE(bar_running(bush));
    EXPECT_GT(bar(bush).current_time, 7.0);
    Card* berry = first_of(kBerry);
    seconds(1);
    EXPECT_GT(eng::distance(berry->transform().position(), bush.transform().position()), 2);

    // This brings the total to 25.7 seconds, past three rounds of 8.
    seconds(16.5);  // two more: the bush is used up and the villager stands alone
    EXPECT_EQ(count_of(kBerry), 3);
    EXPECT_EQ(count_of(kBush), 0);
    EXPECT_EQ(villager.transform().parent(), nullptr);
    EXPECT_FALSE(villager.bar_shown());
}

// The time left stays with the bush while the villager is held. After 3 of the 8 seconds about 5
// remain; the 2 seconds in hand must not reduce that, and dropping the villager back continues
// from the same value.
TEST_F(RecipeTest, PickingOffPausesAndDroppingBackResumes) {
    auto s = make_stack({kBush, kVillager}, {-3, -1, 0});
    s[1]->Check_List();
    seconds(3);
    float left = bar(*s[0]).current_time;
    press(s[1]->transform().position());
    EXPECT_TRUE(s[0]->bar_shown());
    EXPECT_FALSE(bar(*s[0]).running());
    seconds(2);
    EXPECT_FLOAT_EQ(bar(*s[0]).current_time, left);
    // The villager returns in five small moves to its slot, 0.3 below the bush. The tolerance of
    // 0.06 further down allows for the frames that run after the drop.
    for (int i = 1; i <= 5; ++i) move(s[0]->transform().position() + eng::Vec3{0, -0.3f, 0} * (i / 5.0f));
    release(s[0]->transform().position() + eng::Vec3{0, -0.3f, 0});
    EXPECT_TRUE(bar_running(*s[0]));
    EXPECT_NEAR(bar(*s[0]).current_time, left, 0.06);

    // Elsewhere: the bush alone makes nothing, and the villager on a fresh bush starts from full time.
    Card& other = spawn(kBush, {3, -1, 0});
    press(s[1]->transform().position());
    // The start point is read again on each step while the card is being moved, so the steps are
    // uneven, but the last one, at 8/8, lies exactly on the other bush.
    for (int i = 1; i <= 8; ++i)
        move(eng::lerp(s[1]->transform().position(), other.transform().position(), i / 8.0f));
    release(other.transform().position());
    EXPECT_FALSE(s[0]->bar_shown());
    EXPECT_TRUE(bar_running(other));
    EXPECT_NEAR(bar(other).current_time, 8, 0.06);
}

// Consumption modes on a stack of villager, tent and berry (top); 1 s recipes making a coin.
struct ModeCase {
    // First field of the recipe value, which decides what a finished round takes from the stack.
    int mode;
    // What is left after one round; death means that one entry was added to die_ids.
    bool villager_stays, tent_stays, berry_stays, death;
};

class ModeTest : public RecipeTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, ConsumesWhatTheModeSays) {
    const ModeCase& mc = GetParam();
    // For mode 0 the value becomes the mode, the coin's id, a bound of 100 and 1 second.
    put_recipe(std::string(kVillager) + "," + kTent + "," + kBerry,
               std::to_string(mc.mode) + "," + kCoin + ",100,1");
    auto s = make_stack({kVillager, kTent, kBerry}, {-3, -1, 0});
    // Counted beforehand, so coins already on the board do not disturb the check.
    int coins = count_of(kCoin);
    s[2]->Check_List();
    // Long enough for one round and too short for two. This matters in mode 7, where the stack
    // stays complete and could start again.
    seconds(1.2);
    EXPECT_EQ(count_of(kCoin), coins + 1);
    EXPECT_EQ(count_of(kVillager), mc.villager_stays ? 1 : 0);
    EXPECT_EQ(count_of(kTent), mc.tent_stays ? 1 : 0);
    EXPECT_EQ(count_of(kBerry), mc.berry_stays ? 1 : 0);
    EXPECT_EQ(gc().die_ids.size(), mc.death ? 1u : 0u);
}

// Mode 0 takes one use from the cards, so only the berry disappears. Mode 1 removes the whole
// stack, mode 2 spares the villager, and mode 3 removes the villager alone without recording a
// death. Mode 4 removes the villager and the berry and does record one. Mode 7 takes nothing and
// still makes the coin.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(ModeCase{0, true, true, false, false},  // the berry had 1 use
                                           ModeCase{1, false, false, false, false},
                                           ModeCase{2, true, false, false, false},
                                           ModeCase{3, false, true, true, false},
                                           ModeCase{4, false, true, false, true},
                                           ModeCase{7, true, true, true, false}));

// The wood has a single use and lies between two fires. Once it is gone, the upper fire must
// become the root of its own stack, and the lower one must drop both ids from its list. s[1] is
// not read after the wait, since its card no longer exists.
TEST_F(RecipeTest, UsingUpTheMiddleCardSplitsTheStack) {
    put_recipe(std::string(kFire) + "," + kWood + "," + kFire, "0," + std::string(kCoin) + ",100,1");
    auto s = make_stack({kFire, kWood, kFire}, {-3, -1, 0});
    s[0]->Check_List();
    seconds(1.2);
    EXPECT_EQ(count_of(kWood), 0);
    EXPECT_EQ(s[2]->transform().parent(), nullptr);
    EXPECT_EQ(s[2]->cards.size(), 1u);
    EXPECT_EQ(s[0]->cards_id, (Ids{kFire}));
    EXPECT_EQ(s[0]->transform().child_count(), 2);
}

// Fire has unlimited uses, so both ingredients survive and the new fire joins them instead of
// landing apart. With three cards the stack no longer equals the key of two, so this recipe does
// not run again.
TEST_F(RecipeTest, AResultEqualToTheIngredientsJoinsTheProducingStack) {
    put_recipe(std::string(kFire) + "," + kFire, "0," + std::string(kFire) + ",100,1");
    auto s = make_stack({kFire, kFire}, {-3, -1, 0});
    s[0]->Check_List();
    seconds(1.2);
    EXPECT_EQ(s[0]->cards.size(), 3u);
    EXPECT_EQ(count_of(kFire), 3);
}

TEST_F(RecipeTest, CompletionOfAStackThatNoLongerMatchesMakesNothing) {
    auto s = make_stack({kBush, kVillager}, {-3, -1, 0});
    s[1]->Check_List();
    // Changed behind the evaluation's back: the stack now matches nothing.
    s[1]->Dis_Card(s[0]->transform());
    s[1]->transform().set_parent(nullptr);
    // Check_List is not called after the split, so these 9 seconds carry the 8 second timer past
    // its end with only the bush left. The stack has to be matched again at that point, or a use
    // would be lost and a berry made.
    seconds(9);
    EXPECT_EQ(count_of(kBerry), 0);
    EXPECT_EQ(s[0]->trans_count, 3);
    EXPECT_FALSE(s[0]->bar_shown());
}

// Neither the mode nor the seconds of this value is a number, so evaluating the stack shows no
// bar.
TEST_F(RecipeTest, ABadValueStartsNoBarAndBreaksNothing) {
    put_recipe(std::string(kWood) + "," + kStone, "zero," + std::string(kCoin) + ",100,ten");
    auto s = make_stack({kWood, kStone}, {-3, -1, 0});
    s[1]->Check_List();
    EXPECT_FALSE(s[0]->bar_shown());
    // Starting the bar by hand forces a completion that meets the unreadable value; it must leave
    // the wood alone.
    bar(*s[0]).Progress_Start(*s[0], 0.1f);
    seconds(0.5);
    EXPECT_EQ(count_of(kWood), 1);
}

TEST_F(RecipeTest, FreeSpotsKeepAwayFromTheSearcherAndStayOnTheBoard) {
    // So close to the corner, most directions lead off the board, which puts both rules under
    // strain: more than 2 away from the card, yet inside the bounds. No card has the id asked for,
    // so there is no stack to join and find_child stays false.
    Card& c = spawn(kWood, {gc().max_x - 0.2f, gc().max_y - 0.2f, 0});
    for (int i = 0; i < 300; ++i) {
        eng::Vec3 p = c.Find_Pos("no-such-id", c.transform().position(), true);
        EXPECT_FALSE(c.find_child);
        ASSERT_GT(eng::distance(p, c.transform().position()), 2);
        ASSERT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
    }
}

// A made card lands clear of the cards around, those at rest and those still flying to their place, when
// there is room near where it was drawn; the draws themselves stay the same.
TEST_F(RecipeTest, MadeCardsLandClearOfTheCardsAround) {
    gc().is_day_start = false;  // nothing moves on its own
    Card& maker = spawn(kVillager, {0, -1, 0});
    for (eng::Vec3 at :
         {eng::Vec3{-2.6f, -1, 0}, eng::Vec3{2.6f, -1, 0}, eng::Vec3{-1, 0.4f, 0}, eng::Vec3{1.4f, -2.6f, 0}})
        spawn(kStone, at);
    // Made at the maker, still on its way to the right-hand corner.
    Card& flying = gc().make_card(kWood, {0, -1, 0}, {4.5f, 0.2f, 0});
    frames(1);
    // is_start is still false while a card flies, and the check below depends on that.
    ASSERT_FALSE(flying.is_start);
    // Two cards of equal size overlap when their centres are less than a full width apart across
    // and less than a full height apart upwards; being clear on one axis is enough.
    auto overlaps = [](eng::Vec3 a, eng::Vec3 b) {
        return std::abs(a.x - b.x) < fog::kCardWidth && std::abs(a.y - b.y) < fog::kCardHeight;
    };
    for (int i = 0; i < 200; ++i) {
        const eng::Vec3 p = maker.Find_Pos(kBerry, maker.transform().position(), true);
        ASSERT_GT(eng::distance(p, maker.transform().position()), 2);
        ASSERT_TRUE(gc().on_board(p));
        for (const auto& ref : gc().all_card_list) {
            // A flying card counts at the place it is heading for, not at the point it is passing.
            const eng::Vec3 other = ref->is_start ? ref->transform().position() : ref->spawn_pos;
            ASSERT_FALSE(overlaps(p, other)) << "draw " << i << " at " << p.x << "," << p.y << " over "
                                             << ref->objectID << " at " << other.x << "," << other.y;
        }
    }
}

// Upright, the view shows a strip of the board: what a card at the strip's edge makes lands where it shows
// whole, not on the board past the window's side.
TEST_F(RecipeTest, MadeCardsLandInViewOnAnUprightPhone) {
    gc().is_day_start = false;
    eng::Camera& cam = *scene().main_camera();
    cam.set_viewport({540, 960});
    cam.set_safe_area({0, 0, 540, 960});
    // The view is read only after these frames, so that the new viewport has taken effect.
    frames(2);
    const std::optional<fog::BoardArea> view = gc().board_in_view();
    ASSERT_TRUE(view);
    ASSERT_LT(view->max_x, gc().max_x - 1) << "the view should cut into the board";
    // The maker stands 1 unit inside the right edge of the view. A spot has to be more than 2
    // away, so one straight to the right would be on the board but out of sight.
    Card& maker = spawn(kVillager, {view->max_x - 1, (view->min_y + view->max_y) / 2, 0});
    for (int i = 0; i < 200; ++i) {
        const eng::Vec3 p = maker.Find_Pos(kBerry, maker.transform().position(), true);
        ASSERT_GT(eng::distance(p, maker.transform().position()), 2);
        // Half a card is added on each side, since the whole card has to show and not just its
        // centre.
        ASSERT_TRUE(p.x - fog::kCardWidth / 2 >= view->min_x - 1e-3f &&
                    p.x + fog::kCardWidth / 2 <= view->max_x + 1e-3f &&
                    p.y - fog::kCardHeight / 2 >= view->min_y - 1e-3f &&
                    p.y + fog::kCardHeight / 2 <= view->max_y + 1e-3f)
            << "draw " << i << " at " << p.x << "," << p.y << " outside the view " << view->min_x << ".."
            << view->max_x << ", " << view->min_y << ".." << view->max_y;
    }
}

// Four stones could be joined, and three are ruled out: one shares its stack with wood, one is
// fighting and one is being dragged. Only the last is a valid target.
TEST_F(RecipeTest, JoiningSkipsStacksThatCannotTakeTheCard) {
    gc().is_day_start = false;  // the rat stays put
    Card& searcher = spawn(kVillager, {0, -2, 0});
    Card& enemy = spawn(kEnemy, {-5, 0, 0});
    auto mixed = make_stack({kStone, kWood}, {-3, 0, 0});
    mixed[0]->Check_same();
    Card& fighting = spawn(kStone, {1, 0, 0});
    Card& dragged = spawn(kStone, {3, 0, 0});
    Card& good = spawn(kStone, {5, -2, 0});
    fighting.fight_target = &enemy.game_object();
    dragged.isClick = true;

    // Find_Pos answers in two ways: it returns the place, and it leaves the chosen card in
    // find_child_pos with find_child set. When joining, the place is the next slot, 0.3 lower and
    // 0.01 further forward than the target.
    eng::Vec3 p = searcher.Find_Pos(kStone, searcher.transform().position(), true);
    ASSERT_TRUE(searcher.find_child);
    EXPECT_EQ(searcher.find_child_pos.get(), &good.game_object());
    eng::Vec3 g = good.transform().position();
    EXPECT_NEAR(p.y, g.y - 0.3f, 1e-4);
    EXPECT_NEAR(p.z, g.z - 0.01f, 1e-4);

    // An enemy is on the board, but a new one does not join it. The call also has to clear the
    // find_child left by the search before.
    searcher.Find_Pos(kEnemy, searcher.transform().position(), true);
    EXPECT_FALSE(searcher.find_child);
    // Places cannot be moved: a second forest on the first would leave both out of play.
    const char* forest = "80000000000002";
    spawn(forest, {-5, -2, 0});
    searcher.Find_Pos(forest, searcher.transform().position(), true);
    EXPECT_FALSE(searcher.find_child);
    // The states set by hand are put back, so no fight or drag is left over at the end.
    fighting.fight_target = nullptr;
    dragged.isClick = false;
}

// A 0 in formula_prefs marks an idea not drawn yet. The second idea is already drawn, so two calls
// must give the first and the third, in either order.
TEST_F(RecipeTest, IdeaDrawsNeverRepeatWhileIdeasRemain) {
    gc().formula_list = {"90000000000001", "90000000000002", "90000000000003"};
    gc().formula_prefs = {{"90000000000001", 0}, {"90000000000002", 1}, {"90000000000003", 0}};
    Card& c = spawn(kWood, {0, -1, 0});
    std::string a = c.Find_idea();
    std::string b = c.Find_idea();
    EXPECT_NE(a, b);
    EXPECT_NE(a, "90000000000002");
    EXPECT_NE(b, "90000000000002");
    for (const auto& id : gc().formula_list) EXPECT_EQ(gc().formula_prefs[id], 1);
    // A draw is also written to the saved preferences, not just to the map in memory.
    EXPECT_EQ(prefs->get_int(a), 1);
    auto before = gc().formula_prefs;
    // With no idea left to discover, a draw repeats one from the list and changes no mark.
    std::string again = c.Find_idea();
    EXPECT_NE(std::find(gc().formula_list.begin(), gc().formula_list.end(), again), gc().formula_list.end());
    EXPECT_EQ(gc().formula_prefs, before);

    gc().formula_list.clear();
    EXPECT_EQ(c.Find_idea(), "");
}

TEST_F(RecipeTest, TheTutorialTipMovesOnToTheFirstCard) {
    Card& bush = spawn(kBush, {-3, -1, 0});
    Card& villager = spawn(kVillager, {3, -1, 0});
    villager.indicator = &scene().instantiate("Indicator", villager.transform().position());
    // Kept only to compare addresses: stacking replaces the tip with another object, so this
    // pointer must not be followed afterwards.
    eng::GameObject* old_tip = villager.indicator.get();
    stack(villager, bush);
    ASSERT_TRUE(villager.indicator);
    EXPECT_NE(villager.indicator.get(), old_tip);
    eng::Transform& tip = villager.indicator->transform();
    EXPECT_FALSE(tip.child(0)->game_object().active_self());
    EXPECT_EQ(tip.child(2)->game_object().get<eng::TextLabel>()->text(), gc().Get("tips_desc_3"));
    seconds(8.5);  // berries: the tip is gone
    EXPECT_FALSE(villager.indicator);
}

}  // namespace
