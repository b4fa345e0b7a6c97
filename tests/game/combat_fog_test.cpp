/*
 * Follows fogs from placement to release, then the enemies they let out. The first tests compare
 * the released cards with the scene's group table and check the countdown; the next ones step time
 * to see an enemy pick a villager, walk in separate steps and start a fight on both sides. The
 * last test joins both halves with a dropped stack. Countdown and walking both depend on
 * gc().is_day_start, so tests pause and resume through that flag. Released enemies are missing
 * from the card registry and are found through the scene instead.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/combat/fog.h"
#include "game/combat/fog_placement.h"
#include "game/core/scene_values.h"
#include "game/flow/day_steps.h"

namespace combattest {
namespace {

using fog::Card;
using fog::Fight;
using fog::Fog;

struct GroupCase {
    const char* name;
    int day_num;
    int group;      // index into the scene's groups; -1: none
    int extra = 0;  // more of the group's last enemy, past the blood moon
};

class FogGroups : public CombatFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(FogGroups, AFogReleasesTheGroupOfItsOwnDayNumber) {
    const GroupCase& c = GetParam();
    gc().day_num = 3;  // the current day plays no part
    eng::Vec3 at{-5, -2.5f, 0};
    eng::GameObject& obj = fog::spawn_fog(gc(), at, c.day_num);
    eng::Ref<eng::GameObject> ref(&obj);
    Fog& f = *obj.get<Fog>();
    // Set before the first frame, so this fog counts down 1 s instead of the scene's own time, and
    // the 1.2 s waited below passes its end.
    f.load_time = 1;
    ASSERT_EQ(registered(values().fog_card_id), 1);
    frames(2);
    EXPECT_NEAR(f.bar->fill_amount(), 1.0f, 0.05f);
    seconds(1.2);
    std::vector<Card*> released = fog::enemies_on_board(scene());
    EXPECT_FALSE(ref) << "a fog goes once its countdown ends, whether or not it had a group";
    EXPECT_EQ(registered(values().fog_card_id), 0);
    if (c.group < 0) {
        EXPECT_TRUE(released.empty());
        return;
    }
    // A copy, so the enemies appended here do not reach the scene's table. Day 43 expects group 4
    // with its last enemy once more, day 60 with that enemy six more times.
    std::vector<std::string> group = values().fog_groups[static_cast<size_t>(c.group)];
    for (int k = 0; k < c.extra; ++k) group.push_back(group.back());
    ASSERT_EQ(released.size(), group.size());
    for (size_t k = 0; k < group.size(); ++k) {
        EXPECT_EQ(released[k]->objectID, group[k]);
        EXPECT_LT(eng::distance(released[k]->spawn_pos, at), Fog::kReach);
        eng::Vec3 p = released[k]->spawn_pos;
        EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
        EXPECT_TRUE(released[k]->game_object().get<fog::Monster>());
        EXPECT_EQ(registered(group[k]), 0) << "released enemies are not registered";
    }
}

INSTANTIATE_TEST_SUITE_P(Days, FogGroups,
                         ::testing::Values(GroupCase{"Day7", 7, -1}, GroupCase{"Day8", 8, 0},
                                           GroupCase{"Day12", 12, 1}, GroupCase{"Day31", 31, 4},
                                           GroupCase{"Day34", 34, 5}, GroupCase{"Day35", 35, 5},
                                           GroupCase{"Day36", 36, 4}, GroupCase{"Day43", 43, 4, 1},
                                           GroupCase{"Day60", 60, 4, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFixture, TheDayCycleFogCarriesItsDayNumber) {
    gc().day_num = 16;
    fog::day_steps::place_fog(gc(), 16);
    frames(1);
    Fog* placed = nullptr;
    for (eng::GameObject* root : scene().roots())
        if (auto* f = root->get<Fog>()) placed = f;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->day_num, 16);
    EXPECT_EQ(placed->game_object().tag, "Fog");
    EXPECT_EQ(placed->game_object().get<Card>()->objectID, values().fog_card_id);
    // The countdown is left as placed here, unlike in the other tests, so this shows the time a
    // day's fog really starts with.
    EXPECT_EQ(placed->load_time, values().fog_countdown);
    EXPECT_EQ(registered(values().fog_card_id), 1);
}

TEST_F(CombatFixture, FogCountdownRunsOnlyWhileTheDayRunsAndTwiceAsFastAtDoubleSpeed) {
    eng::GameObject& obj = fog::spawn_fog(gc(), {0, -1, 0}, 8);
    eng::Ref<eng::GameObject> ref(&obj);
    Fog& f = *obj.get<Fog>();
    f.load_time = 2;
    frames(1);
    // The one running frame before this has taken nothing off yet, so current_time must read
    // exactly 2 after the pause.
    gc().is_day_start = false;
    seconds(3);
    EXPECT_TRUE(ref);
    EXPECT_FLOAT_EQ(f.current_time, 2);
    gc().is_day_start = true;
    gc().time_scale = 2;
    // Half a second at double speed takes 1 s off the 2, leaving half the bar. The 0.6 s further
    // down takes off another 1.2, which passes zero and ends the fog.
    seconds(0.5);
    EXPECT_NEAR(f.current_time, 1.0f, 0.11f);
    EXPECT_NEAR(f.bar->fill_amount(), 0.5f, 0.06f);
    seconds(0.6);
    EXPECT_FALSE(ref);
}

TEST_F(CombatFixture, AnEnemyWalksToAVillagerAndDrawsItIntoTheFight) {
    Card& villager = spawn(card_id(1, 9, 0, 0, 9, 0), {-5, -1, 0});
    Card& rat = spawn(kRat, {1, -1, 0}, false);
    frames(1);
    float start = apart(rat.transform().position(), villager.transform().position());
    seconds(1 + 1.1 + 0.5);  // arrival scaling, one pulse and step, half the pause
    float after_one = apart(rat.transform().position(), villager.transform().position());
    // One step covers about 1 unit, so the distance of 6 shrinks to about 5.
    EXPECT_NEAR(start - after_one, 1.0f, 0.15f);
    auto* m = rat.game_object().get<fog::Monster>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->target.get(), &villager);

    // Four steps would bring 6 units down to 2. At about 2.1 s for a step and its pause, that
    // takes under 10 s of the 15 allowed.
    ASSERT_TRUE(run_until(15 * 60, [&] { return static_cast<bool>(rat.fight_target); }));
    EXPECT_LT(apart(rat.transform().position(), villager.transform().position()), 2.5f);
    EXPECT_EQ(rat.fight_target.get(), &villager.game_object());
    // The enemy engages both sides: the villager gets its target and its Fight at once, without
    // waiting to be struck.
    EXPECT_EQ(villager.fight_target.get(), &rat.game_object());
    EXPECT_TRUE(Fight::of(rat.game_object()));
    EXPECT_TRUE(Fight::of(villager.game_object()));
    EXPECT_TRUE(fogtest::shown(villager.battle_icon));
}

TEST_F(CombatFixture, APausedDayHoldsEnemiesAfterTheirCurrentStep) {
    spawn(card_id(1, 9, 0, 0, 9, 0), {-5, -1, 0});
    Card& rat = spawn(kRat, {1, -1, 0});
    // Past the first second of arrival scaling, so the pause falls inside the first step, which
    // may still finish.
    seconds(1.5);
    gc().is_day_start = false;
    seconds(1.2);  // the step under way ends
    eng::Vec3 held = rat.transform().position();
    seconds(4);
    EXPECT_LT(apart(rat.transform().position(), held), 1e-3);
    gc().is_day_start = true;
    // Long enough for a full cycle of about 2.1 s, so a step of 1 unit has to show.
    seconds(3);
    EXPECT_GT(apart(rat.transform().position(), held), 0.5f);
}

TEST_F(CombatFixture, AnEnemyDrawsAVillagerOutOfItsStackAndTheRestStays) {
    const std::string v = card_id(1, 9, 0, 0, 9, 0);
    Card& bottom = spawn(v, {-2, -1, 0}, false);
    Card& top = spawn(v, {-2, -1.3f, -0.01f}, false);
    top.Set_Child(bottom.transform());
    Card& rat = spawn(kRat, {0.5f, -1, 0});
    ASSERT_TRUE(run_until(10 * 60, [&] { return static_cast<bool>(rat.fight_target); }));
    // Either villager may be the one chosen, so the test asks the rat and takes the other from
    // that. If the bottom card is drawn, the one resting on it must come free as well.
    Card* drawn = rat.fight_target->get<Card>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->transform().parent(), nullptr);
    EXPECT_EQ(drawn->cards.size(), 1u);
    Card* other = drawn == &bottom ? &top : &bottom;
    EXPECT_EQ(other->transform().parent(), nullptr);
    EXPECT_EQ(other->cards.size(), 1u);
    EXPECT_FALSE(other->fight_target);
}

TEST_F(CombatFixture, WithNoVillagerAnEnemyPulsesInPlace) {
    Card& rat = spawn(kRat, {1, -1, 0});
    eng::Vec3 p = rat.transform().position();
    seconds(5);
    EXPECT_LT(apart(rat.transform().position(), p), 0.2f);
    Card& villager = spawn(card_id(1, 9, 0, 0, 9, 0), {-3, -1, 0});
    // Longer than one cycle of about 2.1 s, so the enemy gets a chance to look for a target after
    // the villager appears.
    seconds(2.5);
    EXPECT_EQ(rat.game_object().get<fog::Monster>()->target.get(), &villager);
}

}  // namespace
}  // namespace combattest

namespace combattest {
namespace {

// The whole road: a fog of day 8 releases its group, a stack of villagers is dropped on one enemy, the enemy
// dies and leaves its loot.
TEST_F(CombatFixture, VillagersDroppedOnAReleasedEnemyKillItForItsLoot) {
    // Rating 10 makes each blow land for 4, and 30 health is there to let both heroes outlast the
    // fight, which the last check relies on.
    const std::string hero = card_id(1, 30, 4, 4, 2, 10);
    fog::Card& bottom = spawn(hero, {-5, -1, 0}, false);
    fog::Card& top = spawn(hero, {-5, -1.3f, -0.01f}, false);
    top.Set_Child(bottom.transform());
    eng::GameObject& obj = fog::spawn_fog(gc(), {4, -1, 0}, 8);
    obj.get<fog::Fog>()->load_time = 0.3f;
    seconds(1.2);
    std::vector<fog::Card*> released = fog::enemies_on_board(scene());
    ASSERT_EQ(released.size(), values().fog_groups[0].size());
    // The drag below shifts its start and its end by the same 0.6, so the bottom card's centre
    // comes down on this enemy's centre.
    fog::Card& aim = *released[0];

    // Released enemies land close together: the drop fights whichever one lies under the stack.
    drag(bottom.transform().position() + eng::Vec3{0, 0.6f, 0},
         aim.transform().position() + eng::Vec3{0, 0.6f, 0}, 30);
    ASSERT_TRUE(bottom.fight_target);
    // The checks from here on follow the enemy actually fought, read from the bottom card's
    // target, since it may not be the one aimed at.
    fog::Card* enemy = bottom.fight_target->get<fog::Card>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->flag, 3);
    EXPECT_EQ(enemy->fight_target.get(), &bottom.game_object());
    EXPECT_EQ(top.fight_target.get(), &enemy->game_object());
    eng::Ref<fog::Card> ref(enemy);

    ASSERT_TRUE(run_until(10 * 60, [&] { return !ref; }));
    seconds(1);
    // A floor and not an exact count, since other released enemies are on the board and could fall
    // too.
    EXPECT_GE(registered("01000000000001") + registered("71010000000010"), 1);
    EXPECT_EQ(registered(hero), 2);
}

}  // namespace
}  // namespace combattest
