#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "game/core/board_limits.h"

namespace fog {

class Table;

// One saved root card: its place, the stack as "id,trans,health,food" entries from the root up, the four
// numbers of the root and its timer bar (current, full, card_num) when it was shown.
struct SavedCard {
    eng::Vec3 position{};
    std::vector<std::string> id_list;
    std::vector<std::string> bar_list;
    int health = 0, trans_count = 0, price = 0, food_count = 0;
};

// A fog still counting down: the day number that picks its group and the seconds it has left.
struct SavedFog {
    eng::Vec3 position{};
    int day_num = 0;
    float current_time = 0;
};

// A pack not yet emptied: a bought one by its shop flag and the cards it still releases, the starter
// pack by the ids it still holds.
struct SavedPack {
    eng::Vec3 position{};
    bool is_new = false;
    std::string flag;
    int card_num = 0;
    std::vector<std::string> id_list;
};

struct SaveFile {
    float current_time = 0;
    int day_num = 0;
    std::vector<SavedCard> cards;
    // Absent from files written before fogs and packs were kept: such a file loads with none.
    std::vector<SavedFog> fogs;
    std::vector<SavedPack> packs;
    // Elements inside "scenes" this version does not know (a later version's fields), skipped on reading.
    std::vector<std::string> skipped;
};

// Limits that keep a hostile file from costing more than a real board ever could.
inline constexpr size_t kMaxSaveBytes = 16 * 1024 * 1024;
inline constexpr int kMaxSaveDepth = 16;

// The document text of a save. Numbers use "." whatever the locale; floats keep 7 significant digits.
std::string write_save_text(const SaveFile& save);
// The same text appended to out, so that a writer that keeps its buffer allocates nothing once warm.
void append_save_text(const SaveFile& save, std::string& out);

// Reads a save's text. Numbers may use "." or ","; every id must be 14 digits with a name in `names`
// (when given). Any problem gives none and a reason, so a broken file never half-builds a board. Stacks
// taller than kMaxStackHeight (older files) come back split into stacks of that height.
// read_save_file opens regular files only and never blocks on a FIFO or a device.
// A save in the writer's own form is read by a plain scan, anything else by the XML library; `path` says
// which did (the verdict and the board are the same either way).
enum class SaveReadPath { Scan, Markup };
std::optional<SaveFile> parse_save_text(const std::string& text, const Table* names, std::string* why,
                                        SaveReadPath* path = nullptr);
// Always through the XML library: what the scan must agree with.
std::optional<SaveFile> parse_save_markup(const std::string& text, const Table* names, std::string* why);
std::optional<SaveFile> read_save_file(const std::string& path, const Table* names, std::string* why);

// Writes the text to a temporary file beside path, flushes it to disk, keeps the previous file as
// path + ".bak" and renames the new one over path, then flushes the folder. False (and nothing replaced)
// when any step fails.
bool replace_file_durably(const std::string& path, const std::string& text, std::string* why);

float format_free_float(std::string_view text, bool* ok);

}  // namespace fog
