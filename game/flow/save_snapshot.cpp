/*
 * Carries a board from the records copied at save time to the entries a save file holds. A
 * SaveDelta gathers the stacks, fogs and packs that changed, a SaveMirror lays each delta over the
 * rows it keeps, flatten turns those rows back into one snapshot, and save_file_of formats that as
 * SaveFile strings. Stacks find their cards by index and cards find their ids by offset, so
 * whatever moves between buffers has both rebased on the way. Deltas must be applied in the order
 * they were made, since a later row replaces an earlier one.
 */
#include "game/flow/save_snapshot.h"

#include <charconv>

#include "engine/number_text.h"

namespace fog {

namespace {

// Float text as the save writes it, into a kept string.
void assign_float(std::string& out, float v) {
    char buf[32];
    auto [end, ec] = eng::general_chars(buf, buf + sizeof buf, v, 7);
    // A failed conversion still leaves a number in the entry: the text becomes "0".
    if (ec != std::errc()) {
        buf[0] = '0';
        end = buf + 1;
    }
    out.assign(buf, end);
}

// Appends, so a caller reusing a string clears it first. The longest 32-bit value, -2147483648,
// takes 11 characters, so the buffer cannot run out and ec goes unread.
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
        // The defaulted comparison covers first and count too, so past this line both stacks have
        // the same number of cards and one loop bound serves both.
        if (!(s == t)) return at + "its place, bar or numbers";
        for (std::uint32_t i = 0; i < s.count; ++i) {
            const SnapshotCard &c = a.cards[s.first + i], &d = b.cards[t.first + i];
            // Ids are compared as text, not by id_at, which is only a place in each snapshot's own
            // buffer.
            if (a.id_of(c) != b.id_of(d) || c.has_numbers != d.has_numbers ||
                c.trans_count != d.trans_count || c.health != d.health || c.food_count != d.food_count)
                return at + "card " + std::to_string(i) + " (" + std::string(a.id_of(c)) + ")";
        }
    }
    if (a.fogs.size() != b.fogs.size()) return "the number of fogs";
    for (size_t n = 0; n < a.fogs.size(); ++n) {
        const SavedFog &f = a.fogs[n], &g = b.fogs[n];
        if (!(f.position == g.position) || f.day_num != g.day_num || f.current_time != g.current_time)
            return "fog " + std::to_string(n);
    }
    if (a.packs.size() != b.packs.size()) return "the number of packs";
    for (size_t n = 0; n < a.packs.size(); ++n) {
        const SavedPack &p = a.packs[n], &q = b.packs[n];
        if (!(p.position == q.position) || p.is_new != q.is_new || p.flag != q.flag ||
            p.card_num != q.card_num || p.id_list != q.id_list)
            return "pack " + std::to_string(n);
    }
    return "";
}

namespace {

// Appends the cards of stack s of `from`, with their ids, to cards and ids.
void append_cards(const SaveSnapshot& from, const SnapshotStack& s, std::vector<SnapshotCard>& cards,
                  std::string& ids) {
    for (std::uint32_t i = 0; i < s.count; ++i) {
        SnapshotCard c = from.cards[s.first + i];
        const std::string_view id = from.id_of(c);
        // The offset is taken before the id goes in: with 28 characters already in ids, this card
        // gets id_at 28. id_size stays as copied.
        c.id_at = static_cast<std::uint32_t>(ids.size());
        ids.append(id);
        cards.push_back(c);
    }
}

// Appends stack n of `from` with its cards and ids to `to`.
void copy_stack(const SaveSnapshot& from, size_t n, SaveSnapshot& to) {
    // from and to must be different snapshots, because emplace_back may move to.stacks while s
    // still refers into from.stacks.
    const SnapshotStack& s = from.stacks[n];
    SnapshotStack& t = to.stacks.emplace_back(s);
    t.first = static_cast<std::uint32_t>(to.cards.size());
    append_cards(from, s, to.cards, to.ids);
}

}  // namespace

void SaveDelta::clear() {
    changed.clear();
    rows.clear();
    reordered = false;
    order.clear();
    extra_changes.clear();
    extra_rows = 0;
}

// The index is read before the push, so it names the entry about to be added. A kNone change
// stores no fog or pack and leaves at as 0; its row and kind alone say that the row is now empty.
void SaveDelta::add_extra(std::uint32_t row, const SavedExtra& now) {
    ExtraChange& c = extra_changes.emplace_back();
    c.row = row;
    c.kind = now.kind;
    if (now.kind == SavedExtra::kFog) {
        c.at = static_cast<std::uint32_t>(changed.fogs.size());
        changed.fogs.push_back(now.fog);
    } else if (now.kind == SavedExtra::kPack) {
        c.at = static_cast<std::uint32_t>(changed.packs.size());
        changed.packs.push_back(now.pack);
    }
}

void SaveDelta::append(const SaveDelta& later) {
    changed.current_time = later.changed.current_time;
    changed.day_num = later.changed.day_num;
    // A row read again in both stays twice; applying them in turn leaves the later one.
    for (size_t n = 0; n < later.changed.stacks.size(); ++n) copy_stack(later.changed, n, changed);
    rows.insert(rows.end(), later.rows.begin(), later.rows.end());
    // Without a new order in the later delta, the one already gathered here stands.
    if (later.reordered) {
        reordered = true;
        order = later.order;
    }
    // One scratch value serves all the changes. It may still hold an earlier fog or pack, but
    // add_extra copies only the one that kind selects.
    SavedExtra now;
    for (const ExtraChange& c : later.extra_changes) {
        now.kind = c.kind;
        if (c.kind == SavedExtra::kFog) now.fog = later.changed.fogs[c.at];
        if (c.kind == SavedExtra::kPack) now.pack = later.changed.packs[c.at];
        add_extra(c.row, now);
    }
    extra_rows = later.extra_rows;
}

// snapshot must not be out.changed, which is emptied before the copy. Two fogs and one pack give
// fog rows 0 and 1, then row 2 for the pack with at 0, and extra_rows 3.
void whole_delta(const SaveSnapshot& snapshot, SaveDelta& out) {
    out.clear();
    out.changed = snapshot;
    out.reordered = true;
    for (std::uint32_t n = 0; n < snapshot.stacks.size(); ++n) {
        out.rows.push_back(n);
        out.order.push_back(n);
    }
    std::uint32_t row = 0;
    for (std::uint32_t n = 0; n < snapshot.fogs.size(); ++n)
        out.extra_changes.push_back({row++, SavedExtra::kFog, n});
    for (std::uint32_t n = 0; n < snapshot.packs.size(); ++n)
        out.extra_changes.push_back({row++, SavedExtra::kPack, n});
    out.extra_rows = row;
}

void SaveMirror::apply(const SaveDelta& delta) {
    const SaveSnapshot& d = delta.changed;
    current_time_ = d.current_time;
    day_num_ = d.day_num;
    for (size_t n = 0; n < d.stacks.size(); ++n) {
        const std::uint32_t at = delta.rows[n];
        // Rows grow here and are not removed; one that the order no longer lists stays stored, and
        // flatten passes it by.
        if (at >= rows_.size()) rows_.resize(at + 1);
        Row& row = rows_[at];
        const SnapshotStack& s = d.stacks[n];
        row.stack = s;
        // The row owns its cards, so their range starts at 0 until flatten places them in a shared
        // list.
        row.stack.first = 0;
        row.cards.clear();
        row.ids.clear();
        append_cards(d, s, row.cards, row.ids);
    }
    if (delta.reordered) order_ = delta.order;
    for (const SaveDelta::ExtraChange& c : delta.extra_changes) {
        if (c.row >= extras_.size()) extras_.resize(c.row + 1);
        SavedExtra& e = extras_[c.row];
        e.kind = c.kind;
        if (c.kind == SavedExtra::kFog) e.fog = d.fogs[c.at];
        if (c.kind == SavedExtra::kPack) e.pack = d.packs[c.at];
    }
    // The cut comes last because merged deltas can name rows past the final count: a change to row
    // 4 followed by a count of 3 grows the list to 5, then trims it to 3.
    extras_.resize(delta.extra_rows);
}

// Expects every row number in order_ to be below rows_.size(); it is not checked here.
void SaveMirror::flatten(SaveSnapshot& out) const {
    out.clear();
    out.current_time = current_time_;
    out.day_num = day_num_;
    for (const std::uint32_t at : order_) {
        const Row& row = rows_[at];
        SnapshotStack& s = out.stacks.emplace_back(row.stack);
        s.first = static_cast<std::uint32_t>(out.cards.size());
        // Taken before the row's ids are appended: with base 28, cards at 0 and 14 within the row
        // land at 28 and 42.
        const auto base = static_cast<std::uint32_t>(out.ids.size());
        for (SnapshotCard c : row.cards) {
            c.id_at += base;
            out.cards.push_back(c);
        }
        out.ids.append(row.ids);
    }
    for (const SavedExtra& e : extras_) {
        if (e.kind == SavedExtra::kFog) out.fogs.push_back(e.fog);
        if (e.kind == SavedExtra::kPack) out.packs.push_back(e.pack);
    }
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
            // The list has either three entries or none, as loading reads all three once it is not
            // empty.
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
                // Three numbers of at most 11 characters, each with its comma, need 36, so 48 is
                // enough. Values 2, 5 and 0 add ",2,5,0" after the id.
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
