/*
 * Tests the game's five content tables and its scene values against each other and returns every
 * fault as a line of text instead of stopping at the first. The tables are loaded first, and the
 * checks run only if nothing failed to load. Each check then walks a table, splits its values into
 * fields and adds lines shaped "file: key: problem". Two sets of ids link the tables: the ids that
 * some entry names as a product, and the smaller set a player can get, grown from the starting
 * cards until no recipe or loot adds more. That line shape matters, because the final trimming
 * step groups lines by the text before the second ": ".
 */
#include "game/core/content_check.h"

#include <algorithm>
#include <map>

#include "engine/assets.h"
#include "game/core/tables.h"

namespace fog {
namespace {

using Lines = std::vector<std::string>;

// The lowest number the task texts must run up to. check_texts asks for tasks 1 to 26 even when
// English.json ends sooner, and goes further when the file does.
constexpr int kLastFixedTask = 26;

// Nine digits at most, so the largest value accepted is 999999999. That fits a 32-bit int, and
// std::stoi on an accepted string can't throw. Signs, spaces and the empty string are refused.
bool is_uint(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first digit of an id is its kind, so "43010000000003" gives 4. The result indexes the
// picture sets, so the id must have passed is_card_id before it is used that way.
int kind_of(const std::string& id) {
    return id[0] - '0';
}
// The last two of the 14 digits: "60050000000015" gives 15. std::stoi throws if no digit stands
// there, so filter with is_card_id first.
int picture_of(const std::string& id) {
    return std::stoi(id.substr(12, 2));
}
// The digits at offsets 2 and 3: "30040011404101" gives 4 and "30990034508106" gives 99. As in
// picture_of, these must be digits or std::stoi throws.
int health_of(const std::string& id) {
    return std::stoi(id.substr(2, 2));
}

// Keys are cut to a readable length: a key can be a whole recipe, and a broken one can be huge.
std::string line(const std::string& file, const std::string& key, const std::string& problem) {
    // Long keys that agree in their first 60 characters print the same, so bounded_problems counts
    // their lines together.
    constexpr size_t kKeyShown = 60;
    return file + ": " + (key.size() > kKeyShown ? key.substr(0, kKeyShown) + "..." : key) + ": " + problem;
}

// The bare id is the key of a card's name; its other texts use the id plus a suffix. This one
// lookup therefore decides whether a card has a name.
bool named(const ContentTables& t, const std::string& id) {
    return t.english.contains(id);
}

// Takes its argument by value, so the caller's list keeps its order. Two stacks with the same
// cards become equal, repeated cards included.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A list of id,bound pairs as parsed. A bound is cumulative, so an entry's share is its bound
// minus the one before: 30 then 100 means 30 and 70 in a hundred.
struct Draw {
    std::vector<std::pair<std::string, int>> entries;  // id, cumulative bound
};

// Checks id,bound pairs: ids are card ids, bounds integers from 1 to 100 rising; `must_end` asks for a last
// bound of 100 so that every roll gives a card.
bool check_pairs(const std::vector<std::string>& f, size_t from, size_t to, const std::string& file,
                 const std::string& key, bool must_end, Lines& out, Draw& draw) {
    // `out` already holds lines about other keys, so success is judged by whether it grew during
    // this call.
    size_t before = out.size();
    // The loop below reads two fields at a time; an even count keeps f[i + 1] inside the range.
    if ((to - from) % 2 != 0) {
        out.push_back(
            line(file, key, "an odd number of fields between ids and bounds: the last id has no bound"));
        return false;
    }
    if (to == from) {
        out.push_back(line(file, key, "names no card"));
        return false;
    }
    int last = 0;
    for (size_t i = from; i < to; i += 2) {
        const std::string& id = f[i];
        const std::string& b = f[i + 1];
        if (!is_card_id(id)) {
            out.push_back(line(file, key, "'" + id + "' is not a card id"));
            // A pair with a bad id or an unreadable bound is reported and left out of `draw`, so
            // the id sets built from draws hold well-formed ids. The remaining pairs are still
            // checked.
            continue;
        }
        if (!is_uint(b)) {
            out.push_back(line(file, key, "bound '" + b + "' is not an integer"));
            continue;
        }
        int bound = std::stoi(b);
        // A bound that is out of range or doesn't rise is reported but its pair is kept, so the
        // callers' name checks still see the card.
        if (bound < 1 || bound > 100)
            out.push_back(line(file, key, "bound " + b + " is outside 1 to 100"));
        else if (bound <= last)
            out.push_back(line(file, key,
                               "bound " + b + " does not rise above " + std::to_string(last) + ": " + id +
                                   " can never be drawn"));
        // Keeps the highest bound so far rather than the latest. With 50, 40, 45 both later bounds
        // are reported against 50, and a 120 makes a following 100 count as not rising too.
        last = std::max(last, bound);
        draw.entries.emplace_back(id, bound);
    }
    // Asked only when this list has no other problem, since a bad pair may be the very reason the
    // last bound is not 100.
    if (must_end && out.size() == before && last != 100)
        out.push_back(line(file, key, "last bound is " + std::to_string(last) + ", not 100"));
    return out.size() == before;
}

// Reads the results of a recipe without reporting anything; check_recipes reports the same faults.
// The first field (mode) and the last (time) are cut off. Fewer than four fields can't hold a pair
// between them, so the draw stays empty.
Draw recipe_results(const std::string& value) {
    Lines ignored;
    Draw d;
    auto f = split(value);
    if (f.size() >= 4) check_pairs(f, 1, f.size() - 1, "", "", false, ignored, d);
    return d;
}

// Same layout as a recipe value: the count stands first and the price last, with the pairs between
// them.
Draw pack_contents(const std::string& value) {
    Lines ignored;
    Draw d;
    auto f = split(value);
    if (f.size() >= 4) check_pairs(f, 1, f.size() - 1, "", "", false, ignored, d);
    return d;
}

// A Fight.json value is nothing but pairs, so the whole list is read, with no field cut from
// either end.
Draw loot(const std::string& value) {
    Lines ignored;
    Draw d;
    auto f = split(value);
    check_pairs(f, 0, f.size(), "", "", false, ignored, d);
    return d;
}

// Returns the number and, if `part` is not null, the suffix. The shortest valid key has 11
// characters: 5 for "task_", one digit and 5 for the suffix. "task_12_desc" has 12, so the number
// is the 12 - 10 = 2 characters from offset 5.
std::optional<int> task_number_of(const std::string& key, std::string* part) {
    // task_<n>_name | task_<n>_desc | task_<n>_rewd
    if (key.rfind("task_", 0) != 0 || key.size() < 11) return std::nullopt;
    std::string tail = key.substr(key.size() - 5);
    if (tail != "_name" && tail != "_desc" && tail != "_rewd") return std::nullopt;
    std::string n = key.substr(5, key.size() - 10);
    // A leading zero is refused because other checks rebuild keys with std::to_string:
    // "task_07_name" would count as task 7, yet no lookup for "task_7_name" would find it.
    if (!is_uint(n) || n[0] == '0') return std::nullopt;
    if (part) *part = tail;
    return std::stoi(n);
}

// Reward keys carry no suffix, so everything after "task_" must be the number: "task_12" gives 12
// and "task_12_name" gives nothing.
std::optional<int> reward_task(const std::string& key) {
    if (key.rfind("task_", 0) != 0) return std::nullopt;
    std::string n = key.substr(5);
    if (!is_uint(n) || n[0] == '0') return std::nullopt;
    return std::stoi(n);
}

// A button's flag is the key of the pack it sells in Array.json, so these can be compared directly
// with that table's keys.
std::set<std::string> shop_flags(const SceneValues& scene) {
    std::set<std::string> flags;
    for (const auto& b : scene.shop_buttons) flags.insert(b.flag);
    return flags;
}

}  // namespace

bool is_card_id(const std::string& s) {
    return s.size() == 14 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps empty fields: with a comma as `sep`, "a,,b" gives three fields and "a," gives two. An
// empty string gives one empty field, so the result is never empty and callers may read f[0] or
// f.back() without asking.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = s.find(sep, start);
        out.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Takes any key ending in "idea" and cuts it to 14 characters without testing that they form a
// card id. check_texts reports the keys where they don't.
std::vector<std::string> idea_ids(const Table& english) {
    std::vector<std::string> out;
    for (const auto& [key, text] : english) {
        if (key.size() >= 4 && key.compare(key.size() - 4, 4, "idea") == 0) out.push_back(key.substr(0, 14));
    }
    return out;
}

// A task has up to three keys; the set folds them into one number and sorts them. check_texts
// relies on that order when it takes the last element as the highest task.
std::vector<int> task_numbers(const Table& english) {
    std::set<int> nums;
    for (const auto& [key, text] : english)
        if (auto n = task_number_of(key, nullptr)) nums.insert(*n);
    return {nums.begin(), nums.end()};
}

Lines check_recipes(const ContentTables& t) {
    Lines out;
    const std::string file = "Rule.json";
    // Maps the sorted ingredients to the first key that had them, so keys listing the same cards
    // in another order are found to be duplicates.
    std::map<std::vector<std::string>, std::string> first_with;
    for (const auto& [key, value] : t.rule) {
        auto ings = split(key);
        bool keys_ok = true;
        for (const auto& id : ings) {
            if (!is_card_id(id)) {
                out.push_back(line(file, key, "ingredient '" + id + "' is not a card id"));
                keys_ok = false;
            } else if (!named(t, id)) {
                // A missing name is reported but leaves `keys_ok` true: the id is well formed, so
                // the recipe can still be compared with the others.
                out.push_back(line(file, key, "ingredient " + id + " has no name in English.json"));
            }
        }
        if (keys_ok) {
            // emplace leaves an existing entry alone, so a third recipe with the same cards is
            // also reported against the first one.
            auto [it, fresh] = first_with.emplace(sorted(ings), key);
            if (!fresh)
                out.push_back(line(
                    file, key, "same cards as '" + it->second + "', which stands first: it never matches"));
        }

        auto f = split(value);
        // The shortest full value is mode, id, bound, time. Anything shorter is dropped here,
        // since the pair range 1 to size - 1 needs all four.
        if (f.size() < 4) {
            out.push_back(line(file, key, "needs a mode, at least one result with its bound, and a time"));
            continue;
        }
        // is_uint is tested first so that std::stoi never sees text it would throw on. The time
        // below follows the same order.
        if (!is_uint(f[0]) || std::stoi(f[0]) > 4)
            out.push_back(line(file, key, "mode '" + f[0] + "' is not 0 to 4"));
        const std::string& secs = f.back();
        if (!is_uint(secs))
            out.push_back(line(file, key, "time '" + secs + "' is not an integer"));
        else if (std::stoi(secs) < 1)
            out.push_back(
                line(file, key,
                     "time must be at least 1 second, or a stack that keeps matching produces without end"));
        Draw d;
        // Passes false, so a recipe's last bound may stay below 100. The draw is not used here:
        // results reach made_ids, and check_made_ids tests their names.
        check_pairs(f, 1, f.size() - 1, file, key, false, out, d);
    }
    return out;
}

Lines check_packs(const ContentTables& t, const SceneValues& scene) {
    Lines out;
    const std::string file = "Array.json";
    auto flags = shop_flags(scene);
    // Holds only prices that could be read, so a pack with a broken price is reported once and
    // left out of the comparison with pack 1.
    std::map<std::string, int> price;
    for (const auto& [key, value] : t.array) {
        auto f = split(value);
        if (f.size() < 4) {
            out.push_back(line(file, key, "needs a count, at least one id with its bound, and a price"));
            continue;
        }
        if (!is_uint(f[0]) || std::stoi(f[0]) < 1)
            out.push_back(line(file, key, "count '" + f[0] + "' is not an integer of 1 or more"));
        if (!is_uint(f.back()))
            out.push_back(line(file, key, "price '" + f.back() + "' is not an integer"));
        else
            price[key] = std::stoi(f.back());
        Draw d;
        // A pack must end at 100, unlike a recipe.
        check_pairs(f, 1, f.size() - 1, file, key, true, out, d);
        for (const auto& [id, bound] : d.entries)
            if (!named(t, id)) out.push_back(line(file, key, id + " has no name in English.json"));
        if (!flags.count(key)) out.push_back(line(file, key, "no shop button sells this pack"));
        for (const char* part : {"_name", "_desc"})
            if (!t.english.contains("pack_" + key + part))
                out.push_back(line("English.json", "pack_" + key + part, "missing"));
    }
    // The loop above finds packs without a button; this one finds buttons without a pack.
    for (const auto& b : scene.shop_buttons)
        if (!t.array.contains(b.flag))
            out.push_back(line("scene.json", "shop_buttons." + b.flag, "no pack of that kind in Array.json"));
    if (!t.array.contains("1")) {
        out.push_back(line(file, "1", "missing: the first pack of the task book"));
    } else if (price.count("1")) {
        // Pack 1 is known to have a price here, so price["1"] reads an existing entry and doesn't
        // insert into the map being walked. An equal price passes.
        for (const auto& [k, p] : price)
            if (p < price["1"])
                out.push_back(line(file, k, "cheaper than pack 1, which must be the cheapest"));
    }
    return out;
}

Lines check_fights(const ContentTables& t, const SceneValues& scene) {
    Lines out;
    const std::string file = "Fight.json";
    for (const auto& [key, value] : t.fight) {
        if (!is_card_id(key)) {
            out.push_back(line(file, key, "not a card id"));
            continue;
        }
        if (kind_of(key) < 1 || kind_of(key) > 3)
            out.push_back(line(file, key, "only humans, creatures and enemies fight"));
        if (!named(t, key)) out.push_back(line(file, key, "has no name in English.json"));
        Draw d;
        auto f = split(value);
        // The pairs fill the whole value, and the last bound must be 100. An empty value splits
        // into one empty field and is reported as an odd count.
        check_pairs(f, 0, f.size(), file, key, true, out, d);
        for (const auto& [id, bound] : d.entries)
            if (!named(t, id)) out.push_back(line(file, key, "loot " + id + " has no name in English.json"));
    }
    // The reverse direction: creatures and enemies that something can bring into play need an
    // entry. Kind 1 may have one but isn't asked for it.
    for (const auto& id : made_ids(t, scene)) {
        int k = kind_of(id);
        if ((k == 2 || k == 3) && !t.fight.contains(id))
            out.push_back(line(file, id, "missing: this creature drops no loot"));
    }
    return out;
}

Lines check_rewards(const ContentTables& t) {
    Lines out;
    const std::string file = "Reward.json";
    auto tasks = task_numbers(t.english);
    std::set<int> task_set(tasks.begin(), tasks.end());
    auto ideas = idea_ids(t.english);
    std::set<std::string> idea_set(ideas.begin(), ideas.end());
    for (const auto& [key, value] : t.reward) {
        auto n = reward_task(key);
        // A bad key doesn't end the entry; the card and idea fields are still checked, so one run
        // shows both faults.
        if (!n)
            out.push_back(line(file, key, "not a task key task_<n>"));
        else if (!task_set.count(*n))
            out.push_back(line(file, key, "no such task in English.json"));
        auto f = split(value);
        // f[0] always exists, but the idea field must be there and filled in, even if only with
        // "0".
        if (f.size() < 2 || f[1].empty()) {
            out.push_back(line(file, key, "needs a card id and an idea field"));
            continue;
        }
        if (!is_card_id(f[0])) {
            out.push_back(line(file, key, "'" + f[0] + "' is not a card id"));
            continue;
        }
        if (!named(t, f[0]))
            out.push_back(line(file, key, f[0] + " has no name in English.json: the reward is lost"));
        if (f[0] == ids::kIdeaCard) {
            // "0" and "1" are accepted as they stand; any other value must be a card id that has
            // an idea text.
            if (f[1] != "0" && f[1] != "1" && !idea_set.count(f[1]))
                out.push_back(line(file, key, "idea " + f[1] + " has no \"_idea\" text in English.json"));
        } else if (f[1] != "0") {
            out.push_back(line(file, key, "only the idea card reads an idea; write 0"));
        }
    }
    // Walks the tasks instead of the rewards, to find tasks with no reward entry at all.
    for (int n : tasks)
        if (!t.reward.contains("task_" + std::to_string(n)))
            out.push_back(line(file, "task_" + std::to_string(n), "missing: the task cannot be claimed"));
    return out;
}

Lines check_texts(const ContentTables& t) {
    Lines out;
    const std::string file = "English.json";
    for (const auto& [key, text] : t.english) {
        if (text.empty()) out.push_back(line(file, key, "empty text"));
        // Tests for "idea" without the underscore, so a key that lost it, such as an id followed
        // directly by "idea", is caught below rather than passed over.
        bool ends_idea = key.size() >= 4 && key.compare(key.size() - 4, 4, "idea") == 0;
        bool digit_key = !key.empty() && key[0] >= '0' && key[0] <= '9';
        if (digit_key || ends_idea) {
            // "43010000000003_desc" splits into the 14-digit id and "_desc". A shorter key goes
            // whole into `id`, fails is_card_id and is reported.
            std::string id = key.substr(0, std::min<size_t>(14, key.size()));
            std::string rest = key.size() > 14 ? key.substr(14) : "";
            if (!is_card_id(id) || (rest != "" && rest != "_desc" && rest != "_idea")) {
                out.push_back(
                    line(file, key,
                         ends_idea ? "an idea key must be a card id followed by _idea"
                                   : "a card key must be a card id, optionally followed by _desc or _idea"));
            } else if (!rest.empty() && !named(t, id)) {
                out.push_back(line(file, key, "card " + id + " has no name"));
            } else if (rest == "_idea" && !t.english.contains(id + "_desc")) {
                // Reached only when the id has a name, so an unnamed idea card gives one line here
                // instead of two.
                out.push_back(line(file, key, "idea " + id + " has no _desc"));
            }
        }
        // task_numbers silently skips keys it can't parse, so a misspelt one would otherwise
        // vanish from the task list unnoticed.
        if (key.rfind("task", 0) == 0 && !task_number_of(key, nullptr))
            out.push_back(
                line(file, key, "keys starting with \"task\" must read task_<n>_name, _desc or _rewd"));
    }
    auto tasks = task_numbers(t.english);
    int last = tasks.empty() ? 0 : tasks.back();
    // Counts upward instead of walking the numbers found, so gaps show as well. If the highest
    // task is 30, all three texts are asked for from 1 to 30.
    for (int n = 1; n <= std::max(last, kLastFixedTask); ++n)
        for (const char* part : {"_name", "_desc", "_rewd"}) {
            std::string k = "task_" + std::to_string(n) + part;
            if (!t.english.contains(k)) out.push_back(line(file, k, "missing"));
        }
    for (const char* k : {"tips_desc_1", "tips_desc_2", "tips_desc_3", "bar_food_1", "bar_food_2",
                          "bar_storage_1", "bar_storage_2", "formula_state_0", "?????"})
        if (!t.english.contains(k)) out.push_back(line(file, k, "missing"));
    return out;
}

Lines check_scene(const ContentTables& t, const SceneValues& scene) {
    Lines out;
    const std::string file = "scene.json";
    const auto& sp = scene.starter_pack;
    // Either order of the two cards will do. The size test comes first so sp[0] and sp[1] are read
    // only when they exist.
    bool pair_first = sp.size() >= 2 && ((sp[0] == ids::kVillager && sp[1] == ids::kBerryBush) ||
                                         (sp[0] == ids::kBerryBush && sp[1] == ids::kVillager));
    if (!pair_first)
        out.push_back(line(file, "starter_pack",
                           "must release the villager " + ids::kVillager + " and the berry bush " +
                               ids::kBerryBush + " first: the tutorial tip points from one to the other"));
    for (size_t i = 0; i < sp.size(); ++i)
        if (!named(t, sp[i]))
            out.push_back(line(file, "starter_pack[" + std::to_string(i) + "]", sp[i] + " has no name"));

    // Starts below zero so the first group passes whatever its sum is. After that the total health
    // must rise strictly; two equal groups in a row are reported.
    int prev = -1;
    for (int g = 0; g < SceneValues::kFogGroups; ++g) {
        int strength = 0;
        for (const auto& id : scene.fog_groups[g]) strength += health_of(id);
        std::string key = "fog_groups[" + std::to_string(g) + "]";
        if (strength <= prev) out.push_back(line(file, key, "not stronger than the group before it"));
        prev = strength;
    }
    const auto& last = scene.fog_groups[SceneValues::kFogGroups - 1];
    if (std::find(last.begin(), last.end(), ids::kBoss) == last.end())
        out.push_back(line(file, "fog_groups[5]", "the last group must bring the boss " + ids::kBoss));
    // Any group may bring this card, unlike the boss, which must be in the last one.
    bool rat = false;
    for (const auto& g : scene.fog_groups) rat |= std::find(g.begin(), g.end(), ids::kTaskRat) != g.end();
    if (!rat)
        out.push_back(line(
            file, "fog_groups",
            "no group brings " + ids::kTaskRat + ", whose death completes task " + std::to_string(kRatTask)));

    // The empty test must come first, as front() on an empty vector is undefined. It also guards
    // the front() calls in the else branch.
    if (scene.shop_buttons.empty() || scene.shop_buttons.front().flag != "1") {
        out.push_back(line(file, "shop_buttons", "the first button must sell pack 1"));
    } else {
        // Compares the cost values stored with the buttons in the scene; check_packs makes the
        // same test on the prices in Array.json.
        for (const auto& b : scene.shop_buttons)
            if (b.cost_value < scene.shop_buttons.front().cost_value)
                out.push_back(
                    line(file, "shop_buttons." + b.flag, "cheaper than pack 1, which must be the cheapest"));
    }
    for (int kind = 0; kind < SceneValues::kKinds; ++kind)
        if (scene.pictures[kind].empty())
            out.push_back(line(file, std::string("pictures.") + SceneValues::kKindKeys[kind], "empty"));
    return out;
}

// Collects every id that a table or the scene names as a product, whether or not a player could
// ever get it. Use it to decide which cards need texts and pictures; use reachable_ids to decide
// what can be obtained.
std::set<std::string> made_ids(const ContentTables& t, const SceneValues& scene) {
    std::set<std::string> out(scene.starter_pack.begin(), scene.starter_pack.end());
    for (const auto& g : scene.fog_groups) out.insert(g.begin(), g.end());
    if (!scene.fog_card_id.empty()) out.insert(scene.fog_card_id);
    // The coin is added by hand so it is covered even if no table names it.
    out.insert(ids::kCoin);
    for (const auto& [key, value] : t.rule)
        for (const auto& [id, b] : recipe_results(value).entries) out.insert(id);
    for (const auto& [key, value] : t.array)
        for (const auto& [id, b] : pack_contents(value).entries) out.insert(id);
    for (const auto& [key, value] : t.fight)
        for (const auto& [id, b] : loot(value).entries) out.insert(id);
    for (const auto& [key, value] : t.reward) {
        auto f = split(value);
        if (is_card_id(f[0])) out.insert(f[0]);
    }
    return out;
}

// Starts from what the game hands out, then adds recipe results and loot until nothing new
// appears. It tracks which cards can be had, not how many, and takes every listed reward as
// obtainable. Packs without a shop button are left out.
std::set<std::string> reachable_ids(const ContentTables& t, const SceneValues& scene) {
    std::set<std::string> have(scene.starter_pack.begin(), scene.starter_pack.end());
    for (const auto& g : scene.fog_groups) have.insert(g.begin(), g.end());
    have.insert(ids::kCoin);
    auto flags = shop_flags(scene);
    for (const auto& [key, value] : t.array)
        if (flags.count(key))
            for (const auto& [id, b] : pack_contents(value).entries) have.insert(id);
    for (const auto& [key, value] : t.reward) {
        auto f = split(value);
        if (is_card_id(f[0])) have.insert(f[0]);
    }
    bool grew = true;
    // Repeats because a recipe late in the table can supply an ingredient for an earlier one. It
    // ends because the set never shrinks and the tables name a finite number of ids.
    while (grew) {
        grew = false;
        for (const auto& [key, value] : t.rule) {
            auto ings = split(key);
            if (!std::all_of(ings.begin(), ings.end(),
                             [&](const std::string& id) { return have.count(id) != 0; }))
                continue;
            // `|=` evaluates the insert even when `grew` is already true. A short-circuiting || in
            // its place would skip the remaining inserts.
            for (const auto& [id, b] : recipe_results(value).entries) grew |= have.insert(id).second;
        }
        // Loot counts only once its creature can be had, so a creature made by a recipe brings its
        // loot in on the same or a later pass.
        for (const auto& [key, value] : t.fight)
            if (have.count(key))
                for (const auto& [id, b] : loot(value).entries) grew |= have.insert(id).second;
    }
    return have;
}

Lines check_made_ids(const ContentTables& t, const SceneValues& scene) {
    Lines out;
    const std::string file = "English.json";
    std::set<std::string> all = made_ids(t, scene);
    // Adds cards that have a name but that nothing makes, so their description and picture are
    // checked as well.
    for (const auto& [key, text] : t.english)
        if (is_card_id(key)) all.insert(key);
    for (const auto& id : all) {
        // Scene values may bring in strings that aren't card ids, and picture_of and kind_of need
        // digits.
        if (!is_card_id(id)) continue;
        if (!named(t, id)) out.push_back(line(file, id, "missing: this card can be made but has no name"));
        if (!t.english.contains(id + "_desc")) out.push_back(line(file, id + "_desc", "missing"));
        int pic = picture_of(id);
        size_t size = scene.pictures[kind_of(id)].size();
        // Pictures are numbered from 1, so a set of 12 accepts 1 to 12. Testing below 1 first
        // keeps the cast to an unsigned type from seeing a negative number.
        if (pic < 1 || static_cast<size_t>(pic) > size)
            out.push_back(line("scene.json", std::string("pictures.") + SceneValues::kKindKeys[kind_of(id)],
                               "card " + id + " uses picture " + std::to_string(pic) + " of a set of " +
                                   std::to_string(size)));
    }

    auto have = reachable_ids(t, scene);
    for (const auto& [key, value] : t.rule) {
        for (const auto& id : split(key))
            if (is_card_id(id) && !have.count(id)) {
                out.push_back(line("Rule.json", key, "can never run: " + id + " cannot be had in play"));
                // One missing ingredient is enough to stop a recipe, so it gets one line however
                // many it lacks. Malformed ids are passed over because check_recipes reports them.
                break;
            }
    }
    std::set<std::string> results;
    for (const auto& [key, value] : t.rule)
        for (const auto& [id, b] : recipe_results(value).entries) results.insert(id);
    for (const auto& [id, task] : kTaskResults) {
        // Being obtainable is not enough: a pack, loot or a reward could supply the card without
        // any recipe making it, and these tasks are completed by making it.
        if (!results.count(id) || !have.count(id))
            out.push_back(
                line("Rule.json", id,
                     "no reachable recipe makes it, so task " + std::to_string(task) + " never completes"));
    }
    std::set<std::vector<std::string>> keys;
    // Sorted on both sides, so the order in which a pair is written in Rule.json or kTaskStacks
    // doesn't matter.
    for (const auto& [key, value] : t.rule) keys.insert(sorted(split(key)));
    for (const auto& [first, second, task] : kTaskStacks) {
        const std::vector<std::string> stack{first, second};
        std::string joined = stack[0] + "," + stack[1];
        bool ok = keys.count(sorted(stack)) && have.count(stack[0]) && have.count(stack[1]);
        if (!ok)
            out.push_back(line("Rule.json", joined,
                               task ? "no reachable recipe for this pair, so task " + std::to_string(task) +
                                          " never completes"
                                    : "no reachable recipe for the tutorial pair"));
    }
    // Cards the rules refer to by id that the checks above don't cover. The rat and the boss are
    // missing here because check_scene already requires them in the fog groups.
    for (const std::string& id : {ids::kTaskBoar, ids::kCart, ids::kCoinChest, ids::kIdeaCard})
        if (!have.count(id)) out.push_back(line("Rule.json", id, "cannot be had in play"));
    return out;
}

Lines check_content(const ContentTables& t, const SceneValues& scene) {
    Lines out;
    // The order here is the order of the report. A caller that trims the list with
    // bounded_problems keeps the earliest lines, so recipes come before texts and scene values.
    for (Lines part : {check_recipes(t), check_packs(t, scene), check_fights(t, scene), check_rewards(t),
                       check_texts(t), check_scene(t, scene), check_made_ids(t, scene)})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Returns nothing if a table or the scene failed to load. Faults found by the checks are added to
// `problems`, but the tables are still returned, so a caller must look at both. `scene` is written
// in either case.
std::optional<ContentTables> load_content(const eng::Assets& assets, std::optional<SceneValues>* scene,
                                          std::vector<std::string>* problems) {
    ContentTables t;
    // The caller's list may already hold lines, so a failed load is recognised by growth, not by
    // the list being non-empty.
    size_t before = problems->size();
    std::pair<const char*, Table*> tables[] = {{"Rule", &t.rule},
                                               {"English", &t.english},
                                               {"Array", &t.array},
                                               {"Fight", &t.fight},
                                               {"Reward", &t.reward}};
    // Goes on after a failed table so that one run reports all the files that can't be loaded.
    for (auto& [name, table] : tables) {
        auto loaded = load_table(assets, name, problems);
        if (loaded) *table = std::move(*loaded);
    }
    *scene = load_scene_values(assets, problems);
    // Stops before the checks: a table left empty by a failed load would flood the report with
    // missing entries.
    if (problems->size() != before || !*scene) return std::nullopt;
    auto found = check_content(t, **scene);
    problems->insert(problems->end(), found.begin(), found.end());
    return t;
}

// Shows at most `per_key` lines for a key and `total` lines in all, then up to `total` summaries
// and one closing count. With `per_key` 3, a key with 5 problems shows 3 lines and "2 more
// problems".
std::vector<std::string> bounded_problems(const std::vector<std::string>& all, std::size_t per_key,
                                          std::size_t total) {
    std::vector<std::string> out;
    std::map<std::string, std::size_t> count;
    std::vector<std::string> order;
    for (const std::string& line : all) {
        size_t first = line.find(": ");
        // The key is the text before the second ": ", so "Rule.json: X: time ..." counts under
        // "Rule.json: X". With fewer than two separators find gives npos and the whole line is its
        // own key.
        std::string key = line.substr(0, first == std::string::npos ? first : line.find(": ", first + 2));
        std::size_t n = ++count[key];
        // The map sorts its keys, so `order` remembers when each was first seen and the summaries
        // follow the order of the report.
        if (n == 1) order.push_back(key);
        if (n <= per_key && out.size() < total) out.push_back(line);
    }
    // Must be taken before the summaries are added to `out`, or they would be counted as shown
    // problems.
    const std::size_t hidden = all.size() - out.size();
    std::size_t summaries = 0;
    // The count test comes first, so keys within their limit don't use up the summary allowance.
    for (const std::string& key : order)
        if (count[key] > per_key && summaries++ < total)
            out.push_back(key + ": " + std::to_string(count[key] - per_key) + " more problems");
    if (hidden)
        out.push_back(std::to_string(all.size()) + " problems in all, " + std::to_string(hidden) +
                      " not shown");
    return out;
}

}  // namespace fog
