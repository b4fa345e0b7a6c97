#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "engine/assets.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "tools/balance/game_run.h"
#include "tools/balance/player.h"
#include "tools/balance/report.h"
#include "tools/balance/strategy.h"

namespace {

balance::RunSettings settings(int days) {
    spdlog::set_level(spdlog::level::off);
    std::string why;
    auto s = balance::load_run_settings(std::string(FOGBOUND_SOURCE_DIR) + "/content", days, &why);
    EXPECT_TRUE(s) << why;
    return s ? *s : balance::RunSettings{};
}

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream ss(row);
    for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
    return out;
}

class StrategyGames : public ::testing::TestWithParam<std::string> {};

// Every strategy plays whole games to an end the run can name, one row per game and one per day, and the
// same seed plays the same game.
TEST_P(StrategyGames, PlayToANamedEndTheSameWayForTheSameSeed) {
    const std::string name = GetParam();
    const balance::RunSettings s = settings(4);
    const std::vector<std::string> header = fields(balance::kGamesHeader);
    const std::vector<std::string> day_header = fields(balance::kDaysHeader);
    for (std::uint64_t seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        balance::GameResult r = balance::play_game(s, name, seed);
        EXPECT_TRUE(r.end == "survived" || r.end == "hunger" || r.end == "fight")
            << r.end << ": " << r.detail;
        EXPECT_EQ(r.end == "survived", r.days_survived >= s.days);
        std::vector<std::string> row = fields(balance::games_row(r));
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(row[0], std::to_string(seed));
        EXPECT_EQ(row[1], name);
        ASSERT_FALSE(r.days.empty());
        int last = 0;
        for (const std::string& d : balance::day_rows(r)) {
            std::vector<std::string> f = fields(d);
            ASSERT_EQ(f.size(), day_header.size()) << d;
            EXPECT_GT(std::stoi(f[2]), last) << "days come in order, once each";
            last = std::stoi(f[2]);
        }
        balance::GameResult again = balance::play_game(s, name, seed);
        EXPECT_EQ(balance::games_row(again), balance::games_row(r));
        EXPECT_EQ(balance::day_rows(again), balance::day_rows(r));
    }
}

INSTANTIATE_TEST_SUITE_P(All, StrategyGames, ::testing::ValuesIn(balance::strategy_names()),
                         [](const auto& info) { return info.param; });

TEST(StrategyControl, StarvingLosesEarly) {
    const balance::RunSettings s = settings(8);
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        balance::GameResult r = balance::play_game(s, "starve", seed);
        EXPECT_EQ(r.end, "hunger") << seed;
        EXPECT_LT(r.days_survived, 4) << seed;
    }
}

TEST(StrategyControl, AnUnknownStrategyIsAnErrorNotACrash) {
    EXPECT_EQ(balance::make_strategy("cheat", 1), nullptr);
    balance::GameResult r = balance::play_game(settings(2), "cheat", 1);
    EXPECT_EQ(r.end, "error");
}

// The trace only reports: a game written to standard error move by move is the game played without it.
// (Seed 2's fourth day once went otherwise: the day-end listing marked new cards as seen.)
TEST(StrategyTrace, ATracedGameIsTheSameGame) {
    const balance::RunSettings s = settings(4);
    const balance::GameResult plain = balance::play_game(s, "tips", 2);
    ::setenv("FOGBOUND_BALANCE_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    const balance::GameResult traced = balance::play_game(s, "tips", 2);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ::unsetenv("FOGBOUND_BALANCE_TRACE");
    EXPECT_NE(trace.find("day 3 ends: "), std::string::npos);
    EXPECT_EQ(balance::games_row(traced), balance::games_row(plain));
    EXPECT_EQ(balance::day_rows(traced), balance::day_rows(plain));
}

// A card no press lifts (a campfire in the board's top corner, under the shop strip) once held bloodmoon's
// night sale for ever: seed 198 stuck on day 9 pressing it a thousand times. Such a card is given up.
TEST(StrategySellDown, ACardThatWillNotLiftDoesNotHoldUpTheNight) {
    const balance::GameResult r = balance::play_game(settings(10), "bloodmoon", 198);
    EXPECT_NE(r.end, "stuck") << r.detail;
    EXPECT_NE(r.end, "error") << r.detail;
}

// A press takes the front-most card under it. With a Tent pushed over all of a Wood but the top of its title
// strip, the usual grips land on the Tent: the bot takes the Wood by the sliver still in view, and a sale
// of the Wood sells the Wood (bloodmoon 166 once sold its Sheds and a Tent this way, then stuck).
TEST(StrategyPress, ACardHalfUnderAnotherIsTakenWhereItShows) {
    const balance::RunSettings run = settings(5);  // the game reads its values for as long as it runs
    balance::Player p(run, 1, false);
    fog::GameController& gc = p.gc();
    // The day starts with the first pack opened.
    for (int i = 0; i < 20 && !gc.is_day_start; ++i) {
        p.tap_pack();
        p.wait(10);
    }
    ASSERT_TRUE(gc.is_day_start);
    const eng::Vec3 at{2.5f, -1.5f, 0};
    eng::Ref<fog::Card> wood(&gc.make_card("71010000000001", at, at));
    eng::Ref<fog::Card> tent(&gc.make_card("60021200000001", at + eng::Vec3{-3, 0, 0}, at));
    ASSERT_TRUE(wood && tent);
    p.wait(60);  // both landed
    // Pushed over it, as cards clamped at the board's edge lie.
    tent->transform().set_position(wood->transform().position() + eng::Vec3{0, -0.1f, -0.01f});

    const std::optional<eng::Vec3> grip = p.grip(*wood);
    ASSERT_TRUE(grip);
    EXPECT_GT(grip->y, 0.6f) << "a grip on the part the Tent covers";
    EXPECT_TRUE(p.grip(*tent));
    ASSERT_TRUE(p.sell(*wood)) << p.why();
    p.wait(30);
    EXPECT_FALSE(wood && !wood->game_object().destroy_pending()) << "the Wood is still there";
    EXPECT_TRUE(tent && !tent->game_object().destroy_pending()) << "the Tent was sold in its place";
}

// Seed 912 starved on day 1: the bush it meant to take off a pile of three went back onto the pile, and the
// villager joined the whole pile, which makes nothing.
TEST(StrategyWork, ACardTakenOffItsPileLandsClearOfIt) {
    const balance::GameResult r = balance::play_game(settings(4), "tips", 912);
    EXPECT_EQ(r.end, "survived") << r.detail;
    EXPECT_EQ(r.days_survived, 4);
}

// Random legal moves over short games: no crash, no game that stops making progress. Two hundred games in
// four parts of fifty, so the test runner spreads them over the cores (./dev balance-random plays 10,000).
class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, FiveDayGamesNeitherCrashNorStick) {
    const balance::RunSettings s = settings(5);
    constexpr std::uint64_t kGames = 50;
    int later_days = 0;
    for (std::uint64_t seed = 1 + kGames * static_cast<std::uint64_t>(GetParam()), n = 0; n < kGames;
         ++seed, ++n) {
        balance::GameResult r = balance::play_game(s, "random", seed);
        EXPECT_NE(r.end, "stuck") << seed << ": " << r.detail;
        EXPECT_NE(r.end, "error") << seed << ": " << r.detail;
        later_days += r.days_survived >= 1;
    }
    // Games that all end on the first night would leave the later days untried.
    EXPECT_GE(later_days, 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::Range(0, 4),
                         [](const auto& info) { return "From" + std::to_string(1 + 50 * info.param); });

}  // namespace
