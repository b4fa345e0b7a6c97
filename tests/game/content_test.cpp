// The shipped content passes every check, and each kind of broken content is caught with a line that names
// its file and key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/assets.h"
#include "game/core/content_check.h"
#include "game/core/scene_values.h"
#include "game/core/tables.h"

namespace {

using fog::ContentTables;
using fog::SceneValues;
using fog::Table;

// FOGBOUND_SOURCE_DIR must expand to a string, normally a definition set by the build, so the
// tests find the shipped content whatever directory they are run from.
const std::string kContentDir = std::string(FOGBOUND_SOURCE_DIR) + "/content";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error, so the caller's JSON parse is what fails then.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts each problem on its own indented line for a failure message; an empty list gives an empty
// string.
std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

// Matches a substring, not a whole line, so a case may give just the start of a message, as
// SpecialStackMissing does when it stops at "so task 21". An empty list never matches.
bool has_line(const std::vector<std::string>& lines, const std::string& want) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(want) != std::string::npos; });
}

// The real content, loaded once; fixtures below are small edits of it.
struct RealContent {
    // Stays default-constructed when loading gives no tables, so code that reads it may be looking
    // at empty tables.
    ContentTables tables;
    SceneValues scene;
    // Filled while loading. A failed load does not stop get(); PassesEveryCheck is the test that
    // turns these lines into a failure.
    std::vector<std::string> problems;

    // The load runs inside the initialiser of a function-local static, so it happens at the first
    // call from any test. The reference is const: a test that wants to change something copies the
    // tables or the scene first, which keeps the tests independent of the order they run in.
    static const RealContent& get() {
        static RealContent rc = [] {
            RealContent r;
            auto tmp = std::filesystem::temp_directory_path() / "fogbound_content_test";
            eng::Assets assets(kContentDir, tmp.string());
            std::optional<SceneValues> scene;
            auto t = fog::load_content(assets, &scene, &r.problems);
            // Tables and scene are taken separately, so one can be present without the other.
            // Neither branch reports anything, because load_content has already been given the
            // problem list.
            if (t) r.tables = *t;
            if (scene) r.scene = *scene;
            return r;
        }();
        return rc;
    }
};

// A copy of `t` with `key` set to `value` (appended when new) or removed when `value` is none.
Table with(const Table& t, const std::string& key, std::optional<std::string> value) {
    // Builds a new table instead of editing in place, which keeps the order of the entries: a
    // replaced key stays where it was and a new key goes last.
    Table out;
    bool done = false;
    for (const auto& [k, v] : t) {
        // Marks the key as found even when it is being removed, so the append after the loop is
        // skipped for any key that was present.
        if (k == key) {
            done = true;
            if (value) out.add(k, *value);
        } else {
            out.add(k, v);
        }
    }
    // Removing a key that is not there returns an equal table. A broken case that removes a key
    // since renamed in the content therefore changes nothing, and fails because its wanted line
    // never appears.
    if (!done && value) out.add(key, *value);
    return out;
}

TEST(RealContentTest, PassesEveryCheck) {
    const auto& rc = RealContent::get();
    EXPECT_TRUE(rc.problems.empty()) << join(rc.problems);
    // An empty problem list alone would not prove that anything was loaded, since get() leaves the
    // tables empty when the load gives none.
    EXPECT_FALSE(rc.tables.rule.empty());
    // The task count is derived from the keys of the English texts, so adding or dropping a task
    // there means changing this number too.
    EXPECT_EQ(fog::task_numbers(rc.tables.english).size(), 26u);
}

TEST(RealContentTest, FoodCanBeGrownWithoutEnd) {
    // Some recipe worked by a villager on cards that never wear out yields food: the camp can always eat.
    const auto& rc = RealContent::get();
    // Only cards that can be had in play count as ingredients; a recipe resting on an unreachable
    // card would prove nothing.
    auto reach = fog::reachable_ids(rc.tables, rc.scene);
    bool renewable = false;
    for (const auto& [key, value] : rc.tables.rule) {
        auto ings = fog::split(key);
        // A rule value is a mode, then pairs of card id and bound, then a time.
        // "0,71010000000001,100,5" splits into mode 0, one result with bound 100, and 5 seconds.
        auto f = fog::split(value);
        // The recipe must have mode 0, and each ingredient must be reachable and have 0 as its
        // second digit. 10050111505102 passes the digit test, while 44010000000001 fails it with a
        // 4. Reading that digit directly presumes full-length ids, which the content checks demand
        // of ingredients.
        bool unlimited = f[0] == "0" && std::all_of(ings.begin(), ings.end(), [&](const std::string& id) {
                             return id[1] == '0' && reach.count(id);
                         });
        bool food = false;
        // Steps over the result ids at 1, 3 and so on, skipping the bounds between them. The limit
        // i + 1 < size keeps the closing time from being read as an id: with six fields, i takes 1
        // and 3 and stops at 5. One food result is enough, even if the recipe has others.
        for (size_t i = 1; i + 1 < f.size(); i += 2) food |= f[i][0] == '5';
        renewable |= unlimited && food;
    }
    EXPECT_TRUE(renewable);
}

TEST(RealContentTest, StorageReachesEveryLevel) {
    // Capacity from every reachable storage building, one of each: it must pass 100 (level 3).
    const auto& rc = RealContent::get();
    int capacity = 0;
    // Digits five and six of a storage id hold its capacity, so an id of the form 60012500000001
    // would add 25. Each reachable id is added once, however many such buildings a player could
    // put up.
    for (const auto& id : fog::reachable_ids(rc.tables, rc.scene))
        if (id[0] == '6') capacity += std::stoi(id.substr(4, 2));
    EXPECT_GE(capacity, 100);
}

// --- the table loader ---

struct TableCase {
    // Becomes part of the test name through the generator at the end of the suite, so it must be
    // unique there and use only letters, digits and underscores.
    const char* name;
    const char* text;
    // Kept apart from the problem list because a table can load and still report: a duplicate key
    // or a non-string value is noted and skipped, while a document that is not an object gives no
    // table.
    bool loads;
    std::vector<std::pair<std::string, std::string>> entries;  // expected, in order
    std::vector<std::string> problems;                         // expected, exactly
};

// Carries no state of its own; it only ties the parameter type to the tests.
class ParseTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ParseTableTest, LoadsOrRejects) {
    const auto& c = GetParam();
    std::vector<std::string> problems;
    // The file name is passed in purely to label the messages, which is why the expected problems
    // all start with "Rule.json".
    auto t = fog::parse_table(c.text, "Rule.json", &problems);
    ASSERT_EQ(t.has_value(), c.loads);
    // Compares the whole list, order included, so an extra or missing message fails the case. The
    // broken content tests further down are looser and look for one line.
    EXPECT_EQ(problems, c.problems);
    if (t) {
        // Copied into a vector of pairs so that the comparison covers order as well as content;
        // DocumentOrder expects b, a, c and would fail on a sorted table.
        std::vector<std::pair<std::string, std::string>> got(t->begin(), t->end());
        EXPECT_EQ(got, c.entries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTableTest,
    ::testing::Values(
        TableCase{"DocumentOrder",
                  R"({"b": "1", "a": "2", "c": "3"})",
                  true,
                  {{"b", "1"}, {"a", "2"}, {"c", "3"}},
                  {}},
        TableCase{"DuplicateKeepsFirst",
                  R"({"a": "1", "b": "2", "a": "3"})",
                  true,
                  {{"a", "1"}, {"b", "2"}},
                  {"Rule.json: a: given twice"}},
        TableCase{"NonStrings",
                  R"({"n": 5, "o": {"x": "y"}, "l": ["z"], "t": true, "s": "ok"})",
                  true,
                  {{"s", "ok"}},
                  {"Rule.json: n: is a number, not a string", "Rule.json: o: is an object, not a string",
                   "Rule.json: l: is an array, not a string", "Rule.json: t: is a boolean, not a string"}},
        TableCase{"NotAnObject", R"(["a", "b"])", false, {}, {"Rule.json: not a JSON object"}},
        TableCase{"Empty", R"({})", true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name ParseTableTest with the parameterised suite, because the
// instantiated one is registered as Cases/ParseTableTest.
TEST(ParseTableTest, BrokenJsonIsRejectedWithTheFileName) {
    std::vector<std::string> problems;
    // The trailing comma and the missing brace make the text invalid JSON. A file name other than
    // the one used above shows that the message takes it from the argument.
    EXPECT_FALSE(fog::parse_table(R"({"a": "1",)", "Fight.json", &problems));
    ASSERT_EQ(problems.size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    // Whatever follows the fixed words is left open, so the parser's own wording is not pinned.
    EXPECT_EQ(problems[0].rfind("Fight.json: not valid JSON", 0), 0u) << problems[0];
}

TEST(LoadTableTest, MissingAssetGivesNone) {
    auto dir = std::filesystem::temp_directory_path() / "fogbound_content_test_empty";
    // Succeeds without complaint when the directory is left over from an earlier run. The test
    // needs it to hold no table called Nowhere, not to be freshly made.
    std::filesystem::create_directories(dir);
    eng::Assets assets(dir.string(), dir.string());
    std::vector<std::string> problems;
    EXPECT_FALSE(fog::load_table(assets, "Nowhere", &problems));
    EXPECT_EQ(problems, std::vector<std::string>{"Nowhere.json: missing"});
    // The problem list is optional: with a null pointer the result must still be none, just
    // without a message.
    EXPECT_FALSE(fog::load_table(assets, "Nowhere", nullptr));
}

// --- broken content ---

struct BrokenCase {
    const char* name;
    // Works on copies of the real tables and scene. Most cases change one of the two and leave the
    // other parameter unnamed.
    std::function<void(ContentTables&, SceneValues&)> edit;
    std::string want;  // a line that must be reported
};

class BrokenContentTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContentTest, IsReported) {
    const auto& rc = RealContent::get();
    // Copied for each case, so an edit never reaches the shared content or another case.
    ContentTables t = rc.tables;
    SceneValues s = rc.scene;
    GetParam().edit(t, s);
    // Checks values already in memory, so these cases cover the rules between tables and scene,
    // not the JSON parsing.
    auto lines = fog::check_content(t, s);
    // One matching line is enough, since a single edit may well upset more than one rule. The full
    // list is printed on failure to show what was reported instead.
    EXPECT_TRUE(has_line(lines, GetParam().want)) << "wanted: " << GetParam().want << "\ngot:\n"
                                                  << join(lines);
}

// Replaces or adds the entry, or removes it when the value is none. The new table is complete
// before it is assigned, so reading from t while overwriting it is no problem.
void set(Table& t, const std::string& key, std::optional<std::string> value) {
    t = with(t, key, std::move(value));
}

// The 14-digit card id that starts the recipe keys in the cases below; those keys are formed by
// appending a comma and further ids.
const std::string V = "10050111505102";
// The key whose value many cases replace while leaving the key alone.
// RecipeShadowedByReorderedTwin needs it to exist in the real rules: its twin, with the two ids
// swapped, is appended after it and must be reported as holding the same cards.
const std::string kTreeRecipe = "10050111505102,44010000000001";

// Recipe and pack values share a shape: one leading field, pairs of card id and bound, one closing
// field, so a sound value has an even number of fields. "0,71010000000001,50,51010200000001,12"
// has five because the second result lacks its bound. Bounds must rise, so 80 followed by 60 is
// refused, and the last bound of a pack or loot value must be exactly 100. Most cases alter a
// single entry; RecipeNeedsUnobtainableCard first gives its new card a name and description, so
// that being unobtainable is what remains to report.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContentTest,
    ::testing::Values(
        BrokenCase{"RecipeIngredientNotAnId",
                   [](auto& t, auto&) { set(t.rule, V + ",4301", "0,71010000000001,100,5"); },
                   "Rule.json: 10050111505102,4301: ingredient '4301' is not a card id"},
        BrokenCase{
            "RecipeBoundsFall",
            [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71010000000001,80,51010200000001,60,12"); },
            "Rule.json: " + kTreeRecipe + ": bound 60 does not rise above 80"},
        BrokenCase{"RecipeBoundAbove100",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71010000000001,120,12"); },
                   "Rule.json: " + kTreeRecipe + ": bound 120 is outside 1 to 100"},
        BrokenCase{"RecipeResultWithoutBound",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71010000000001,50,51010200000001,12"); },
                   "Rule.json: " + kTreeRecipe + ": an odd number of fields"},
        BrokenCase{"RecipeTimeZero",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71010000000001,100,0"); },
                   "Rule.json: " + kTreeRecipe + ": time must be at least 1 second"},
        BrokenCase{"RecipeTimeNotInteger",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71010000000001,100,1.5"); },
                   "Rule.json: " + kTreeRecipe + ": time '1.5' is not an integer"},
        BrokenCase{"RecipeUnknownMode",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "7,71010000000001,100,12"); },
                   "Rule.json: " + kTreeRecipe + ": mode '7' is not 0 to 4"},
        BrokenCase{
            "RecipeShadowedByReorderedTwin",
            [](auto& t, auto&) { set(t.rule, "44010000000001,10050111505102", "0,51010200000001,100,3"); },
            "Rule.json: 44010000000001,10050111505102: same cards as '" + kTreeRecipe + "'"},
        BrokenCase{"RecipeResultUnnamed",
                   [](auto& t, auto&) { set(t.rule, kTreeRecipe, "0,71990000000001,100,12"); },
                   "English.json: 71990000000001: missing: this card can be made but has no name"},
        BrokenCase{"SpecialResultUnreachable",
                   [](auto& t, auto&) { set(t.rule, V + ",71030000000009,71030000000009", std::nullopt); },
                   "Rule.json: 10040212606105: no reachable recipe makes it, so task 12 never completes"},
        BrokenCase{"SpecialStackMissing",
                   [](auto& t, auto&) { set(t.rule, "10060111306104,80000000000001", std::nullopt); },
                   "Rule.json: 10060111306104,80000000000001: no reachable recipe for this pair, so task 21"},
        BrokenCase{
            "RecipeNeedsUnobtainableCard",
            [](auto& t, auto& s) {
                set(t.english, "79010000000001", "Moon Dust");
                set(t.english, "79010000000001_desc", "Nowhere to be found.");
                set(t.rule, V + ",79010000000001", "0,71010000000001,100,5");
            },
            "Rule.json: " + V + ",79010000000001: can never run: 79010000000001 cannot be had in play"},
        BrokenCase{"PackLastBoundNot100",
                   [](auto& t, auto&) { set(t.array, "1", "3,44010000000001,50,43010000000002,90,3"); },
                   "Array.json: 1: last bound is 90, not 100"},
        BrokenCase{"PackOddMiddle",
                   [](auto& t, auto&) { set(t.array, "1", "3,44010000000001,50,43010000000002,3"); },
                   "Array.json: 1: an odd number of fields"},
        BrokenCase{"PackPriceNotInteger",
                   [](auto& t, auto&) { set(t.array, "2", "2,80000000000002,100,six"); },
                   "Array.json: 2: price 'six' is not an integer"},
        BrokenCase{"PackCheaperThanFirst",
                   [](auto& t, auto&) { set(t.array, "4", "2,71030000000009,100,1"); },
                   "Array.json: 4: cheaper than pack 1"},
        BrokenCase{"PackWithoutTexts", [](auto& t, auto&) { set(t.english, "pack_3_desc", std::nullopt); },
                   "English.json: pack_3_desc: missing"},
        BrokenCase{"ShopButtonWithoutPack",
                   [](auto&, auto& s) {
                       // Added at the end, so the first button still sells pack 1 and the rule
                       // about it is not what this case trips.
                       s.shop_buttons.push_back({"9", 3, 0, 1});
                   },
                   "scene.json: shop_buttons.9: no pack of that kind in Array.json"},
        BrokenCase{
            "LootBoundsShort",
            [](auto& t, auto&) { set(t.fight, "30040011404101", "01000000000001,50,71010000000010,80"); },
            "Fight.json: 30040011404101: last bound is 80, not 100"},
        BrokenCase{
            "LootUnnamed",
            [](auto& t, auto&) { set(t.fight, "30040011404101", "01000000000001,50,71880000000010,100"); },
            "Fight.json: 30040011404101: loot 71880000000010 has no name in English.json"},
        BrokenCase{"EnemyWithoutLoot", [](auto& t, auto&) { set(t.fight, "30990034508106", std::nullopt); },
                   "Fight.json: 30990034508106: missing: this creature drops no loot"},
        BrokenCase{"RewardIdeaWithoutText",
                   [](auto& t, auto&) { set(t.reward, "task_5", "90010000000001,51030500000009"); },
                   "Reward.json: task_5: idea 51030500000009 has no \"_idea\" text"},
        BrokenCase{"RewardMissing", [](auto& t, auto&) { set(t.reward, "task_9", std::nullopt); },
                   "Reward.json: task_9: missing: the task cannot be claimed"},
        BrokenCase{"RewardOneField", [](auto& t, auto&) { set(t.reward, "task_9", "01000000000001"); },
                   "Reward.json: task_9: needs a card id and an idea field"},
        BrokenCase{"TaskTextMissing", [](auto& t, auto&) { set(t.english, "task_17_rewd", std::nullopt); },
                   "English.json: task_17_rewd: missing"},
        BrokenCase{"KeyLooksLikeATask", [](auto& t, auto&) { set(t.english, "task_book_title", "Tasks"); },
                   "English.json: task_book_title: keys starting with \"task\""},
        BrokenCase{"KeyLooksLikeAnIdea", [](auto& t, auto&) { set(t.english, "ui_new_idea", "New idea!"); },
                   "English.json: ui_new_idea: an idea key must be a card id followed by _idea"},
        BrokenCase{"DescriptionMissing",
                   [](auto& t, auto&) { set(t.english, "71040000000014_desc", std::nullopt); },
                   "English.json: 71040000000014_desc: missing"},
        BrokenCase{"TipMissing", [](auto& t, auto&) { set(t.english, "tips_desc_2", std::nullopt); },
                   "English.json: tips_desc_2: missing"},
        BrokenCase{"PictureBeyondSet", [](auto&, auto& s) { s.pictures[1].pop_back(); },
                   "scene.json: pictures.human: card 10120223508111 uses picture 11 of a set of 10"},
        BrokenCase{"StarterWithoutTutorialPair",
                   [](auto&, auto& s) { std::swap(s.starter_pack[1], s.starter_pack[2]); },
                   "scene.json: starter_pack: must release the villager"},
        BrokenCase{"BossMissing", [](auto&, auto& s) { s.fog_groups[5].pop_back(); },
                   "scene.json: fog_groups[5]: the last group must bring the boss"},
        BrokenCase{"GroupsNotGrowing", [](auto&, auto& s) { std::swap(s.fog_groups[1], s.fog_groups[2]); },
                   "scene.json: fog_groups[2]: not stronger than the group before it"},
        BrokenCase{"FirstButtonNotPackOne",
                   [](auto&, auto& s) { std::swap(s.shop_buttons[0], s.shop_buttons[1]); },
                   "scene.json: shop_buttons: the first button must sell pack 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// One huge broken value is reported in a few lines that count the rest, and the other problems still show.
TEST(BoundedProblemsTest, AMegabyteRuleValueGivesAFewLinesAndACount) {
    const auto& rc = RealContent::get();
    // Both added rules go into a copy, the huge one first, so the ordinary problem sits behind it
    // in the table.
    ContentTables t = rc.tables;
    std::string ingredients;
    while (ingredients.size() < 1000000) ingredients += "x,";
    set(t.rule, ingredients + "10050111505102", "0,51010100000002,100,8");
    set(t.rule, "10050111505102,43010000000003", "9,51010100000002,100,8");
    auto all = fog::check_content(t, rc.scene);
    // The text holds 500,000 bad ingredients, each due its own line. The assertion stops the test
    // if the list is short, before the sums below subtract from its unsigned size.
    ASSERT_GT(all.size(), 1000u);
    auto shown = fog::bounded_problems(all);
    EXPECT_LE(shown.size(), 40u + 3u);
    // The second rule's problem must survive the shortening and not be crowded out by the huge
    // key.
    EXPECT_TRUE(has_line(shown, "Rule.json: 10050111505102,43010000000003: mode '9' is not 0 to 4"));
    // Problems under one key are cut to the first few; the rest are only counted.
    EXPECT_EQ(std::count_if(
                  shown.begin(), shown.end(),
                  [](const std::string& l) { return l.find("'x' is not a card id") != std::string::npos; }),
              5);
    // The key itself is a million characters long, so it is expected cut to its first 60, which is
    // thirty "x," pairs, followed by dots.
    const std::string huge_key = "Rule.json: " + ingredients.substr(0, 60) + "...";
    // The 6 is the five lines shown for this key plus the one mode problem of the other rule. With
    // 500,001 problems in all, the line would say 499,995 more. The sum holds only while the real
    // content has no problems of its own.
    EXPECT_TRUE(has_line(shown, huge_key + ": " + std::to_string(all.size() - 6) + " more problems"));
    for (const auto& l : shown) EXPECT_LT(l.size(), 200u);
    // Two of the shown lines are summaries, the "more problems" line and this closing one, so size
    // minus 2 is the number of real problems shown. With six of those out of 500,001, it ends in
    // "499,995 not shown", which agrees with the count for the huge key.
    EXPECT_EQ(shown.back(), std::to_string(all.size()) + " problems in all, " +
                                std::to_string(all.size() - (shown.size() - 2)) + " not shown");
}

// --- scene.json ---

struct SceneCase {
    const char* name;
    // Returns text instead of just editing the document because some faults, such as a key given
    // twice, cannot be held in a JSON object.
    std::function<std::string(nlohmann::ordered_json&)> edit;  // returns the text to parse
    std::string want;
};

class SceneValuesTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneValuesTest, IsRejected) {
    // Read and parsed again for each case, so edits do not carry over. An unreadable scene.json
    // makes the parse throw, which fails the case before its edit runs.
    auto doc = nlohmann::ordered_json::parse(read(kContentDir + "/scene.json"));
    std::string text = GetParam().edit(doc);
    std::vector<std::string> problems;
    // Each of these faults must refuse the whole scene. That is stricter than parse_table, which
    // keeps the first of two duplicate keys and still loads.
    EXPECT_FALSE(fog::parse_scene_values(text, &problems));
    EXPECT_TRUE(has_line(problems, GetParam().want)) << "wanted: " << GetParam().want << "\ngot:\n"
                                                     << join(problems);
}

// Every case starts from the shipped scene and breaks one thing in it. The wanted lines give the
// path to the value, with list positions counted from 0, so card_bg[3] is the fourth colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneValuesTest,
    ::testing::Values(SceneCase{"DuplicateKey",
                                [](auto& d) {
                                    // The compact dump ends in the closing brace. Dropping that
                                    // last character and appending a second day_length with a new
                                    // brace gives valid JSON with the key twice.
                                    std::string s = d.dump();
                                    return s.substr(0, s.size() - 1) + R"(,"day_length":10})";
                                },
                                "scene.json: day_length: given twice"},
                      SceneCase{"MissingKey",
                                [](auto& d) {
                                    d.erase("fog_countdown");
                                    return d.dump();
                                },
                                "scene.json: fog_countdown: missing"},
                      SceneCase{"UnknownKey",
                                [](auto& d) {
                                    // The correctly spelled key stays in place, so the extra one
                                    // is the only fault.
                                    d["day_lenght"] = 5;
                                    return d.dump();
                                },
                                "scene.json: day_lenght: unknown key"},
                      SceneCase{"DayNotPositive",
                                [](auto& d) {
                                    d["day_length"] = 0;
                                    return d.dump();
                                },
                                "scene.json: day_length: must be a number from 1 to 3600"},
                      SceneCase{"NotACodePoint",
                                [](auto& d) {
                                    // Code points are written as bare hex digits, so the U+ prefix
                                    // is what makes this entry wrong.
                                    d["pictures"]["food"][2] = "U+1F963";
                                    return d.dump();
                                },
                                "scene.json: pictures.food[2]: not emoji code points"},
                      SceneCase{"SurrogateCodePoint",
                                [](auto& d) {
                                    // Well-formed hex, but D83E lies in the surrogate range D800
                                    // to DFFF and is no character by itself.
                                    d["pictures"]["coin"][0] = "D83E";
                                    return d.dump();
                                },
                                "scene.json: pictures.coin[0]: not emoji code points"},
                      SceneCase{"KindKeyMissing",
                                [](auto& d) {
                                    d["pictures"].erase("idea");
                                    return d.dump();
                                },
                                "scene.json: pictures.idea: missing"},
                      SceneCase{"ColourOutOfRange",
                                [](auto& d) {
                                    d["card_bg"][3][1] = 300;
                                    return d.dump();
                                },
                                "scene.json: card_bg[3]: colour parts must be integers 0 to 255"},
                      SceneCase{"TooFewBoardColours",
                                [](auto& d) {
                                    d["board_bg"].erase(3);
                                    return d.dump();
                                },
                                "scene.json: board_bg: not a list of 4 colours"},
                      SceneCase{"FogGroupWithHuman",
                                [](auto& d) {
                                    // A well-formed card id whose first digit is 1, where a fog
                                    // group takes only kind 3.
                                    d["fog_groups"][0][1] = "10050111505102";
                                    return d.dump();
                                },
                                "scene.json: fog_groups[0][1]: not an enemy (kind 3)"},
                      SceneCase{"FiveFogGroups",
                                [](auto& d) {
                                    d["fog_groups"].erase(5);
                                    return d.dump();
                                },
                                "scene.json: fog_groups: not a list of 6 groups"},
                      SceneCase{"StarterIdTooShort",
                                [](auto& d) {
                                    d["starter_pack"][0] = "1005011150510";
                                    return d.dump();
                                },
                                "scene.json: starter_pack[0]: not a 14-digit card id"},
                      SceneCase{"FogCardNotALocation",
                                [](auto& d) {
                                    // Has the right length, so it is the kind of card that is
                                    // refused here, not the form of the id.
                                    d["fog_card_id"] = "30040011404101";
                                    return d.dump();
                                },
                                "scene.json: fog_card_id: must be a location"},
                      SceneCase{"TwoButtonsOneFlag",
                                [](auto& d) {
                                    d["shop_buttons"][1]["flag"] = "1";
                                    return d.dump();
                                },
                                "scene.json: shop_buttons[1].flag: used by two buttons"},
                      SceneCase{"BoundsUpsideDown",
                                [](auto& d) {
                                    // Lies within the -100 to 100 allowed for a bound, so only the
                                    // comparison with max_x can refuse it.
                                    d["start_bounds"]["min_x"] = 9;
                                    return d.dump();
                                },
                                "scene.json: start_bounds: min must lie at least 2 below max"},
                      SceneCase{"StorageLevelTooHigh",
                                [](auto& d) {
                                    d["start_storage_level"] = 4;
                                    return d.dump();
                                },
                                "scene.json: start_storage_level: must be an integer from 0 to 3"},
                      // Each hostile value is refused by name with its range, never taken in silently.
                      SceneCase{"EnemySlotsTwoBillion",
                                [](auto& d) {
                                    // Still fits in 32 bits, whose maximum is 2147483647, so it is
                                    // the 0 to 16 range that must catch it.
                                    d["card_enemy_slots"] = 2000000000;
                                    return d.dump();
                                },
                                "scene.json: card_enemy_slots: must be an integer from 0 to 16"},
                      SceneCase{"PriceTwoToThe31",
                                [](auto& d) {
                                    // One more than the largest 32-bit integer; the LL suffix
                                    // keeps it whole in the document. Narrowed without a check, it
                                    // would typically wrap to a negative price.
                                    d["shop_buttons"][2]["cost_value"] = 2147483648LL;
                                    return d.dump();
                                },
                                "scene.json: shop_buttons[2].cost_value: out of the 32-bit range"},
                      SceneCase{"StorageLevelMinusTwoToThe31Minus1",
                                [](auto& d) {
                                    // One below the smallest 32-bit integer. The message wanted is
                                    // about the width, not the 0 to 3 range, so the width has to
                                    // be tested before the value is narrowed.
                                    d["start_storage_level"] = -2147483649LL;
                                    return d.dump();
                                },
                                "scene.json: start_storage_level: out of the 32-bit range"},
                      SceneCase{"DayOfABillionSeconds",
                                [](auto& d) {
                                    d["day_length"] = 1e9;
                                    return d.dump();
                                },
                                "scene.json: day_length: must be a number from 1 to 3600"},
                      SceneCase{"FogCountdownOfAMillisecond",
                                [](auto& d) {
                                    // Greater than zero yet below the minimum of 1, so a mere test
                                    // for a positive number would let it through.
                                    d["fog_countdown"] = 0.001;
                                    return d.dump();
                                },
                                "scene.json: fog_countdown: must be a number from 1 to 3600"},
                      SceneCase{"CameraTooClose",
                                [](auto& d) {
                                    d["camera_size"] = 0.01;
                                    return d.dump();
                                },
                                "scene.json: camera_size: must be a number from 1 to 50"},
                      SceneCase{"CameraTooFar",
                                [](auto& d) {
                                    d["camera_size"] = 1e6;
                                    return d.dump();
                                },
                                "scene.json: camera_size: must be a number from 1 to 50"},
                      SceneCase{"BoundsFarOff",
                                [](auto& d) {
                                    d["start_bounds"]["max_x"] = 1e9;
                                    return d.dump();
                                },
                                "scene.json: start_bounds.max_x: must be a number from -100 to 100"},
                      SceneCase{"NumberBeyondFloat",
                                [](auto& d) {
                                    // A finite double, but far above the float maximum of about
                                    // 3.4e38. It is therefore expected to be reported as not a
                                    // number, not as outside 1 to 50.
                                    d["camera_size"] = 1e300;
                                    return d.dump();
                                },
                                "scene.json: camera_size: not a number"},
                      SceneCase{"ButtonFarAboveTheBoard",
                                [](auto& d) {
                                    d["sell_area"]["y_above"] = 50;
                                    return d.dump();
                                },
                                "scene.json: sell_area.y_above: must be a number from 0 to 10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the rejections: the unedited scene must parse, and a few values are read back
// to show they land in the right fields.
TEST(SceneValuesTest, RealSceneReadsBack) {
    std::vector<std::string> problems;
    auto v = fog::parse_scene_values(read(kContentDir + "/scene.json"), &problems);
    ASSERT_TRUE(v) << join(problems);
    EXPECT_EQ(v->starter_pack.front(), fog::ids::kVillager);
    // The boss must close the last of the six groups, the same rule that BossMissing breaks by
    // dropping that entry.
    EXPECT_EQ(v->fog_groups[5].back(), fog::ids::kBoss);
    EXPECT_GT(v->card_enemy_slots, 0);  // a whole stack of humans joins a fight
    // A picture may be several code points joined by hyphens. This one has three, with the
    // zero-width joiner 200D in the middle, and must come back exactly as written.
    EXPECT_EQ(v->picture_set(1)[1], "1F9D1-200D-1F33E");
}

}  // namespace
