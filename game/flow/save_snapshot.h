#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "game/flow/save_file.h"

namespace fog {

// One card of a saved stack: its id as a range of SaveSnapshot::ids, and its three numbers unless the
// stack lists the id without a card for it (then only the id is written).
struct SnapshotCard {
    std::uint32_t id_at = 0;
    std::uint32_t id_size = 0;
    bool has_numbers = false;
    int trans_count = 0, health = 0, food_count = 0;
};

// One saved root card: its place, its cards as a range of SaveSnapshot::cards (root first), the timer bar
// when it is shown and the four numbers of the root.
struct SnapshotStack {
    eng::Vec3 position{};
    std::uint32_t first = 0, count = 0;
    bool has_bar = false;
    float bar_current = 0, bar_max = 0;
    int bar_card_num = 0;
    int health = 0, trans_count = 0, price = 0, food_count = 0;
    bool operator==(const SnapshotStack&) const = default;
};

// The board as a save copies it on the main thread: fixed-size records and the ids end to end in one
// buffer, no text formatted and nothing allocated once the buffers have grown. The save worker turns it
// into a SaveFile and the file's text.
struct SaveSnapshot {
    float current_time = 0;
    int day_num = 0;
    std::vector<SnapshotStack> stacks;
    std::vector<SnapshotCard> cards;
    std::string ids;
    std::vector<SavedFog> fogs;
    std::vector<SavedPack> packs;

    // Empties it and keeps the room.
    void clear();
    // A new stack, then its cards from the root up.
    SnapshotStack& add_stack(eng::Vec3 position) {
        SnapshotStack& s = stacks.emplace_back();
        s.position = position;
        s.first = static_cast<std::uint32_t>(cards.size());
        return s;
    }
    void add_card(std::string_view id) {
        SnapshotCard& c = cards.emplace_back();
        c.id_at = static_cast<std::uint32_t>(ids.size());
        c.id_size = static_cast<std::uint32_t>(id.size());
        ids.append(id);
        ++stacks.back().count;
    }
    void add_card(std::string_view id, int trans_count, int health, int food_count) {
        add_card(id);
        SnapshotCard& c = cards.back();
        c.has_numbers = true;
        c.trans_count = trans_count;
        c.health = health;
        c.food_count = food_count;
    }
    std::string_view id_of(const SnapshotCard& c) const {
        return std::string_view(ids).substr(c.id_at, c.id_size);
    }
};

// Where two snapshots differ ("" when they are the same): the board's time, the stacks with their bars and
// numbers, the cards and ids, then the fogs and packs.
std::string first_stack_difference(const SaveSnapshot& a, const SaveSnapshot& b);

// What one root among the fogs' and packs' saves: a fog, a pack, or nothing now (a fog released, a pack
// emptied).
struct SavedExtra {
    enum Kind : std::uint8_t { kNone, kFog, kPack };
    Kind kind = kNone;
    SavedFog fog;
    SavedPack pack;
};

// What a save hands the worker: the stacks read again since the last save, each with the row it is kept in,
// the rows in the file's order when that changed, and the day. Fogs and packs are rows too, one for each
// root that may hold one, in the roots' order: the rows whose fog or pack changed, in the order they did,
// and how many rows there are (when that changes, every row comes again).
struct SaveDelta {
    SaveSnapshot changed;
    std::vector<std::uint32_t> rows;  // the row of each stack of `changed`
    bool reordered = false;
    std::vector<std::uint32_t> order;  // when reordered: the rows the file writes, in its order
    struct ExtraChange {
        std::uint32_t row = 0;
        SavedExtra::Kind kind = SavedExtra::kNone;
        std::uint32_t at = 0;  // its fog in changed.fogs or its pack in changed.packs
    };
    std::vector<ExtraChange> extra_changes;
    std::uint32_t extra_rows = 0;

    void clear();
    // Takes in a later delta, as if the two were applied one after the other.
    void append(const SaveDelta& later);
    // A changed fog or pack row: what it saves now.
    void add_extra(std::uint32_t row, const SavedExtra& now);
};

// A delta that stands for the whole snapshot: its stacks in rows 0, 1, ... in that order, then its fogs and
// packs as rows.
void whole_delta(const SaveSnapshot& snapshot, SaveDelta& out);

// The board's stacks as the saves so far left them, row by row, and the order the file writes them in.
class SaveMirror {
  public:
    void apply(const SaveDelta& delta);
    // The snapshot the rows stand for, into a kept buffer.
    void flatten(SaveSnapshot& out) const;

  private:
    struct Row {
        SnapshotStack stack;
        std::vector<SnapshotCard> cards;  // ids relative to the row's own
        std::string ids;
    };
    std::vector<Row> rows_;
    std::vector<std::uint32_t> order_;
    float current_time_ = 0;
    int day_num_ = 0;
    std::vector<SavedExtra> extras_;
};

// The SaveFile the snapshot stands for, written into `out` so that its strings keep their room.
void save_file_of(const SaveSnapshot& snapshot, SaveFile& out);

}  // namespace fog
