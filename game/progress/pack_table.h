#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fog {

// One entry of the pack table, "N,id1,p1,id2,p2,...,idk,pk,cost": how many cards the pack releases, its
// candidate ids with their cumulative percent bounds (same index), and the price of the next purchase.
// The middle fields go strictly by the parity of their index, so an odd middle leaves the last id without
// a bound (`ids` is then one longer than `bounds`) and that id is never drawn.
struct PackEntry {
    int card_num = 0;
    std::vector<std::string> ids;
    std::vector<int> bounds;
    int cost = 0;
};

// Splits at every comma; "a,,b" gives three fields.
std::vector<std::string> split_fields(const std::string& value);

// A decimal integer filling the whole field (an optional leading minus); anything else gives none.
std::optional<int> parse_int(const std::string& field);

// None when the count, a bound or the price is not an integer, or when the entry cannot make a pack that
// holds anything: fewer than one card, no candidate with a bound, or a negative price. Such a pack could
// only take the player's coins and give nothing back.
std::optional<PackEntry> parse_pack_entry(const std::string& value);

// The percent draw: the id of the first bound that is at least roll, or the empty id when none is.
std::string draw_pack_id(const std::vector<std::string>& ids, const std::vector<int>& bounds, int roll);

}  // namespace fog
