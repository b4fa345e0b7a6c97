/*
 * Checks card fights on an emptied board: when blows land, how damage is rolled, how a drop starts
 * a fight, how mages shoot and what a death leaves behind. Tests build cards from digits, set one
 * against another through fight(), which starts only the first card's side, then step frames and
 * read health, targets and the Fight component. Expected values are worked out from those digits,
 * so changing a speed, attack or rating digit shifts the timings or totals as well. A card counts
 * as out of combat once both its target and its Fight are gone.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/random.h"
#include "game/board/jump_text.h"
#include "game/combat/bolt.h"
#include "game/combat/fight.h"

namespace combattest {
namespace {

using fog::Card;
using fog::Fight;

// --- turn timing ---

struct TimingCase {
    const char* name;
    // Halved without remainder for the timer: 4 and 5 both wait 2 s at normal speed, while 0 and 1
    // add nothing to the fixed steps.
    int speed_digit;
    // Shortens the timer but not the wind-up and lunge: at 2, digit 4 waits 1 s instead of 2 and
    // still needs the full 0.4 s after it, which gives 1.47.
    int time_scale;
    bool running;
    double first_blow;  // seconds from joining to the first blow; < 0: none within the window
};

class TurnTiming : public CombatFixture, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TurnTiming, FirstBlowLandsAfterTheTimerAndTheLunge) {
    const TimingCase& c = GetParam();
    gc().time_scale = c.time_scale;
    gc().is_day_start = c.running;
    Card& h = spawn(card_id(1, 10, 1, 1, c.speed_digit, 10), {-2, -1, 0});
    Card& dummy = spawn(kDummy, {1, -1, 0});
    fight(h, dummy);
    int frames_run = 0;
    // The dummy starts at 99, so the first drop below that marks the blow. Each check counts as
    // one frame at 60 a second, and the 0.08 s tolerance below is just under five frames.
    bool hit = run_until(6 * 60, [&] {
        ++frames_run;
        return dummy.health < 99;
    });
    if (c.first_blow < 0) {
        EXPECT_FALSE(hit);
        EXPECT_TRUE(Fight::of(h.game_object()));  // frozen, not ended
        // The same fight has to go on once the day runs again: 2.47 s at most fits into the 4 s
        // allowed.
        gc().is_day_start = true;
        EXPECT_TRUE(run_until(4 * 60, [&] { return dummy.health < 99; }));
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(frames_run / 60.0, c.first_blow, 0.08);
    // Attack 1 to 1 at rating 10 cannot miss, so the first blow takes exactly one point.
    EXPECT_EQ(dummy.health, 98);
    EXPECT_EQ(dummy.right_text->text(), "98");
    EXPECT_EQ(dummy.fight_target.get(), &h.game_object()) << "the struck card fights back";
}

// One frame to start, the timer (attack_speed / 2 seconds, then one more 0.05 s step), 0.2 s wind-up and
// 0.2 s lunge.
INSTANTIATE_TEST_SUITE_P(Speeds, TurnTiming,
                         ::testing::Values(TimingCase{"Speed4AtNormal", 4, 1, true, 2.47},
                                           TimingCase{"Speed5AtNormal", 5, 1, true, 2.47},
                                           TimingCase{"Speed4AtDouble", 4, 2, true, 1.47},
                                           TimingCase{"Speed1OneStep", 1, 1, true, 0.47},
                                           TimingCase{"Speed0OneStep", 0, 1, true, 0.47},
                                           TimingCase{"PausedFreezes", 4, 1, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFixture, MeleeTurnsRepeatAndTheAttackerReturnsHome) {
    Card& h = spawn(card_id(1, 10, 1, 1, 1, 10), {-2, -1, 0});
    Card& dummy = spawn(kDummy, {1, -1, 0});
    fight(h, dummy);
    frames(1);
    // Read once the fight has started but before the lunge, which comes only after 0.25 s of timer
    // step and wind-up.
    eng::Vec3 home = h.transform().position();
    ASSERT_TRUE(fogtest::shown(h.battle_icon));
    // A turn at speed digit 1 is 0.05 s + 0.6 s: four of them in 2.7 s.
    seconds(2.7);
    // A blow falls 0.45 s into each 0.65 s turn: the fourth at about 2.4 s, the fifth not before
    // 3.05 s, so 99 goes down to 95.
    EXPECT_EQ(dummy.health, 95);
    // The fifth turn has already begun, so the card may be away from its place. The result of this
    // wait is not asserted; the distance check after it decides.
    run_until(60, [&] { return h.transform().position().xy() == home.xy(); });
    EXPECT_NEAR(apart(h.transform().position(), home), 0, 1e-4);
}

TEST_F(CombatFixture, AnOpponentRemovedDuringTheLungeTakesNoBlowAndTheAttackerGoesBack) {
    Card& h = spawn(card_id(1, 10, 1, 1, 1, 10), {-2, -1, 0});
    Card& dummy = spawn(kDummy, {2, -1, 0});
    fight(h, dummy);
    frames(1);
    eng::Vec3 home = h.transform().position();
    seconds(0.35);  // timer step and wind-up done, the lunge under way
    ASSERT_GT(apart(h.transform().position(), home), 0.1f);
    int numbers = count_of<fog::JumpText>();
    dummy.Destroy_Card(dummy.transform(), true, false);
    // The blow was due about 0.1 s from now, at 0.45 s. Waiting 0.4 s covers that moment and the
    // way back.
    seconds(0.4);
    EXPECT_EQ(count_of<fog::JumpText>(), numbers) << "no blow landed";
    EXPECT_LT(apart(h.transform().position(), home), 1e-3);
    EXPECT_FALSE(h.fight_target);
    EXPECT_FALSE(Fight::of(h.game_object()));
    EXPECT_FALSE(fogtest::shown(h.battle_icon));
}

// --- damage roll ---

struct RollCase {
    const char* name;
    // Both attack bounds are included. The rating counts in tenths, so 4 means 40 chances in 100.
    int min_attack, max_attack, hit;
};

class DamageRoll : public CombatFixture, public ::testing::WithParamInterface<RollCase> {};

// The same generator is read ahead, so every roll is checked against the rule, not just counted.
TEST_P(DamageRoll, HitsExactlyTheRollsWithinTenTimesTheRating) {
    const RollCase& c = GetParam();
    Card& target = spawn(kDummy, {0, -1, 0});
    int hits = 0;
    for (int k = 0; k < 200; ++k) {
        // A copy, so reading ahead leaves the scene's generator where it was and roll_damage draws
        // the same numbers. The order matters: the hit roll comes first, the damage second.
        // Copying afresh each round keeps both in step however many numbers a call uses.
        eng::Random ahead = scene().random();
        int r = ahead.int_range(1, 101);
        int d = ahead.int_range(c.min_attack, c.max_attack + 1);
        int dealt =
            fog::roll_damage(target, c.min_attack, c.max_attack, c.hit, true, target.jumptext, target.effect);
        // At rating 4, rolls 1 to 40 hit for 3 or 4 and 41 to 100 deal 0. Rating 0 cannot hit,
        // since r starts at 1, and ratings from 10 up cover the whole range.
        bool hit = r <= 10 * c.hit;
        ASSERT_EQ(dealt, hit ? d : 0) << "roll " << r;
        // Counts damage rather than hits: with attack 0 a good roll still adds nothing, hence the
        // min_attack condition below.
        hits += dealt > 0;
    }
    if (c.hit == 0) {
        EXPECT_EQ(hits, 0);
    }
    if (c.hit >= 10 && c.min_attack > 0) {
        EXPECT_EQ(hits, 200);
    }
    // About 80 hits in 200 are expected; 40 is a loose floor.
    if (c.hit == 4) {
        EXPECT_GT(hits, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratings, DamageRoll,
                         ::testing::Values(RollCase{"Rating0", 1, 1, 0}, RollCase{"Rating4", 3, 4, 4},
                                           RollCase{"Rating10", 3, 4, 10}, RollCase{"Rating12", 1, 2, 12},
                                           RollCase{"AttackZeroMisses", 0, 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFixture, NumbersShowTheDamageOrMissAndHitsFlash) {
    Card& target = spawn(kDummy, {0, -1, 0});
    // Picks the number whose root has the highest serial, taken as the latest one created, or null
    // if there is none. Looking through the roots is enough because numbers are not parented to
    // cards.
    auto newest_number = [&]() -> fog::JumpText* {
        fog::JumpText* best = nullptr;
        std::uint64_t serial = 0;
        for (eng::GameObject* root : scene().roots())
            if (auto* jt = root->get<fog::JumpText>(); jt && root->serial() > serial) {
                best = jt;
                serial = root->serial();
            }
        return best;
    };
    // Rating 10 with equal bounds forces a hit for exactly 3, and rating 0 further down forces a
    // miss, so the generator has no say in the outcome.
    EXPECT_EQ(fog::roll_damage(target, 3, 3, 10, true, target.jumptext, target.effect), 3);
    EXPECT_EQ(audio.by_name["hit"], 1);
    ASSERT_NE(newest_number(), nullptr);
    EXPECT_EQ(newest_number()->value, 3);
    EXPECT_TRUE(fogtest::shown(target.white));
    // Eight frames are about 0.13 s, just past the end of the flash.
    frames(8);
    EXPECT_FALSE(fogtest::shown(target.white)) << "the flash lasts 0.1 s";

    EXPECT_EQ(fog::roll_damage(target, 3, 3, 0, true, target.jumptext, target.effect), 0);
    EXPECT_EQ(newest_number()->value, 0);
    EXPECT_FALSE(fogtest::shown(target.white)) << "a miss does not flash";
    EXPECT_EQ(audio.by_name["hit"], 1) << "nor does it sound";
    EXPECT_EQ(target.transform().child_count(), 2) << "numbers never become children of a card";
}

// --- joining by a drop ---

TEST_F(CombatFixture, ThreeVillagersDroppedOnACreatureAllJoin) {
    // Speed digit 9 means a 4 s timer, so nobody lunges in the 20 frames after the drop and the
    // distances measured are the places the cards were given.
    const std::string villager = card_id(1, 5, 1, 1, 9, 0);
    Card& bottom = spawn(villager, {-4, -1, 0}, false);
    Card& mid = spawn(villager, {-4, -1.3f, -0.01f}, false);
    mid.Set_Child(bottom.transform());
    Card& top = spawn(villager, {-4, -1.6f, -0.02f}, false);
    top.Set_Child(mid.transform());
    Card& dummy = spawn(kDummy, {2, -1, 0});
    ASSERT_EQ(bottom.cards.size(), 3u);

    // Presses 0.6 above the bottom card's centre, which is 0.9 above the middle one's and 1.2
    // above the top one's, to take hold of the bottom card and carry the whole stack.
    drag(bottom.transform().position() + eng::Vec3{0, 0.6f, 0}, dummy.transform().position());
    frames(20);

    EXPECT_EQ(dummy.fight_target.get(), &bottom.game_object()) << "the creature fights the released card";
    EXPECT_TRUE(Fight::of(dummy.game_object()));
    for (Card* h : {&bottom, &mid, &top}) {
        EXPECT_EQ(h->fight_target.get(), &dummy.game_object());
        EXPECT_TRUE(Fight::of(h->game_object()));
        EXPECT_TRUE(fogtest::shown(h->battle_icon));
        EXPECT_EQ(h->transform().parent(), nullptr);
        // Joining breaks the stack up: each villager becomes a root again and its list shrinks to
        // one card.
        EXPECT_EQ(h->cards.size(), 1u);
        EXPECT_FALSE(h->isClick) << "put down, not left hanging on the pointer";
        EXPECT_EQ(h->game_object().layer, "Card");
        float d = apart(h->transform().position(), dummy.transform().position());
        EXPECT_GT(d, 1.5f);
        EXPECT_LT(d, 3.0f);
    }
    EXPECT_EQ(dummy.transform().child_count(), 2) << "nothing was stacked on the creature";
}

TEST_F(CombatFixture, MixedStackOrNoFighterBelowStartsNoFight) {
    Card& h = spawn(card_id(1, 5, 1, 1, 9, 0), {-4, -1, 0}, false);
    // Health 6 against 5 gives another id, which is what makes this stack mixed.
    Card& other = spawn(card_id(1, 6, 1, 1, 9, 0), {-4, -1.3f, -0.01f}, false);
    other.Set_Child(h.transform());
    Card& dummy = spawn(kDummy, {2, -1, 0});
    h.Check_same();
    drag(h.transform().position() + eng::Vec3{0, 0.6f, 0}, dummy.transform().position());
    frames(20);
    EXPECT_FALSE(h.fight_target);
    EXPECT_FALSE(dummy.fight_target);

    Card& lone = spawn(card_id(1, 5, 1, 1, 9, 0), {-4, 0.5f, 0});
    Card& wood = spawn("71010000000001", {3, 0.5f, 0});
    // Sets the covered card by hand and calls the check directly, so the result rests on the cards
    // and not on a drag.
    lone.cover_card = &wood.game_object();
    EXPECT_FALSE(lone.Check_Fight()) << "no fighter in the stack below";
    EXPECT_FALSE(lone.fight_target);
    // This time a fighter does lie below, so the refusal has to come from the card on top.
    wood.cover_card = &dummy.game_object();
    EXPECT_FALSE(wood.Check_Fight()) << "only humans start fights";
    EXPECT_FALSE(dummy.fight_target);
}

// --- magic ---

struct VolleyCase {
    const char* name;
    int bolts;
};

class Volley : public CombatFixture, public ::testing::WithParamInterface<VolleyCase> {};

TEST_P(Volley, AMagicVillagerFiresItsBoltsFromWhereItStands) {
    const int n = GetParam().bolts;
    // Attack 1 to 1 at rating 10 makes each bolt worth exactly one point, so lost health counts
    // the bolts that landed.
    Card& mage = spawn(card_id(1, 10, 1, 1, 1, 10, n, 5), {-3, -1, 0});
    Card& dummy = spawn(kDummy, {2, -1, 0});
    fight(mage, dummy);
    frames(1);
    eng::Vec3 home = mage.transform().position();
    // Holds for zero bolts too: the bolt count does not decide whether a card fights by magic.
    ASSERT_TRUE(Fight::of(mage.game_object())->is_magic);
    // Timer step and wind-up: the first volley leaves about 0.27 s in, the second 0.25 s later; a bolt flies
    // 0.2 s to 0.3 s.
    int most_bolts = 0;
    for (int f = 1; f <= 39; ++f) {
        frames(1);
        // Frame 27 is 0.45 s, before the second volley at about 0.52 s, so the peak belongs to a
        // single volley.
        if (f <= 27) most_bolts = std::max(most_bolts, count_of<fog::Bolt>());
        EXPECT_LT(apart(mage.transform().position(), home), 1e-3) << "a mage never lunges";
    }
    EXPECT_EQ(most_bolts, n);
    // About 0.67 s have passed. The first volley lands by 0.57 s at the latest and the second not
    // before 0.72 s, so three bolts leave 96.
    EXPECT_EQ(dummy.health, 99 - n);
    if (n > 0) {
        EXPECT_EQ(dummy.fight_target.get(), &mage.game_object()) << "the target fights back";
    }
    seconds(2);
    if (n > 0) {
        EXPECT_LT(dummy.health, 99 - n);
    } else {
        EXPECT_EQ(dummy.health, 99) << "no bolts, no harm";
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, Volley, ::testing::Values(VolleyCase{"Three", 3}, VolleyCase{"None", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFixture, BoltsWhoseTargetIsGoneLeaveWithoutEffect) {
    Card& mage = spawn(card_id(1, 10, 1, 1, 1, 10, 3, 5), {-3, -1, 0});
    Card& dummy = spawn(kDummy, {2, -1, 0});
    fight(mage, dummy);
    ASSERT_TRUE(run_until(60, [&] { return count_of<fog::Bolt>() == 3; }));
    dummy.Destroy_Card(dummy.transform(), true, false);
    frames(1);
    // Counted after the removal has had a frame to take effect. The 0.5 s that follows outlasts
    // the longest flight of 0.3 s.
    int numbers_before = count_of<fog::JumpText>();
    seconds(0.5);
    EXPECT_EQ(count_of<fog::Bolt>(), 0);
    EXPECT_EQ(count_of<fog::JumpText>(), numbers_before) << "no hit, no number";
    seconds(1);
    EXPECT_FALSE(mage.fight_target) << "the next turn ends the fight";
    EXPECT_FALSE(Fight::of(mage.game_object()));
    EXPECT_FALSE(fogtest::shown(mage.battle_icon));
}

// --- kills, loot and reports ---

struct KillCase {
    const char* name;
    bool magic;
    bool boss_report;
};

class BossKill : public CombatFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(BossKill, OnlyAMeleeKillReportsTheBossAndLootJoinsItsStack) {
    const KillCase& c = GetParam();
    Card& hero =
        spawn(c.magic ? card_id(1, 20, 2, 2, 1, 10, 1, 5) : card_id(1, 20, 2, 2, 1, 10), {-3, -1, 0});
    Card& boss = spawn(kBoss, {1, -1, 0});
    Card& pile = spawn(kBossLoot, {4, 0.5f, 0});
    // With one point left, the hero's first hit of 2 kills well within a second, while the boss's
    // speed digit 5 holds its own first turn back for 2 s.
    boss.health = 1;
    // Turns false once the card is destroyed. The plain reference must not be used after that.
    eng::Ref<Card> boss_ref(&boss);
    fight(hero, boss);
    // The boss needs a fight of its own for loot to drop; a card killed by the blow that drew it
    // in leaves none.
    fight(boss, hero);
    ASSERT_TRUE(run_until(3 * 60, [&] { return !boss_ref; }));
    EXPECT_EQ(reports("kill_boss").size(), c.boss_report ? 1u : 0u);
    EXPECT_TRUE(reports("human_fight_die").empty());
    EXPECT_EQ(registered(kBoss), 0);
    seconds(1);
    EXPECT_EQ(registered(kBossLoot), 2);
    EXPECT_EQ(pile.cards.size(), 2u) << "the loot lands on the stack of its kind";
    EXPECT_FALSE(hero.fight_target);
    EXPECT_FALSE(Fight::of(hero.game_object()));
    EXPECT_FALSE(fogtest::shown(hero.battle_icon));
}

INSTANTIATE_TEST_SUITE_P(Ways, BossKill,
                         ::testing::Values(KillCase{"Melee", false, true}, KillCase{"Bolt", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatFixture, LootIsDrawnFromTheTableOnAFreeSpot) {
    // Attack 9 against the rat's 4 health kills with the first blow, before the rat's 2 s timer
    // runs out.
    Card& hero = spawn(card_id(1, 20, 9, 9, 1, 10), {-3, -1, 0});
    Card& rat = spawn(kRat, {1, -1, 0});
    eng::Ref<Card> rat_ref(&rat);
    eng::Vec3 died_at = rat.transform().position();
    fight(hero, rat);
    fight(rat, hero);
    ASSERT_TRUE(run_until(3 * 60, [&] { return !rat_ref; }));
    seconds(1);
    int coins = registered("01000000000001"), wood = registered("71010000000010");
    // The draw may give a coin or wood, so either passes, but exactly one card must appear.
    EXPECT_EQ(coins + wood, 1);
    for (Card* c : cards_on_board(coins ? "01000000000001" : "71010000000010")) {
        eng::Vec3 p = c->transform().position();
        EXPECT_GT(apart(p, died_at), 1.5f);
        EXPECT_TRUE(p.x >= gc().min_x && p.x <= gc().max_x && p.y >= gc().min_y && p.y <= gc().max_y);
    }
    EXPECT_EQ(reports("Task_Finish"), std::vector<std::string>{"task_13"});
}

TEST_F(CombatFixture, ACardKilledByTheBlowThatDrewItInDropsNothing) {
    Card& hero = spawn(card_id(1, 20, 9, 9, 1, 10), {-3, -1, 0});
    Card& rat = spawn(kRat, {1, -1, 0});
    eng::Ref<Card> ref(&rat);
    // Only the hero's side is started. The rat would join when struck, but that blow already kills
    // it.
    fight(hero, rat);
    ASSERT_TRUE(run_until(3 * 60, [&] { return !ref; }));
    seconds(1);
    // Loot depends on the victim having been in the fight; the task report checked next is sent
    // for the kill alone.
    EXPECT_EQ(registered("01000000000001") + registered("71010000000010"), 0);
    EXPECT_EQ(reports("Task_Finish"), std::vector<std::string>{"task_13"});
}

TEST_F(CombatFixture, AVillagerKilledInAFightIsReportedAndRecordedForRevival) {
    gc().day_num = 12;
    const std::string weak = card_id(1, 1, 0, 0, 9, 0);
    Card& villager = spawn(weak, {-3, -1, 0});
    Card& brute = spawn(card_id(2, 50, 2, 2, 1, 10), {1, -1, 0});
    eng::Ref<Card> ref(&villager);
    fight(brute, villager);
    ASSERT_TRUE(run_until(3 * 60, [&] { return !ref; }));
    // The report is the card's id followed by the day number, here 12.
    EXPECT_EQ(reports("human_fight_die"), std::vector<std::string>{weak + "12"});
    EXPECT_EQ(gc().die_ids, std::vector<std::string>{weak});
    EXPECT_FALSE(gc().is_day_start) << "the revival prompt pauses the day";
    EXPECT_TRUE(gc().human_card_list.empty());
    EXPECT_EQ(audio.by_name["die"], 1);
}

TEST_F(CombatFixture, TwoBlowsKillingInOneFrameAreHandledOnce) {
    const std::string fighter = card_id(1, 10, 3, 3, 4, 10);
    Card& a = spawn(fighter, {-3, -1, 0});
    Card& b = spawn(fighter, {3, -1, 0});
    // Midway between two equal fighters, so their timers and lunges run in step. Either blow of 3
    // is enough for its 3 health, so the second one meets a card that is already dead.
    Card& creature = spawn(kCreature, {0, -1, 0});
    eng::Ref<Card> ref(&creature);
    fight(a, creature);
    fight(b, creature);
    // Speed digit 6 means a 3 s timer, later than the two blows at about 2.47 s, so a and b keep
    // their 10 health.
    fight(creature, a);
    frames(1);
    eng::Vec3 home_b = b.transform().position();
    ASSERT_TRUE(run_until(4 * 60, [&] { return !ref; }));
    EXPECT_EQ(reports("Task_Finish"), std::vector<std::string>{"task_15"});
    EXPECT_EQ(reports("Dis_Card"), std::vector<std::string>{std::string(kCreature) + "1"});
    seconds(1);
    EXPECT_EQ(registered("51020200000004") + registered("71020000000008"), 1) << "one loot drop";
    for (Card* h : {&a, &b}) {
        EXPECT_FALSE(h->fight_target);
        EXPECT_FALSE(Fight::of(h->game_object()));
        EXPECT_EQ(h->health, 10);
    }
    EXPECT_LT(apart(b.transform().position(), home_b), 0.3f) << "the late attacker went back";
}

TEST_F(CombatFixture, ACardThatLeftAFightCanJoinANewOne) {
    Card& hero = spawn(card_id(1, 20, 9, 9, 1, 10), {-3, -1, 0});
    Card& first = spawn(kRat, {1, -1, 0});
    eng::Ref<Card> ref(&first);
    fight(hero, first);
    fight(first, hero);
    ASSERT_TRUE(run_until(3 * 60, [&] { return !ref; }));
    // The old Fight can outlast its target for a while, so the new one is started only after it
    // has gone.
    ASSERT_TRUE(run_until(60, [&] { return !Fight::of(hero.game_object()); }));
    Card& dummy = spawn(kDummy, {-3, 1, 0});
    fight(hero, dummy);
    ASSERT_TRUE(run_until(2 * 60, [&] { return dummy.health < 99; }));
    EXPECT_EQ(Fight::of(hero.game_object())->fight_target.get(), &dummy.game_object());
}

}  // namespace
}  // namespace combattest
