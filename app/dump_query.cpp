/*
 * Looks up values in a dump by a dotted path and checks them against expectations. query_dump
 * splits the path and walks it one segment at a time, each step replacing the current value with a
 * copy of what the segment selects. check_expectation runs that query, compares the result and
 * turns either kind of failure into a message.
 */
#include "app/dump_query.h"

#include <vector>

namespace app {

namespace {

using json = nlohmann::ordered_json;

// Splits at dots outside brackets: "cards[k=1.5].#" gives "cards[k=1.5]" and "#". An empty path or
// a trailing dot yields an empty segment, which query_dump refuses.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;  // a filter's value may hold dots
    for (char c : path) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == '.' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::string as_text(const json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// The limit of nine digits keeps std::stoul from overflowing, since 999999999 fits even a 32-bit
// unsigned long.
bool is_index(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<json> query_dump(const json& dump, const std::string& path, std::string* error) {
    json cur = dump;
    for (const std::string& seg : split(path)) {
        // Writes through error without a check, so callers must pass a real string.
        auto bad = [&](const std::string& why) -> std::optional<json> {
            *error = "\"" + seg + "\" " + why;
            return std::nullopt;
        };
        if (seg.empty()) return bad("is an empty segment");
        if (seg == "#") {
            if (!cur.is_array() && !cur.is_object()) return bad("needs an array or object");
            cur = cur.size();
            continue;
        }
        if (is_index(seg)) {
            size_t i = std::stoul(seg);
            if (!cur.is_array() || i >= cur.size()) return bad("is past the end or not in an array");
            cur = json(cur[i]);
            continue;
        }
        std::string name = seg, key, want;
        // For "cards[id=7]", open is 5 and eq is 8, so name is "cards", key is "id" and want is
        // the 11 - 8 - 2 = 1 character after the equals sign, "7".
        if (size_t open = seg.find('['); open != std::string::npos) {
            size_t eq = seg.find('=', open);
            if (seg.back() != ']' || eq == std::string::npos) return bad("is not name[key=value]");
            name = seg.substr(0, open);
            key = seg.substr(open + 1, eq - open - 1);
            want = seg.substr(eq + 1, seg.size() - eq - 2);
        }
        if (!cur.is_object() || !cur.contains(name)) return bad("is not in the dump here");
        cur = json(cur[name]);
        if (!key.empty()) {
            if (!cur.is_array()) return bad("filters something that is not an array");
            json kept = json::array();
            // Elements without the key are dropped. No match gives an empty array, not an error,
            // so a following "#" reads 0.
            for (const json& e : cur)
                if (e.is_object() && e.contains(key) && as_text(e[key]) == want) kept.push_back(e);
            cur = std::move(kept);
        }
    }
    return cur;
}

std::string check_expectation(const json& dump, const Expectation& e) {
    std::string error;
    auto actual = query_dump(dump, e.path, &error);
    if (!actual) return e.path + ": " + error;
    bool ok = false;
    std::string what;
    switch (e.op) {
        case Expectation::Op::Equals:
            // JSON numbers compare by value across integer and floating types, so 3 equals 3.0.
            ok = *actual == e.value;
            what = e.value.dump();
            break;
        case Expectation::Op::Not:
            ok = *actual != e.value;
            what = "not " + e.value.dump();
            break;
        case Expectation::Op::AtLeast:
        case Expectation::Op::AtMost: {
            const bool least = e.op == Expectation::Op::AtLeast;
            what = std::string(least ? "at least " : "at most ") + e.value.dump();
            // A value that is not a number leaves ok false and is reported as a mismatch. The
            // expected value must itself be a number, or get<double> throws.
            if (actual->is_number()) {
                double a = actual->get<double>(), v = e.value.get<double>();
                ok = least ? a >= v : a <= v;
            }
            break;
        }
    }
    return ok ? std::string() : e.path + ": expected " + what + ", got " + actual->dump();
}

}  // namespace app
