/*
 * Reads a comma-separated pack entry and picks a card id from it by a percent roll. The outer
 * fields become the count and the price, the middle ones go into two parallel lists, and the draw
 * walks those lists together. Malformed input comes back as an empty optional.
 */
#include "game/progress/pack_table.h"

#include <charconv>

namespace fog {

std::vector<std::string> split_fields(const std::string& value) {
    std::vector<std::string> fields;
    size_t begin = 0;
    while (true) {
        size_t comma = value.find(',', begin);
        if (comma == std::string::npos) {
            // An empty value still gives one empty field, so the result has at least one.
            fields.push_back(value.substr(begin));
            return fields;
        }
        fields.push_back(value.substr(begin, comma - begin));
        begin = comma + 1;
    }
}

std::optional<int> parse_int(const std::string& field) {
    if (field.empty()) return std::nullopt;
    int v = 0;
    const char* first = field.data();
    const char* last = first + field.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars accepts the leading digits of "12a", so the ptr test refuses it; overflow is
    // reported in ec.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

std::optional<PackEntry> parse_pack_entry(const std::string& value) {
    std::vector<std::string> f = split_fields(value);
    if (f.size() < 2) return std::nullopt;
    PackEntry e;
    auto count = parse_int(f.front());
    auto cost = parse_int(f.back());
    if (!count || !cost) return std::nullopt;
    e.card_num = *count;
    e.cost = *cost;
    // "2,a,60,b,100,5" gives ids a, b and bounds 60, 100.
    for (size_t i = 1; i + 1 < f.size(); ++i) {
        if (i % 2 == 1) {
            e.ids.push_back(f[i]);
        } else {
            auto bound = parse_int(f[i]);
            if (!bound) return std::nullopt;
            e.bounds.push_back(*bound);
        }
    }
    if (e.card_num < 1 || e.bounds.empty() || e.cost < 0) return std::nullopt;
    return e;
}

std::string draw_pack_id(const std::vector<std::string>& ids, const std::vector<int>& bounds, int roll) {
    // With bounds 60 and 100, roll 60 gives the first id and 61 the second.
    for (size_t i = 0; i < bounds.size() && i < ids.size(); ++i)
        if (bounds[i] >= roll) return ids[i];
    return {};
}

}  // namespace fog
