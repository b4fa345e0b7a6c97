/*
 * Tests scripted play from the text of a script to its effect on the board. A script is parsed
 * into steps, a runner is asked before each engine frame whether the script goes on, and dump
 * steps hand back the game state as JSON for the tests to compare. Path queries and expectations
 * over such a dump are also tested by themselves, without a game. Tests that run several scripts
 * do so on one running game, so the board carries over from one to the next while step numbers
 * start at 0 again.
 */
#include "app/script.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/dump.h"
#include "app/dump_query.h"
#include "app/recorder.h"
#include "app/script_targets.h"
#include "common/game_fixture.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"

namespace {

using fogtest::GameFixture;

// A script that must not parse, and a fragment its error message has to contain.
struct BadScript {
    const char* text;
    const char* says;
};

TEST(ScriptParseTest, ABadStepIsNamedByItsIndex) {
    // Steps count from 0, so a good step ahead of the faulty one must yield "step 1". The last two
    // texts fail as a whole, one for not being an array and one for not being JSON, and their
    // messages are matched without a step number.
    const BadScript cases[] = {
        {R"([{"frames": 1}, {"jump": 3}])", "step 1: unknown step \"jump\""},
        {R"([{"frames": "ten"}])", "step 0"},
        {R"([{"frames": 1, "seconds": 2}])", "step 0: a step has exactly one key"},
        {R"([{"frames": 2}, {"spawn": "10050111505102"}])", "step 1"},
        {R"([{"advert": "maybe"}])", "step 0"},
        {R"([{"drag": {"from": [0, 0]}}])", "step 0"},
        {R"([{"stack": {"card": "1"}}])", "step 0"},
        {R"([{"scene": "Elsewhere"}])", "step 0"},
        {R"([{"tap_pack": 0}])", "step 0"},
        {R"([{"frames": 1}, {"expect": {"path": "day_num"}}])", "step 1: \"expect\" needs"},
        {R"([{"expect": {"path": "day_num", "equals": 1, "not": 2}}])", "step 0"},
        {R"([{"expect": {"path": "day_num", "at_least": "one"}}])",
         "step 0: \"at_least\" compares with a number"},
        {R"([{"expect": {"path": "", "equals": 1}}])", "step 0"},
        {R"([{"expect": {"equals": 1, "above": 0}}])", "step 0"},
        {R"([{"key": "space"}])", "step 0: \"key\" is \"escape\""},
        {R"([{"app": "sleep"}])", "step 0: \"app\" is"},
        {R"([{"until": {"path": "day_num", "equals": 1}}])", "step 0: \"until\" needs \"frames\""},
        {R"([{"until": {"path": "day_num", "equals": 1, "frames": 0}}])", "step 0"},
        {R"([{"until": {"path": "day_num", "above": 1, "frames": 5}}])", "step 0"},
        {R"({"frames": 1})", "array"},
        {R"([{"frames": 1})", "not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(app::parse_script(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(app::load_script("/no/such/script.json", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(ScriptParseTest, EveryStepKindParses) {
    std::string error;
    auto s = app::parse_script(R"([{"frames": 2}, {"seconds": 0.5}, {"scene": "Game"}, {"click": "Human_Eat"},
        {"press": [0, 1]}, {"move": [1, 1]}, {"release": [1, 1]}, {"tap": [2, 2]},
        {"drag": {"from": [0, 0], "to": [1, 1], "frames": 4}}, {"stack": {"card": "a", "onto": "b"}},
        {"spawn": "10050111505102", "at": [0, 0]}, {"advert": "reward"}, {"dump": "d.json"},
        {"screenshot": "s.png"}, {"tap_pack": 3}, {"sell": "a"}, {"pay": {"card": "a", "shop": "1"}},
        {"key": "escape"}, {"app": "background"}, {"app": "low_memory"},
        {"until": {"path": "day_num", "at_least": 2, "frames": 10}}])",
                               &error);
    ASSERT_TRUE(s) << error;
    // One array entry is one step: a drag over 4 frames or a tap_pack of 3 is not split up, and
    // the two forms of "app" count separately.
    EXPECT_EQ(s->steps.size(), 21u);
}

TEST(DumpQueryTest, PathsReachMembersIndexesSizesAndFilteredCards) {
    const auto dump = nlohmann::ordered_json::parse(R"({"day_num": 2, "notices": {"notice_die": false},
        "cards": [{"id": "a", "health": 5}, {"id": "b", "health": 0}, {"id": "a", "health": 3}]})");
    struct Case {
        const char* path;
        const char* value;  // as JSON; empty when the path leads nowhere
    };
    // "#" gives the size of an array or object, and is an error on a plain number. A filter in
    // brackets keeps the matching elements, and an index after it counts among those:
    // cards[id=a].1.health skips card b and reads 3. A filter without a match is an empty list of
    // size 0, not an error, whereas an index past the end is one.
    const Case cases[] = {
        {"day_num", "2"},
        {"notices.notice_die", "false"},
        {"cards.#", "3"},
        {"cards.1.id", "\"b\""},
        {"cards[id=a].#", "2"},
        {"cards[id=a].1.health", "3"},
        {"cards[health=0].0.id", "\"b\""},
        {"cards[id=z].#", "0"},
        {"notices.#", "1"},
        {"cards.3", ""},
        {"day", ""},
        {"day_num.#", ""},
        {"cards[id=a", ""},
        {"notices..notice_die", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        auto got = app::query_dump(dump, c.path, &error);
        if (*c.value == '\0') {
            EXPECT_FALSE(got) << c.path;
            EXPECT_FALSE(error.empty()) << c.path;
        } else {
            // Stops here on failure, since the result is dereferenced next.
            ASSERT_TRUE(got) << c.path << ": " << error;
            // The value is compared as JSON text, so strings keep their quotes and the number 2
            // differs from the text "2".
            EXPECT_EQ(got->dump(), c.value) << c.path;
        }
    }
}

TEST(DumpQueryTest, AFailedExpectationNamesPathExpectedAndActual) {
    const auto dump = nlohmann::ordered_json::parse(R"({"day_num": 2, "texts": {"day": "2"}})");
    using Op = app::Expectation::Op;
    struct Case {
        app::Expectation e;
        const char* says;  // empty when met
    };
    // The lower bound includes its own value, so 2 meets "at least 2", and whole numbers compare
    // with fractions, so 2 fails "at least 2.5". A text fails a numeric bound instead of being
    // converted, and a path that leads nowhere fails with the missing member named.
    const Case cases[] = {
        {{"day_num", Op::Equals, 2}, ""},
        {{"day_num", Op::Equals, 3}, "day_num: expected 3, got 2"},
        {{"texts.day", Op::Equals, 2}, "texts.day: expected 2, got \"2\""},  // a text is not a number
        {{"day_num", Op::Not, 2}, "day_num: expected not 2, got 2"},
        {{"day_num", Op::AtLeast, 2}, ""},
        {{"day_num", Op::AtLeast, 2.5}, "day_num: expected at least 2.5, got 2"},
        {{"day_num", Op::AtMost, 1}, "day_num: expected at most 1, got 2"},
        {{"texts.day", Op::AtMost, 5}, "texts.day: expected at most 5, got \"2\""},
        {{"texts.night", Op::Equals, 1}, "texts.night: \"night\" is not in the dump here"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::check_expectation(dump, c.e), c.says) << c.e.path;
}

// Plays script texts against the fixture's engine and keeps the dumps they ask for in memory. A
// test has to start a game before its first run.
class ScriptRunTest : public GameFixture {
  protected:
    // Runs a script to its end or its first failure and returns the latest dump. That dump is not
    // cleared between runs, so a script without a dump step returns the one from before. Callers
    // that expect a failure pass `error`; without it, a runner error fails the test.
    nlohmann::ordered_json run(const std::string& text, std::string* error = nullptr) {
        std::string why;
        auto script = app::parse_script(text, &why);
        EXPECT_TRUE(script) << why;
        app::ScriptHooks hooks;
        // Nothing is written to disk: the path is just a key, and a second dump to the same path
        // replaces the first. Returning true tells the runner that the dump succeeded.
        hooks.dump = [this](const std::string& path) {
            last_dump = app::make_dump(*engine);
            dumps[path] = last_dump;
            return true;
        };
        // Builds a fresh dump on each call and leaves the stored ones alone, so looking at the
        // state does not count as a dump step.
        hooks.state = [this] { return app::make_dump(*engine); };
        app::ScriptRunner runner(std::move(*script), hooks);
        // The runner acts before the frame, and once it returns false no further frame runs. The
        // cap of 100000 frames keeps a script that never ends from hanging the test.
        for (int i = 0; i < 100000 && runner.before_frame(*engine); ++i) engine->frame(fogtest::kFrame);
        // Copied out because the runner is gone when this function returns.
        expectation_failed = runner.expectation_failed();
        if (error)
            *error = runner.error();
        else
            EXPECT_EQ(runner.error(), "");
        return last_dump;
    }
    // Null until a dump step has run, which lets a test tell that none did.
    nlohmann::ordered_json last_dump;
    std::map<std::string, nlohmann::ordered_json> dumps;  // by the path the script gave
    bool expectation_failed = false;
};

TEST_F(ScriptRunTest, AnExpectStepStopsTheRunWhenTheStateDiffers) {
    start_game();
    std::string error;
    run(R"([{"frames": 2}, {"expect": {"path": "day_num", "equals": 1}}, {"frames": 1},
            {"expect": {"path": "scene", "equals": "Main"}}, {"dump": "-"}])",
        &error);
    EXPECT_TRUE(expectation_failed);
    // The index counts each kind of step: frames is 0, the expectation that holds is 1, the second
    // frames is 2 and the failing one is 3.
    EXPECT_EQ(error, "step 3: expect scene: expected \"Main\", got \"Game\"");
    EXPECT_TRUE(last_dump.is_null());  // nothing after the failed step ran

    // The game is still at the point where the first script stopped; a new runner starts without
    // the old failure.
    run(R"([{"expect": {"path": "day_num", "equals": 1}}, {"dump": "-"}])", &error);
    EXPECT_FALSE(expectation_failed);
    EXPECT_EQ(error, "");
    EXPECT_EQ(last_dump["day_num"], 1);
}

// Adds the comparison itself, which is 1 for a match and 0 otherwise.
int count_id(const nlohmann::ordered_json& dump, const std::string& id) {
    int n = 0;
    for (const auto& c : dump["cards"]) n += c["id"] == id;
    return n;
}

TEST_F(ScriptRunTest, TheTutorialPairProducesAndKeepsProducing) {
    start_game(3, "Game");
    // Opening the starter pack starts the first day; then the pair is stacked by hand.
    auto d = run(
        R"([{"tap_pack": 12}, {"frames": 60}, {"stack": {"card": "10050111505102", "onto": "43010000000003"}},
                    {"frames": 30}, {"dump": "-"}])");
    ASSERT_TRUE(d["is_day_start"].get<bool>());
    int berries = count_id(d, "51010100000002");
    // Stays -1 if the bush is not on the board, a value no use count is expected to have.
    int bush_uses = -1;
    for (const auto& c : d["cards"])
        if (c["id"] == "43010000000003") bush_uses = c["trans_count"];
    // Stays 0 when the bush has no timer bar, which the assert below turns into a failure.
    double t = 0;
    for (const auto& c : d["cards"])
        if (c["id"] == "43010000000003" && !c["bar"].is_null()) t = c["bar"]["load_time"];
    ASSERT_GT(t, 0) << "the pair shows a running timer bar";

    // One second more than the bar's full length is enough for the running cycle to finish, and
    // short enough that a second one does not: with a bar of 10 seconds the wait is 11. Hence
    // exactly one more berry and one use less.
    auto after = run(R"([{"seconds": )" + std::to_string(t + 1.0) + R"(}, {"dump": "-"}])");
    EXPECT_EQ(count_id(after, "51010100000002"), berries + 1);
    for (const auto& c : after["cards"])
        if (c["id"] == "43010000000003") {
            EXPECT_EQ(c["trans_count"].get<int>(), bush_uses - 1);
            ASSERT_FALSE(c["bar"].is_null()) << "the bar restarts while the pair still matches";
            // The bar must have restarted and be within 2.5 seconds of its full time. That leaves
            // room for the extra second of the wait and the 30 frames that passed before it; with
            // a full time of 10, anything above 7.5 passes.
            EXPECT_GT(c["bar"]["current_time"].get<double>(), t - 2.5);
        }
}

TEST_F(ScriptRunTest, ATapReachesAPackWhoseMiddleACardCovers) {
    start_game(3, "Game");
    run(R"([{"tap_pack": 1}, {"frames": 30}])");
    auto packs = fog::board_packs(*engine->scene());
    // Checked before front() is used, which needs a list that is not empty.
    ASSERT_EQ(packs.size(), 1u);
    const std::size_t left = packs.front()->id_list.size();
    // Two or more cards must be left, so that the pack still holds one after the tap at the end
    // and can be counted again.
    ASSERT_GE(left, 2u);
    // A card resting just below the pack: its face takes a press on the pack's middle, the pack's top
    // still shows.
    const eng::Vec3 at = packs.front()->transform().position();
    ASSERT_TRUE(app::spawn_card("43010000000003", {at.x, at.y - 0.45f, 0}));
    run(R"([{"frames": 2}])");
    // Read again because frames have run since the pack was last looked at.
    const eng::Vec3 mid = packs.front()->transform().position();
    ASSERT_NE(engine->scene()->pointer_target(engine->scene()->main_camera()->world_to_screen(mid)),
              &packs.front()->game_object())
        << "the card must cover the pack's middle for this board to show anything";

    run(R"([{"tap_pack": 1}, {"frames": 10}])");
    // The list is fetched anew, since the frames in between could have changed which packs are on
    // the board.
    packs = fog::board_packs(*engine->scene());
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs.front()->id_list.size(), left - 1);
}

TEST_F(ScriptRunTest, UntilWaitsForTheStateAndFailsOnceItsFramesAreSpent) {
    start_game(3, "Game");
    auto d = run(R"([{"tap_pack": 12}, {"until": {"path": "is_day_start", "equals": true, "frames": 600}},
                    {"dump": "-"}])");
    EXPECT_TRUE(d["is_day_start"].get<bool>());
    // Kept so that the next wait can be measured in frames: the later dump's frame number minus
    // this one.
    const int frame = d["frame"];
    // A short day, so the wait ends on the day's last frame and not a frame later.
    gc().max_load_value = 2;
    auto later = run(R"([{"until": {"path": "day_num", "at_least": 2, "frames": 600}}, {"dump": "-"}])");
    EXPECT_EQ(later["day_num"], 2);
    // The wait must end when the day changes, not run on until its 600 frames are used up.
    EXPECT_LT(later["frame"].get<int>() - frame, 600);

    std::string error;
    // Day 99 is out of reach, so the wait uses up its 30 frames. The error must name both the step
    // and how long it waited.
    run(R"([{"frames": 1}, {"until": {"path": "day_num", "equals": 99, "frames": 30}}])", &error);
    EXPECT_NE(error.find("step 1"), std::string::npos) << error;
    EXPECT_NE(error.find("still after 30 frames"), std::string::npos) << error;
}

TEST_F(ScriptRunTest, CardsKeepTheirSerialAndTheDescribePanelShowsOnlyWhenUp) {
    start_game(3, "Game");
    auto d = run(R"([{"tap_pack": 12}, {"frames": 60}, {"dump": "-"}])");
    EXPECT_FALSE(d["notices"]["Describle_Notice"].get<bool>());
    // Keyed by id, so the comparison at the end relies on no two cards on this board sharing an
    // id. The set takes the serials by themselves, and its size falls short of the card count if
    // one occurs twice.
    std::map<std::string, std::uint64_t> serial_of;
    std::set<std::uint64_t> serials;
    for (const auto& c : d["cards"]) {
        serial_of[c["id"]] = c["serial"];
        serials.insert(c["serial"].get<std::uint64_t>());
    }
    EXPECT_EQ(serials.size(), d["cards"].size()) << "no two cards share a serial";
    auto after = run(
        R"([{"stack": {"card": "10050111505102", "onto": "43010000000003"}}, {"frames": 5}, {"dump": "-"}])");
    EXPECT_FALSE(after["notices"]["Describle_Notice"].get<bool>()) << "a drop hides the describe panel";
    const auto& bush = *std::find_if(after["cards"].begin(), after["cards"].end(),
                                     [](const auto& c) { return c["id"] == "43010000000003"; });
    // The press goes to the bush's position as the dump reports it. The dump step stands between
    // press and release, so it shows the panel while the pointer is still down.
    const std::string tap = "[{\"press\": [" + std::to_string(bush["x"].get<double>()) + ", " +
                            std::to_string(bush["y"].get<double>()) +
                            "]}, {\"frames\": 2}, {\"dump\": \"-\"}, {\"release\": [0, 0]}]";
    EXPECT_TRUE(run(tap)["notices"]["Describle_Notice"].get<bool>()) << "pressing a card shows it";
    // Cards that appeared after the first dump have no earlier serial to compare with and are
    // passed over.
    for (const auto& c : after["cards"])
        if (serial_of.count(c["id"])) {
            EXPECT_EQ(c["serial"], serial_of[c["id"]]) << c["id"];
        }
}

// The example script of a new player's first loop: each step's tip shows until its action is done, finished
// tasks get a banner and count on the book's badge, coins gained and missing are said where they happen.
TEST_F(ScriptRunTest, TheFirstLoopTeachesEachStepAndAnswersEachAction) {
    start_game(3, "Main");
    // The script is read from the source tree, whose path the build passes in as a macro, so the
    // test does not depend on the working directory.
    std::ifstream in(std::string(FOGBOUND_SOURCE_DIR) + "/tests/scripts/first_loop.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run(text);
    // Turns a short name into the path used in the script, so "sold" finds first_loop_sold.json. A
    // name that was never dumped gives a null value, which has no "coach" member and so stops at
    // the assert below.
    auto at = [&](const char* name) -> const nlohmann::ordered_json& {
        return dumps[std::string("first_loop_") + name + ".json"];
    };
    struct Expect {
        const char* dump;
        const char* tip;
        const char* banner;
        int badge;
    };
    // An empty tip or banner means none may show at that moment. The badge keeps its count after a
    // banner has gone: at cook_tip the banner is empty and the badge is still 2.
    const Expect table[] = {{"opened", "", "task_1", 1},
                            {"berry", "", "task_2", 2},
                            {"cook_tip", "tips_desc_4", "", 2},
                            {"sell_tip", "tips_desc_5", "", 3},
                            {"sold", "", "task_4", 4},
                            {"buy_tip", "tips_desc_6", "", 4},
                            {"bought", "", "", 5},
                            {"night", "tips_desc_7", "", 5},
                            {"fed", "", "", 5}};
    for (const Expect& e : table) {
        SCOPED_TRACE(e.dump);
        const auto& d = at(e.dump);
        ASSERT_TRUE(d.contains("coach"));
        EXPECT_EQ(d["coach"]["tip"], e.tip);
        EXPECT_EQ(d["coach"]["banner"], e.banner);
        EXPECT_EQ(d["coach"]["badge"], e.badge);
        // The strip's tip counts as one, so while it shows there may be no board pointer at all;
        // without it, one pointer is allowed.
        EXPECT_LE(d["coach"]["pointers"].size() + (e.tip[0] ? 1 : 0), 1u) << "two tips at once";
    }
    EXPECT_EQ(at("berry")["coach"]["banner_text"], "Task done: First harvest");
    EXPECT_EQ(at("cook_tip")["coach"]["tip_text"], "Drop a berry on the campfire to stew it");
    EXPECT_EQ(at("sold")["last_note"], "+2");
    // Compared with the dump taken before the sale, so the test does not depend on how many coins
    // the player started with.
    EXPECT_EQ(at("sold")["coin_count"].get<int>(), at("sell_tip")["coin_count"].get<int>() + 2);
    EXPECT_EQ(at("short")["last_note"], "5 more coins needed");  // three coins on an eight-coin pack
    EXPECT_EQ(at("night")["day_num"], 2);
    EXPECT_GE(audio.by_name["coin"], 1);
}

// One tip at a time: a player who stacks the villager on the bush before emptying the starter pack gets the
// strip's next tip, and the pack's own pointer goes rather than show beside it; the pack still opens.
TEST_F(ScriptRunTest, ANewTipRetiresTheBoardPointersItFollows) {
    start_game(3, "Main");
    // The middle wait is long enough for the stacked pair to bring up the next tip, and the pack
    // is tapped again after it to show that losing its pointer does not stop it from opening.
    run(R"([{"scene": "Game"}, {"frames": 5}, {"tap_pack": 3}, {"seconds": 1}, {"dump": "opening.json"},
            {"stack": {"card": "10050111505102", "onto": "43010000000003"}}, {"seconds": 12},
            {"dump": "tip.json"}, {"tap_pack": 1}, {"seconds": 1}, {"dump": "tapped.json"}])");
    // Puts the board pointers and the strip's tip into one list. Comparing that with a list of one
    // text checks both that the right tip shows and that nothing shows beside it.
    auto tips = [&](const char* name) {
        const auto& coach = dumps[name]["coach"];
        std::vector<std::string> shown = coach["pointers"].get<std::vector<std::string>>();
        if (coach["tip"] != "") shown.push_back(coach["tip_text"].get<std::string>());
        return shown;
    };
    EXPECT_EQ(tips("opening.json"), std::vector<std::string>{"Tap the pack to open it"});
    EXPECT_EQ(tips("tip.json"), std::vector<std::string>{"Drop a berry on the campfire to stew it"});
    const int left = dumps["tip.json"]["packs"][0]["left"].get<int>();
    ASSERT_GT(left, 0) << "the pack must still hold cards for this to show anything";
    // The tap must take exactly one card from the pack.
    EXPECT_EQ(dumps["tapped.json"]["packs"][0]["left"].get<int>(), left - 1);
    EXPECT_EQ(tips("tapped.json"), std::vector<std::string>{"Drop a berry on the campfire to stew it"});
}

// Peak resident memory of this process in KiB.
long peak_kib() {
    // VmHWM is the highest value so far, so memory that was used and freed again still shows. The
    // number is read after the six characters of the label, and the unit behind it is ignored. The
    // result is -1 if there is no such file or line.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Long steps run in a child, which reports whether its peak memory stayed within `limit_kib` of where it
// began: a step stored frame by frame would take gigabytes before its first frame.
TEST_F(ScriptRunTest, LongWaitsAndTapsRunInFlatMemory) {
    start_game(3, "Game");
    struct Case {
        const char* script;
        // How many times the runner is asked to go on. The step must outlast this, since the child
        // treats an earlier end as a failure.
        int frames;
        // When false the runner is stepped without running the engine, which keeps the very long
        // cases quick.
        bool game_frames;
    };
    const Case cases[] = {
        {R"([{"seconds": 1000000}])", 1000000, false},
        {R"([{"frames": 10000000}])", 200000, false},
        {R"([{"drag": {"from": [0, 0], "to": [1, 1], "frames": 10000000}}])", 200000, false},
        {R"([{"tap_pack": 10000000}])", 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The child works on its own copy of the game, so one case does not affect the next, and a
        // child killed for its memory fails its case without taking the test program with it.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string why;
            auto script = app::parse_script(c.script, &why);
            // Taken after parsing and before the runner exists, so the limit of 100 * 1024 KiB, or
            // 100 MiB, covers building the runner and stepping it.
            long before = peak_kib();
            app::ScriptRunner runner(std::move(*script), {});
            for (int i = 0; i < c.frames; ++i) {
                // _exit leaves at once, without the exit handlers and test clean-up that the child
                // has copied from its parent. Without it the child would go on into the remaining
                // tests.
                if (!runner.before_frame(*engine)) ::_exit(3);
                if (c.game_frames) engine->frame(fogtest::kFrame);
            }
            ::_exit(peak_kib() - before < 100 * 1024 ? 0 : 4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit code means something only after a normal exit, so that is checked first.
        EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the step ended early, 4: memory grew";
    }
}

TEST(ScriptParseTest, ScriptsOverTheCapAreRefusedBeforeTheyAreRead) {
    std::string error;
    // /dev/zero never ends, so the cap has to act during reading: a loader that first read the
    // whole file would not return. The cap is 16 * 1024 * 1024 bytes.
    EXPECT_FALSE(app::load_script("/dev/zero", &error));
    EXPECT_EQ(error, "script /dev/zero is larger than 16777216 bytes");
    EXPECT_FALSE(app::load_script("/", &error));
    EXPECT_EQ(error, "script / is a directory");
}

TEST_F(ScriptRunTest, AStepThatCannotBeCarriedOutStopsTheRun) {
    start_game(3, "Game");
    std::string error;
    // Both scripts parse, because names and ids are looked up when the step runs. A missing
    // control or card is therefore an error of the runner.
    run(R"([{"frames": 1}, {"click": "No_Such_Control"}])", &error);
    EXPECT_NE(error.find("step 1"), std::string::npos) << error;
    run(R"([{"stack": {"card": "10050111505102", "onto": "99999999999999"}}])", &error);
    EXPECT_NE(error.find("step 0"), std::string::npos) << error;
}

TEST_F(ScriptRunTest, SameSeedSameScriptSameGame) {
    const std::string script = R"([{"tap_pack": 12}, {"frames": 30},
        {"stack": {"card": "10050111505102", "onto": "43010000000003"}}, {"seconds": 30}, {"dump": "-"}])";
    start_game(9, "Game");
    auto first = run(script);
    // The engine goes before its folder and the stored values are replaced, so that nothing the
    // first game saved can reach the second.
    engine.reset();
    std::filesystem::remove_all(data_dir);
    std::filesystem::create_directories(data_dir);
    prefs = std::make_unique<eng::Prefs>((data_dir / "prefs.sqlite").string());
    start_game(9, "Game");
    auto second = run(script);
    // The frame number is left out of the comparison. The rest must match as text, including card
    // serials and the order of the cards.
    first.erase("frame");
    second.erase("frame");
    EXPECT_EQ(first.dump(), second.dump());
}

TEST_F(ScriptRunTest, ARecordedSessionReplaysToTheSameBoard) {
    start_game(4, "Game");
    run(R"([{"tap_pack": 12}, {"frames": 40}])");
    // Plain pointers into the game's card list, used again after the replay, so both cards have to
    // stay on the board until then.
    fog::Card* villager = nullptr;
    fog::Card* bush = nullptr;
    for (auto& r : gc().all_card_list) {
        if (r->objectID == "10050111505102") villager = r.get();
        if (r->objectID == "43010000000003") bush = r.get();
    }
    ASSERT_TRUE(villager && bush);
    auto path = data_dir / "recorded.json";
    {
        // Feeds made-up touches to the recorder instead of playing them. A frame is closed by
        // end_frame(), and the touches before it belong to that frame. The game itself does not
        // move here, so the positions read below still hold when the replay starts.
        app::Recorder rec(path.string());
        eng::Vec3 from = villager->transform().position(), to = bush->transform().position();
        rec.touch(eng::TouchPhase::Began, from);
        rec.end_frame();
        // Eight even moves along the line: i = 4 is halfway and i = 8 is on the bush itself.
        for (int i = 1; i <= 8; ++i) {
            rec.touch(eng::TouchPhase::Moved, eng::lerp(from, to, i / 8.0f));
            rec.end_frame();
        }
        // The release has no end_frame() of its own and falls into the first of the 20 frames
        // below.
        rec.touch(eng::TouchPhase::Ended, to);
        for (int i = 0; i < 20; ++i) rec.end_frame();
        // Has to succeed before the file is read back.
        ASSERT_TRUE(rec.finish());
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What the recorder wrote is itself a script, so the usual run() replays it.
    run(text);
    // Leaves time after the release for the drop to take effect.
    frames(20);
    EXPECT_EQ(villager->parent_card(), bush) << "the replayed drag stacked the villager onto the bush";
}

}  // namespace
