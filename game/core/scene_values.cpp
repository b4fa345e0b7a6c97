/*
 * Turns the scene's JSON settings into a SceneValues, or into a list of what is wrong with them.
 * load_scene_values fetches the text asset and hands it to parse_scene_values, which parses it,
 * notes repeated and unknown names, then checks the settings one after another through a Reader. A
 * failed check adds a line to the shared problem list and parsing mostly carries on, so one run
 * can report many mistakes. Only the length of that list decides the outcome: if it grew, no
 * values are returned, however many settings were good.
 */
#include "game/core/scene_values.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "engine/assets.h"

namespace fog {
namespace {

using nlohmann::json;

// Exactly 14 ASCII digits. The first digit is the card's kind, which parse_scene_values tests
// separately for the fog card and the enemies.
bool is_card_id(const std::string& s) {
    if (s.size() != 14) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1F9D1" or "1F9D1-200D-1F33E": upper-case hex code points, each a valid scalar value.
bool is_code_points(const std::string& s) {
    if (s.empty()) return false;
    size_t start = 0;
    // Takes one hyphen-separated part per turn. "1F9D1-200D" gives "1F9D1" (hyphen at 5), then
    // "200D" from 6 on, where no further hyphen is found and the result is true. A trailing or
    // doubled hyphen leaves an empty part, which the length test refuses.
    while (true) {
        size_t end = s.find('-', start);
        std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.size() < 2 || part.size() > 6) return false;
        for (char c : part)
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        // Cannot throw: the part is known to be 2 to 6 hex digits, so it converts and is at most
        // FFFFFF.
        unsigned long v = std::stoul(part, nullptr, 16);
        // Unicode ends at 10FFFF, and D800 to DFFF are surrogate halves, which are not characters
        // by themselves.
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Sane ranges: a board or a timing outside them is a typing slip, and some would cost memory or hang.
constexpr float kFar = 100;          // board coordinates
constexpr float kLongest = 3600;     // seconds of one day or one fog countdown
constexpr int kMostEnemySlots = 16;  // slots of every card's enemy array
constexpr int kHighestCost = 1000;   // first price of a pack

// Checked access to the parsed JSON. The methods take the name to look up and the full path to
// show in messages, report their own failure and return whether the value was good, so a caller
// adds a message only for a rule of its own.
class Reader {
  public:
    explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

    void fail(const std::string& key, const std::string& problem) {
        problems_.push_back("scene.json: " + key + ": " + problem);
    }

    // The pointer leads into the parsed document and is good only while that document lives
    // unchanged. Null means the problem has already been reported, so callers just skip the
    // setting.
    const json* member(const json& obj, const std::string& name, const std::string& path) {
        auto it = obj.find(name);
        if (it == obj.end()) {
            fail(path, "missing");
            return nullptr;
        }
        return &*it;
    }

    // Whole numbers are accepted too. The type is tested first because get<double>() throws on a
    // string or a list, and the 1e30 limit keeps the value within what a float can hold.
    bool number(const json& obj, const std::string& name, const std::string& path, float& out) {
        const json* v = member(obj, name, path);
        if (!v) return false;
        if (!v->is_number() || !std::isfinite(v->get<double>()) || std::fabs(v->get<double>()) > 1e30) {
            fail(path, "not a number");
            return false;
        }
        out = v->get<float>();
        return true;
    }

    bool integer(const json& obj, const std::string& name, const std::string& path, int& out) {
        const json* v = member(obj, name, path);
        if (!v) return false;
        return integer_value(*v, path, out);
    }

    bool integer_value(const json& v, const std::string& path, int& out) {
        // Goes by how the number is written: 3 passes, but 3.0 is stored as floating point and is
        // refused.
        if (!v.is_number_integer()) {
            fail(path, "not an integer");
            return false;
        }
        // Read wide first: 2^31 must not wrap into a negative int.
        if (v.is_number_unsigned()
                ? v.get<unsigned long long>() > 2147483647ULL
                : (v.get<long long>() > 2147483647LL || v.get<long long>() < -2147483647LL - 1)) {
            fail(path, "out of the 32-bit range");
            return false;
        }
        out = v.get<int>();
        return true;
    }

    // A value inside its sane range, the range named in the problem.
    bool integer_in(const json& obj, const std::string& name, const std::string& path, int& out, int lo,
                    int hi) {
        // A missing or mistyped value was reported inside integer(), so returning here keeps it to
        // one message. Past this point `out` is already written, even if the range test then
        // fails: a caller must not rely on it after false.
        if (!integer(obj, name, path, out)) return false;
        if (out >= lo && out <= hi) return true;
        fail(path, "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
        return false;
    }
    bool number_in(const json& obj, const std::string& name, const std::string& path, float& out, float lo,
                   float hi) {
        if (!number(obj, name, path, out)) return false;
        if (out >= lo && out <= hi) return true;
        fail(path, "must be a number from " + text(lo) + " to " + text(hi));
        return false;
    }
    // Formats a limit for a message. std::to_string gives 3600 as "3600.000000"; dropping zeros
    // stops at the point, leaving "3600.", and then the point goes. The zeros before the point are
    // never reached, so 100 does not become 1.
    static std::string text(float v) {
        std::string s = std::to_string(v);
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    }

    // Takes the value itself rather than a name, so it serves list elements as well as members.
    // `out` is written only on success.
    bool card_id(const json& v, const std::string& path, std::string& out) {
        if (!v.is_string() || !is_card_id(v.get<std::string>())) {
            fail(path, "not a 14-digit card id");
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    void id_list(const json& obj, const std::string& name, const std::string& path,
                 std::vector<std::string>& out) {
        const json* v = member(obj, name, path);
        if (!v) return;
        if (!v->is_array() || v->empty()) {
            fail(path, "not a list of card ids");
            return;
        }
        // A bad entry is reported with its index and skipped, and the rest are still checked.
        // Order and repeated ids are kept.
        for (size_t i = 0; i < v->size(); ++i) {
            std::string id;
            if (card_id((*v)[i], path + "[" + std::to_string(i) + "]", id)) out.push_back(id);
        }
    }

    void colour(const json& v, const std::string& path, SceneValues::Rgb& out) {
        if (!v.is_array() || v.size() != 3) {
            fail(path, "not a colour [r, g, b]");
            return;
        }
        // Gathered here first, so `out` changes only once all three parts have passed.
        int c[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 255) {
                fail(path, "colour parts must be integers 0 to 255");
                return;
            }
            c[i] = v[i].get<int>();
        }
        out = {c[0], c[1], c[2]};
    }

    // N comes from the array being filled, so the list must have exactly as many colours as that
    // array has entries.
    template <size_t N>
    void colours(const json& obj, const std::string& name, std::array<SceneValues::Rgb, N>& out) {
        const json* v = member(obj, name, name);
        if (!v) return;
        if (!v->is_array() || v->size() != N) {
            fail(name, "not a list of " + std::to_string(N) + " colours");
            return;
        }
        for (size_t i = 0; i < N; ++i) colour((*v)[i], name + "[" + std::to_string(i) + "]", out[i]);
    }

    // Shared by the shop buttons and the sell area. Both coordinates are read whatever the first
    // gives, so two mistakes are reported together.
    void place(const json& v, const std::string& path, float& x, float& y_above) {
        number_in(v, "x", path + ".x", x, -kFar, kFar);
        number_in(v, "y_above", path + ".y_above", y_above, 0, 10);
    }

  private:
    std::vector<std::string>& problems_;
};

// The names allowed at the top level; each is also required, since the parser looks every one up.
// A new setting must be added both here and there, or it is reported as unknown.
const std::set<std::string> kTopKeys = {
    "day_length",   "start_load_value", "fog_card_id", "fog_countdown",    "fog_groups",
    "starter_pack", "shop_buttons",     "sell_area",   "card_enemy_slots", "start_storage_level",
    "start_bounds", "camera_size",      "pictures",    "card_bg",          "board_bg"};

}  // namespace

std::optional<SceneValues> parse_scene_values(const std::string& text, std::vector<std::string>* problems) {
    // Takes the messages when the caller passed no list, because the result depends on counting
    // them.
    std::vector<std::string> local;
    std::vector<std::string>& out = problems ? *problems : local;
    // The caller's list may already hold lines from elsewhere; only lines added after this point
    // count against the scene.
    size_t before = out.size();
    Reader r(out);

    // The DOM keeps only the last of two equal names; catch them while parsing.
    std::vector<std::unordered_set<std::string>> open_objects;
    std::vector<std::string> dupes;
    // Keeps one set of names per object still open, innermost last, so a name clashes only within
    // its own object: {"a": {"x": 1}, "x": 2} is fine, {"x": 1, "x": 2} is noted once. Returning
    // true keeps every parsed element in the document.
    json::parser_callback_t cb = [&](int, json::parse_event_t ev, json& parsed) {
        if (ev == json::parse_event_t::object_start) open_objects.emplace_back();
        if (ev == json::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
        if (ev == json::parse_event_t::key && !open_objects.empty()) {
            if (!open_objects.back().insert(parsed.get<std::string>()).second)
                dupes.push_back(parsed.get<std::string>());
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(text, cb);
    } catch (const json::exception& e) {
        out.push_back(std::string("scene.json: not valid JSON (") + e.what() + ")");
        return std::nullopt;
    }
    for (const auto& d : dupes) r.fail(d, "given twice");
    if (!doc.is_object()) {
        out.push_back("scene.json: not a JSON object");
        return std::nullopt;
    }
    // A misspelt name is therefore reported twice: as unknown here, and as missing when the right
    // name is looked up.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!kTopKeys.count(it.key())) r.fail(it.key(), "unknown key");

    SceneValues v;
    r.number_in(doc, "day_length", "day_length", v.day_length, 1, kLongest);
    // Read after day_length because its upper limit is that value: with a day of 60, 59.5 passes
    // and 60 does not.
    if (r.number(doc, "start_load_value", "start_load_value", v.start_load_value) &&
        (v.start_load_value < 0 || v.start_load_value >= v.day_length))
        r.fail("start_load_value", "must be at least 0 and below day_length");

    // The order of the conditions matters: the first digit is looked at only once card_id() has
    // filled the string, and a missing or malformed id is not reported a second time.
    if (const json* f = r.member(doc, "fog_card_id", "fog_card_id");
        f && r.card_id(*f, "fog_card_id", v.fog_card_id) && v.fog_card_id[0] != '8')
        r.fail("fog_card_id", "must be a location (kind 8) so the fog counts against nothing");
    r.number_in(doc, "fog_countdown", "fog_countdown", v.fog_countdown, 1, kLongest);
    if (const json* g = r.member(doc, "fog_groups", "fog_groups")) {
        // The count must match exactly, as the loop below uses the same index for the JSON list
        // and for v.fog_groups.
        if (!g->is_array() || g->size() != SceneValues::kFogGroups) {
            r.fail("fog_groups", "not a list of 6 groups");
        } else {
            for (int i = 0; i < SceneValues::kFogGroups; ++i) {
                std::string path = "fog_groups[" + std::to_string(i) + "]";
                const json& grp = (*g)[i];
                if (!grp.is_array() || grp.empty()) {
                    r.fail(path, "not a list of card ids");
                    continue;
                }
                for (size_t k = 0; k < grp.size(); ++k) {
                    std::string id, p = path + "[" + std::to_string(k) + "]";
                    if (!r.card_id(grp[k], p, id)) continue;
                    if (id[0] != '3')
                        r.fail(p, "not an enemy (kind 3)");
                    else
                        v.fog_groups[i].push_back(id);
                }
            }
        }
    }

    r.id_list(doc, "starter_pack", "starter_pack", v.starter_pack);

    if (const json* b = r.member(doc, "shop_buttons", "shop_buttons")) {
        if (!b->is_array() || b->empty()) {
            r.fail("shop_buttons", "not a list of buttons");
        } else {
            // Flags seen so far; insert() reports false for one already there, which catches two
            // buttons claiming the same pack kind.
            std::set<std::string> flags;
            for (size_t i = 0; i < b->size(); ++i) {
                std::string path = "shop_buttons[" + std::to_string(i) + "]";
                const json& e = (*b)[i];
                if (!e.is_object()) {
                    r.fail(path, "not an object");
                    continue;
                }
                SceneValues::ShopButton btn;
                if (const json* f = r.member(e, "flag", path + ".flag")) {
                    if (!f->is_string() || f->get<std::string>().empty())
                        r.fail(path + ".flag", "not a pack kind");
                    else if (!flags.insert(f->get<std::string>()).second)
                        r.fail(path + ".flag", "used by two buttons");
                    else
                        btn.flag = f->get<std::string>();
                }
                r.integer_in(e, "cost_value", path + ".cost_value", btn.cost_value, 0, kHighestCost);
                r.place(e, path, btn.x, btn.y_above);
                // Added even if some of its fields failed. That does no harm, because the problems
                // they left make the final check refuse the whole result.
                v.shop_buttons.push_back(btn);
            }
        }
    }
    if (const json* s = r.member(doc, "sell_area", "sell_area")) {
        if (!s->is_object())
            r.fail("sell_area", "not an object");
        else
            r.place(*s, "sell_area", v.sell_area.x, v.sell_area.y_above);
    }

    r.integer_in(doc, "card_enemy_slots", "card_enemy_slots", v.card_enemy_slots, 0, kMostEnemySlots);
    // Levels count from 0, so the highest allowed is one less than kLevels.
    r.integer_in(doc, "start_storage_level", "start_storage_level", v.start_storage_level, 0,
                 SceneValues::kLevels - 1);
    if (const json* b = r.member(doc, "start_bounds", "start_bounds")) {
        if (!b->is_object()) {
            r.fail("start_bounds", "not an object");
        } else {
            auto& sb = v.start_bounds;
            // Joined with &= rather than &&, so all four bounds are read and each bad one is
            // reported. The size test then runs only if all four are good: 6.5 and -6.5 give a
            // width of 13, while 1 and 0 would be refused.
            bool ok = r.number_in(*b, "max_x", "start_bounds.max_x", sb.max_x, -kFar, kFar);
            ok &= r.number_in(*b, "max_y", "start_bounds.max_y", sb.max_y, -kFar, kFar);
            ok &= r.number_in(*b, "min_x", "start_bounds.min_x", sb.min_x, -kFar, kFar);
            ok &= r.number_in(*b, "min_y", "start_bounds.min_y", sb.min_y, -kFar, kFar);
            // A card is about 1 by 1.4: the board must hold at least one.
            if (ok && (sb.max_x - sb.min_x < 2 || sb.max_y - sb.min_y < 2))
                r.fail("start_bounds", "min must lie at least 2 below max");
        }
    }
    r.number_in(doc, "camera_size", "camera_size", v.camera_size, 1, 50);

    if (const json* p = r.member(doc, "pictures", "pictures")) {
        if (!p->is_object()) {
            r.fail("pictures", "not an object");
        } else {
            // First refuses kinds that do not exist; the loop after it requires each kind that
            // does.
            for (auto it = p->begin(); it != p->end(); ++it) {
                bool known = false;
                for (const char* k : SceneValues::kKindKeys) known |= it.key() == k;
                if (!known) r.fail("pictures." + it.key(), "unknown kind");
            }
            // The position in kKindKeys is also the index into v.pictures, so the two must keep
            // the same order.
            for (int kind = 0; kind < SceneValues::kKinds; ++kind) {
                std::string path = std::string("pictures.") + SceneValues::kKindKeys[kind];
                const json* set = r.member(*p, SceneValues::kKindKeys[kind], path);
                if (!set) continue;
                if (!set->is_array() || set->empty()) {
                    r.fail(path, "not a list of pictures");
                    continue;
                }
                for (size_t i = 0; i < set->size(); ++i) {
                    const json& e = (*set)[i];
                    if (!e.is_string() || !is_code_points(e.get<std::string>()))
                        r.fail(path + "[" + std::to_string(i) + "]",
                               "not emoji code points like 1F9D1 or 1F9D1-200D-1F33E");
                    else
                        v.pictures[kind].push_back(e.get<std::string>());
                }
            }
        }
    }
    r.colours(doc, "card_bg", v.card_bg);
    r.colours(doc, "board_bg", v.board_bg);

    // All or nothing: a single new problem withholds the values, so a caller never gets a partly
    // filled scene.
    if (out.size() != before) return std::nullopt;
    return v;
}

// With a null `problems` a failure shows only as an empty result, without the reason.
std::optional<SceneValues> load_scene_values(const eng::Assets& assets, std::vector<std::string>* problems) {
    auto text = assets.text("scene");
    if (!text) {
        if (problems) problems->push_back("scene.json: missing");
        return std::nullopt;
    }
    return parse_scene_values(*text, problems);
}

}  // namespace fog
