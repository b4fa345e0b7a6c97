#include "game/flow/save_snapshot.h"

#include <charconv>

#include "engine/number_text.h"

namespace fog {

namespace {

// Float text as the save writes it, into a kept string.
void assign_float(std::string& out, float v) {
    char buf[32];
    auto [end, ec] = eng::general_chars(buf, buf + sizeof buf, v, 7);
    if (ec != std::errc()) {
        buf[0] = '0';
        end = buf + 1;
    }
    out.assign(buf, end);
}

void append_int(std::string& out, int v) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

}  // namespace

void SaveSnapshot::clear() {
    current_time = 0;
    day_num = 0;
    stacks.clear();
    cards.clear();
    ids.clear();
    fogs.clear();
    packs.clear();
}

std::string first_stack_difference(const SaveSnapshot& a, const SaveSnapshot& b) {
    if (a.current_time != b.current_time || a.day_num != b.day_num) return "the day's time or number";
    if (a.stacks.size() != b.stacks.size())
        return std::to_string(a.stacks.size()) + " stacks against " + std::to_string(b.stacks.size());
    for (size_t n = 0; n < a.stacks.size(); ++n) {
        const SnapshotStack &s = a.stacks[n], &t = b.stacks[n];
        const std::string at = "stack " + std::to_string(n) + ": ";
        if (!(s == t)) return at + "its place, bar or numbers";
        for (std::uint32_t i = 0; i < s.count; ++i) {
            const SnapshotCard &c = a.cards[s.first + i], &d = b.cards[t.first + i];
            if (a.id_of(c) != b.id_of(d) || c.has_numbers != d.has_numbers ||
                c.trans_count != d.trans_count || c.health != d.health || c.food_count != d.food_count)
                return at + "card " + std::to_string(i) + " (" + std::string(a.id_of(c)) + ")";
        }
    }
    return "";
}

void save_file_of(const SaveSnapshot& snap, SaveFile& save) {
    save.current_time = snap.current_time;
    save.day_num = snap.day_num;
    save.skipped.clear();
    // Entries are overwritten in place, so their strings keep the room the last save gave them.
    save.cards.resize(snap.stacks.size());
    for (size_t n = 0; n < snap.stacks.size(); ++n) {
        const SnapshotStack& s = snap.stacks[n];
        SavedCard& sc = save.cards[n];
        sc.position = s.position;
        if (s.has_bar) {
            sc.bar_list.resize(3);
            assign_float(sc.bar_list[0], s.bar_current);
            assign_float(sc.bar_list[1], s.bar_max);
            sc.bar_list[2].clear();
            append_int(sc.bar_list[2], s.bar_card_num);
        } else {
            sc.bar_list.clear();
        }
        sc.id_list.resize(s.count);
        for (std::uint32_t i = 0; i < s.count; ++i) {
            const SnapshotCard& c = snap.cards[s.first + i];
            std::string& entry = sc.id_list[i];
            entry.assign(snap.id_of(c));
            if (c.has_numbers) {
                char buf[48];
                char* at = buf;
                for (int v : {c.trans_count, c.health, c.food_count}) {
                    *at++ = ',';
                    at = std::to_chars(at, buf + sizeof buf, v).ptr;
                }
                entry.append(buf, at);
            }
        }
        sc.health = s.health;
        sc.trans_count = s.trans_count;
        sc.price = s.price;
        sc.food_count = s.food_count;
    }
    save.fogs = snap.fogs;
    save.packs = snap.packs;
}

}  // namespace fog
