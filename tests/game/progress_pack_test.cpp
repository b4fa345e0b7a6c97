#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/board/indicator.h"
#include "game/progress/pack_table.h"
#include "game/progress_fixture.h"

namespace {

using fog::Card;
using fog::CardArray;
using namespace progresstest;

// --- the pack table's grammar ---

struct EntryCase {
    const char* value;
    bool valid;
    int card_num;
    std::vector<std::string> ids;
    std::vector<int> bounds;
    int cost;
};

EntryCase rejected(const char* value) {
    return {value, false, 0, {}, {}, 0};
}

class PackEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PackEntryTest, ParsesOrRejects) {
    const EntryCase& c = GetParam();
    auto e = fog::parse_pack_entry(c.value);
    ASSERT_EQ(e.has_value(), c.valid) << c.value;
    if (!e) return;
    EXPECT_EQ(e->card_num, c.card_num);
    EXPECT_EQ(e->ids, c.ids);
    EXPECT_EQ(e->bounds, c.bounds);
    EXPECT_EQ(e->cost, c.cost);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PackEntryTest,
    ::testing::Values(EntryCase{"3,A,25,B,50,C,100,4", true, 3, {"A", "B", "C"}, {25, 50, 100}, 4},
                      // An odd middle leaves the last id without a bound.
                      EntryCase{"2,A,40,B,7", true, 2, {"A", "B"}, {40}, 7}, rejected("x,A,100,3"),
                      rejected("3,A,1o0,3"), rejected("3,A,100,3.5"), rejected("3,A,100,"),
                      rejected("3, A,100 ,3"),
                      // A pack that could only take coins: no cards, no candidate, a negative price.
                      rejected("0,A,100,3"), rejected("3,5"), rejected("3,A,100,-1"), rejected("")));

TEST(PackDraw, TakesTheFirstBoundAtLeastTheRoll) {
    std::vector<std::string> ids{"A", "B", "C"};
    std::vector<int> bounds{40, 70, 100};
    for (auto [roll, id] : std::vector<std::pair<int, std::string>>{
             {1, "A"}, {40, "A"}, {41, "B"}, {70, "B"}, {71, "C"}, {100, "C"}})
        EXPECT_EQ(fog::draw_pack_id(ids, bounds, roll), id) << roll;
    EXPECT_EQ(fog::draw_pack_id(ids, {40, 70}, 71), "");  // no bound reaches the roll: the empty id
}

// --- packs on the board ---

class PackTest : public ProgressFixture {};

TEST_F(PackTest, StarterPackOpensTaskOneWithItsTip) {
    CardArray& pack = starter_pack();
    EXPECT_EQ(task(1), 1);
    EXPECT_EQ(stored("task_1"), 1);
    ASSERT_TRUE(pack.indicator);
    EXPECT_EQ(pack.indicator->transform().parent(), &pack.transform());
    auto* tip = pack.indicator->transform().child(2)->game_object().get<eng::TextLabel>();
    EXPECT_EQ(tip->text(), gc().Get("tips_desc_1"));
    EXPECT_EQ(pack.num_text->text(), std::to_string(values().starter_pack.size()));
    EXPECT_EQ(pack.game_object().tag, "CardArray");
}

TEST_F(PackTest, StarterPackOfAStartedGameChangesNothing) {
    clear_board();
    gc().task_prefs["task_1"] = 3;
    eng::GameObject& obj = scene().instantiate(gc().cardArray_new, {0, 0, 0});
    CardArray& pack = *obj.get<CardArray>();
    EXPECT_FALSE(pack.indicator);
    EXPECT_EQ(task(1), 3);
}

TEST_F(PackTest, StarterPackReleasesItsIdsInOrderThenCompletesTaskOne) {
    clear_board();
    gc().task_prefs["task_1"] = 0;
    CardArray& pack = starter_pack();
    std::vector<std::string> ids = values().starter_pack;
    ASSERT_GE(ids.size(), 2u);
    eng::Ref<eng::GameObject> obj(&pack.game_object());

    tap(pack);
    EXPECT_TRUE(gc().is_day_start) << "the first card on an empty board starts the day";
    for (size_t i = 1; i < ids.size(); ++i) tap(pack);

    std::vector<std::string> made;
    for (auto& c : gc().all_card_list) made.push_back(c->objectID);
    EXPECT_EQ(made, ids);
    EXPECT_EQ(task(1), 2);
    EXPECT_EQ(task(2), 1);
    EXPECT_EQ(reports("Task_Finish"), std::vector<std::string>{"task_1"});

    // The second tip points from the first registered card to the second.
    Card& first = *gc().all_card_list[0];
    ASSERT_TRUE(first.indicator);
    auto* ind = first.indicator->get<fog::Indicator>();
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->start_trans.get(), &first.game_object());
    EXPECT_EQ(ind->end_trans.get(), &gc().all_card_list[1]->game_object());
    EXPECT_TRUE(ind->is_move);
    EXPECT_EQ(first.indicator->transform().child(2)->game_object().get<eng::TextLabel>()->text(),
              gc().Get("tips_desc_2"));

    // A tap while it vanishes releases nothing; then it is gone.
    tap(pack);
    EXPECT_EQ(gc().all_card_list.size(), ids.size());
    seconds(0.4);
    EXPECT_FALSE(obj);
}

struct TapCase {
    float moved;
    int released;
};

class PackTapTest : public ProgressFixture, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PackTapTest, ShortMovesTapLongerOnesDrag) {
    clear_board();
    CardArray& pack = pack_at({2, -1, 0}, {kWood}, {100}, 3);
    tap(pack, {GetParam().moved, 0, 0});
    EXPECT_EQ(count_of(kWood), GetParam().released);
    EXPECT_EQ(pack.card_num, 3 - GetParam().released);
}

INSTANTIATE_TEST_SUITE_P(Moves, PackTapTest,
                         ::testing::Values(TapCase{0.0f, 1}, TapCase{0.1f, 1}, TapCase{0.11f, 0}));

// Each tap and each purchase shakes the camera; a player tapping quickly starts the next shake before the
// last has ended, and the view must still come to rest where it was.
TEST_F(PackTest, QuickTapsAndAPurchaseLeaveTheCameraWhereItRests) {
    clear_board();
    gc().is_day_start = true;
    CardArray& pack = pack_at({2, -1, 0}, {kWood}, {100}, 4);
    eng::Transform& cam = gc().camera_obj->transform();
    const eng::Vec3 rest = cam.position();
    float moved = 0;
    for (int i = 0; i < 3; ++i) {
        tap(pack);
        moved = std::max(moved, (cam.position() - rest).length());
    }
    ASSERT_GT(moved, 0.01f) << "the taps shake the camera";
    shop("1").Buy_Click();  // a stronger, shorter shake cut into the running one
    frames(2);
    tap(pack);
    seconds(1);
    EXPECT_NEAR(cam.position().x, rest.x, 1e-5);
    EXPECT_NEAR(cam.position().y, rest.y, 1e-5);
    EXPECT_NEAR(cam.position().z, rest.z, 1e-5);
}

TEST_F(PackTest, WithShakingOffNeitherATapNorAPurchaseMovesTheCamera) {
    clear_board();
    gc().is_day_start = true;
    eng::Comfort c = engine->comfort();
    c.camera_shake = false;
    engine->set_comfort(c);
    CardArray& pack = pack_at({2, -1, 0}, {kWood}, {100}, 2);
    eng::Transform& cam = gc().camera_obj->transform();
    const eng::Vec3 rest = cam.position();
    auto still = [&](const char* after) {
        for (int i = 0; i < 12; ++i) {
            frames(1);
            ASSERT_LT((cam.position() - rest).length(), 1e-6f) << after << ", frame " << i;
        }
    };
    shop("1").Buy_Click();
    still("the purchase");
    tap(pack);
    still("the tap");
}

TEST_F(PackTest, DragsOnlyWhileTheDayRuns) {
    clear_board();
    CardArray& pack = pack_at({2, -1, 0}, {kWood}, {100}, 3);
    eng::Vec3 from = pack.transform().position();
    drag(from, from + eng::Vec3{-2, 0.5f, 0});
    EXPECT_NEAR(pack.transform().position().x, from.x, 1e-3);
    EXPECT_EQ(count_of(kWood), 0);  // a long move is never a tap, even when the pack stayed put

    gc().is_day_start = true;
    drag(from, from + eng::Vec3{-2, 0.5f, 0});
    EXPECT_NEAR(pack.transform().position().x, from.x - 2, 1e-2);
    EXPECT_NEAR(pack.transform().position().y, from.y + 0.5f, 1e-2);
    EXPECT_EQ(count_of(kWood), 0);
}

TEST_F(PackTest, BoughtPackReleasesItsDrawsAndVanishes) {
    clear_board();
    CardArray& pack = pack_at({2, -1, 0}, {kBush, kWood}, {0, 100}, 2);
    eng::Ref<eng::GameObject> obj(&pack.game_object());
    tap(pack);
    EXPECT_EQ(pack.num_text->text(), "1");
    tap(pack);
    EXPECT_EQ(count_of(kWood), 2);
    EXPECT_EQ(count_of(kBush), 0);
    seconds(0.4);
    EXPECT_FALSE(obj);
}

TEST_F(PackTest, ADrawWithNoBoundReleasesNothing) {
    clear_board();
    CardArray& pack = pack_at({2, -1, 0}, {kWood, kBush}, {0}, 1);
    eng::Ref<eng::GameObject> obj(&pack.game_object());
    tap(pack);
    EXPECT_TRUE(gc().all_card_list.empty());
    EXPECT_FALSE(gc().is_day_start);
    seconds(0.4);
    EXPECT_FALSE(obj);
}

TEST_F(PackTest, ReleasedCardsJoinTheFirstStackOfTheirId) {
    clear_board();
    auto first = coins(2, {-4, 0, 0});
    auto second = coins(1, {4, -2, 0});
    CardArray& pack = pack_at({0, -2, 0}, {kCoin}, {100}, 2);
    tap(pack);
    frames(40);
    ASSERT_EQ(first[0]->cards.size(), 3u);
    Card* top = first[0]->cards[2].get();
    EXPECT_EQ(top->transform().parent(), &first[1]->transform());
    EXPECT_NEAR(top->transform().position().y, first[0]->transform().position().y - 0.6f, 0.02f);
    EXPECT_EQ(second[0]->cards.size(), 1u);
}

// Which stacks the pack's search may join: a card of the id carrying at most 15 cards, all of one id, not
// dragged, not fighting, not an enemy.
struct JoinCase {
    const char* name;
    int stack_size;
    std::function<void(Card&)> spoil;
    bool joins;
};

class PackJoinTest : public ProgressFixture, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(PackJoinTest, FindPosJoinsOnlyOpenStacksOfOneId) {
    clear_board();
    const JoinCase& c = GetParam();
    auto stack = coins(c.stack_size, {-4, 0, 0});
    if (c.spoil)
        for (Card* card : stack) c.spoil(*card);
    CardArray& pack = pack_at({3, -1, 0}, {}, {}, 1);
    eng::Vec3 spot = pack.Find_Pos(kCoin, pack.transform().position(), true);
    EXPECT_EQ(pack.find_child, c.joins);
    if (c.joins) {
        float n = static_cast<float>(c.stack_size);
        EXPECT_EQ(pack.find_child_pos.get(), &stack[0]->game_object());
        EXPECT_NEAR(spot.y, stack[0]->transform().position().y - 0.3f * n, 1e-4);
    } else {
        EXPECT_GT(eng::distance(spot, pack.transform().position()), 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, PackJoinTest,
    ::testing::Values(JoinCase{"Open", 3, nullptr, true}, JoinCase{"Fifteen", 15, nullptr, true},
                      JoinCase{"Sixteen", 16, nullptr, false},
                      JoinCase{"Dragged", 2, [](Card& c) { c.isClick = true; }, false},
                      JoinCase{"Fighting", 2, [](Card& c) { c.fight_target = &c.game_object(); }, false},
                      JoinCase{"SeveralIds", 2, [](Card& c) { c.is_same = false; }, false},
                      JoinCase{"Enemy", 2, [](Card& c) { c.flag = 3; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackTest, TheCapCountsTheWholePileWhicheverOfItsCardsIsFoundFirst) {
    clear_board();
    // Registered first, then put on top of a pile of 15: the pile's first card in the registry is its top.
    Card& first = spawn(kCoin, {3, -2, 0});
    auto pile = coins(15, {-4, 0, 0});
    first.Set_Child(pile[0]->transform());
    frames(40);
    ASSERT_EQ(pile[0]->cards.size(), 16u);
    CardArray& pack = pack_at({3, -1, 0}, {kCoin}, {100}, 1);
    pack.Find_Pos(kCoin, pack.transform().position(), true);
    EXPECT_FALSE(pack.find_child) << "a 16th card closes the pile";

    first.Destroy_Card(first.transform(), true, false);
    frames(2);
    eng::Vec3 spot = pack.Find_Pos(kCoin, pack.transform().position(), true);
    ASSERT_TRUE(pack.find_child);
    EXPECT_EQ(pack.find_child_pos.get(), &pile[0]->game_object());
    EXPECT_NEAR(spot.y, pile[0]->transform().position().y - 0.3f * 15, 1e-4);
}

TEST_F(PackTest, APileTallerThanTheBoardKeepsItsRootOnTheBoard) {
    clear_board();
    auto pile = coins(24, {0, 0, 0});
    frames(30);
    float y = pile[0]->transform().position().y;
    EXPECT_LE(y, gc().max_y + 1e-4);
    EXPECT_GE(y, gc().min_y);
    for (size_t k = 1; k < pile.size(); ++k)
        EXPECT_NEAR(pile[k]->transform().position().y, y - 0.3f * static_cast<float>(k), 0.02f)
            << "card " << k;
}

TEST_F(PackTest, FreeSpotsStayOnTheBoardAndAwayFromThePack) {
    clear_board();
    // In a corner, where most draws around it fall off the board.
    CardArray& pack = pack_at({gc().max_x, gc().min_y, 0}, {}, {}, 1);
    eng::Vec3 here = pack.transform().position();
    for (int i = 0; i < 300; ++i) {
        eng::Vec3 p = pack.Find_Pos(kWood, here, false);
        ASSERT_FALSE(pack.find_child);
        ASSERT_GT(eng::distance(p, here), 2.0f);
        ASSERT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y)
            << p.x << "," << p.y;
    }
}

TEST_F(PackTest, PacksMoveAwayFromCardsTheyOverlap) {
    clear_board();
    CardArray& pack = pack_at({0, -1, 0}, {}, {}, 1);
    Card& card = spawn(kWood, {0.4f, -1, 0}, false);
    frames(3);
    ASSERT_TRUE(pack.rb);
    EXPECT_LT(pack.rb->velocity().x, -1.5f);
    EXPECT_NEAR(std::hypot(pack.rb->velocity().x, pack.rb->velocity().y), 2.0f, 0.15f);
    ASSERT_TRUE(run_until(600, [&] { return pack.rb->velocity().x == 0 && pack.rb->velocity().y == 0; }));
    EXPECT_GT(card.transform().position().x - pack.transform().position().x, 1.0f);
}

// Cards flying out of the pack pass over it; they must not push it from under a finger tapping it open
// where it lay.
TEST_F(PackTest, TheStarterPackStaysUnderTheFingerWhileItOpens) {
    CardArray& pack = starter_pack();
    frames(30);  // flown to its place
    const eng::Vec3 at = pack.transform().position();
    const size_t before = pack.id_list.size();
    ASSERT_GE(before, 5u);
    for (int i = 0; i < 5; ++i) {
        press(at);
        frames(2);
        release(at);
        frames(20);
    }
    EXPECT_EQ(pack.id_list.size(), before - 5);
    EXPECT_LT(eng::distance(pack.transform().position(), at), 0.05f);
}

// A pack held against the board's edge by a card lying over it from inside: the push would take it off
// the board, so it slides along the edge until the card no longer covers its middle.
struct EdgeCase {
    const char* name;
    float pack_x, pack_y;  // 1 = max, -1 = min, 0 = the board's middle, per axis
    eng::Vec2 card_offset;
};

class PackAtTheEdgeTest : public ProgressFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(PackAtTheEdgeTest, SlidesOutFromUnderACardThatCoversIt) {
    const EdgeCase& c = GetParam();
    clear_board();
    gc().is_day_start = true;
    auto at = [](float k, float lo, float hi) { return k < 0 ? lo : k > 0 ? hi : (lo + hi) / 2; };
    const eng::Vec3 edge{at(c.pack_x, gc().min_x, gc().max_x), at(c.pack_y, gc().min_y, gc().max_y), 0};
    CardArray& pack = pack_at(edge, {kWood}, {100}, 2);
    spawn(kWood, edge + eng::Vec3{c.card_offset.x, c.card_offset.y, 0}, false);
    frames(3);
    auto covered = [&] {
        eng::Camera& cam = *scene().main_camera();
        return scene().pointer_target(cam.world_to_screen(pack.transform().position())) !=
               &pack.game_object();
    };
    ASSERT_TRUE(covered()) << "the card must lie over the pack's middle";
    seconds(3);
    const eng::Vec3 p = pack.transform().position();
    EXPECT_FALSE(covered()) << "the pack is still under the card at " << p.x << "," << p.y;
    EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
}

INSTANTIATE_TEST_SUITE_P(Edges, PackAtTheEdgeTest,
                         ::testing::Values(EdgeCase{"Bottom", 0, -1, {0, 0.6f}},
                                           EdgeCase{"Left", -1, 0, {0.5f, 0}},
                                           EdgeCase{"BottomLeftCorner", -1, -1, {0.4f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
