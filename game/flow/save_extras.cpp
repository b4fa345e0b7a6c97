/*
 * Turns the board's fogs and packs into save markup and back. append_save_text calls the writer
 * after the cards, while the scenes element is still open, and read_document hands the reader each
 * element under it that is not a card, the time or the day. Both public readers forward to one
 * template, so a save gets the same checks whether the plain scan or pugixml read it. Entries go
 * straight into the caller's SaveFile, so after Broken it may hold a partial list and must be
 * dropped, as read_document does. Element names and nesting here must match between writer and
 * reader, or older saves stop loading.
 */
#include "game/flow/save_extras.h"

#include <charconv>
#include <cmath>

#include "engine/number_text.h"
#include "game/core/table.h"
#include "game/flow/save_file.h"

namespace fog {

namespace {

// A board never holds more than a few of either; the caps only bound a hostile file.
constexpr size_t kMaxSavedFogs = 1000;
constexpr size_t kMaxSavedPacks = 1000;
// Limits only packs saved as a flag and a count; packs saved as ids are bounded by
// kMaxSavedStackEntries.
constexpr int kMaxPackCards = 1000;

// Uses the same call and precision as SaveWriter::number, so numbers here look like those of the
// cards; a failed conversion gives "0".
std::string float_text(float v) {
    char buf[32];
    auto [end, ec] = eng::general_chars(buf, buf + sizeof buf, v, 7);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// One element with text at `depth` levels of two spaces, the way the rest of the save is written.
void add_text(std::string& out, int depth, const char* name, const std::string& value) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += '<';
    out += name;
    out += '>';
    // Without the escapes a value could open markup of its own: "a<b" is written as "a&lt;b" and
    // reads back unchanged.
    for (char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    out += "</";
    out += name;
    out += ">\n";
}

// The tag comes with its brackets and is written unescaped, so one helper serves for opening and
// closing; the caller must pair them.
void add_tag(std::string& out, int depth, const char* tag) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += tag;
    out += '\n';
}

void add_position(std::string& out, int depth, eng::Vec3 p) {
    add_text(out, depth, "x", float_text(p.x));
    add_text(out, depth, "y", float_text(p.y));
    add_text(out, depth, "z", float_text(p.z));
}

// Takes the whole text or nothing: " 12 " gives 12, while "12x" fails because from_chars stops
// before the end. On failure `out` may already be changed, so callers must not use it.
template <class Node>
bool read_int(Node n, int lo, int hi, int& out) {
    std::string_view s(n.text().get());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size() && out >= lo && out <= hi;
}

template <class Node>
bool read_float(Node n, float& out) {
    bool ok = false;
    // Accepts a comma as the decimal mark, so "1,5" reads as 1.5, and refuses magnitudes of 1e7
    // and above.
    out = format_free_float(n.text().get(), &ok);
    return ok;
}

template <class Node>
bool read_position(Node n, eng::Vec3& p) {
    return read_float(n.child("x"), p.x) && read_float(n.child("y"), p.y) && read_float(n.child("z"), p.z);
}

bool valid_id(const std::string& id, const Table* names) {
    if (id.size() != 14) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    // Without a table of names only the form is checked: fourteen digits.
    return !names || names->contains(id);
}

}  // namespace

void append_save_extras(const SaveFile& save, std::string& out) {
    if (!save.fogs.empty()) {
        add_tag(out, 2, "<fogs>");
        for (const SavedFog& f : save.fogs) {
            add_tag(out, 3, "<fog>");
            add_text(out, 4, "day_num", std::to_string(f.day_num));
            add_text(out, 4, "current_time", float_text(f.current_time));
            add_position(out, 4, f.position);
            add_tag(out, 3, "</fog>");
        }
        add_tag(out, 2, "</fogs>");
    }
    if (!save.packs.empty()) {
        add_tag(out, 2, "<packs>");
        for (const SavedPack& p : save.packs) {
            add_tag(out, 3, "<pack>");
            // The reader tells the two forms apart by the presence of id_list alone. A new pack
            // needs at least one id, and any other a flag of 1 to 16 bytes and a card_num of at
            // least 1, or the load is refused.
            if (p.is_new) {
                add_tag(out, 4, "<id_list>");
                for (const std::string& id : p.id_list) add_text(out, 5, "id", id);
                add_tag(out, 4, "</id_list>");
            } else {
                add_text(out, 4, "flag", p.flag);
                add_text(out, 4, "card_num", std::to_string(p.card_num));
            }
            add_position(out, 4, p.position);
            add_tag(out, 3, "</pack>");
        }
        add_tag(out, 2, "</packs>");
    }
}

namespace {

template <class Node>
ExtraRead read_extra(Node e, const Table* names, SaveFile& save, std::string* why) {
    auto broken = [why](const char* reason) {
        if (why) *why = reason;
        return ExtraRead::Broken;
    };
    const std::string name = e.name();
    if (name == "fogs") {
        for (Node f : e.children("fog")) {
            // Counts what the save already holds, so a second fogs element shares the same cap;
            // the 1000th fog is accepted and the next one refused.
            if (save.fogs.size() >= kMaxSavedFogs) return broken("more fogs than a board can hold");
            SavedFog fog;
            if (!read_int(f.child("day_num"), 0, 1000000, fog.day_num))
                return broken("a fog without its day number");
            if (!read_float(f.child("current_time"), fog.current_time) || fog.current_time < 0)
                return broken("a fog without the time it has left");
            if (!read_position(f, fog.position)) return broken("a fog position is not three numbers");
            save.fogs.push_back(fog);
        }
        return ExtraRead::Read;
    }
    if (name == "packs") {
        for (Node p : e.children("pack")) {
            if (save.packs.size() >= kMaxSavedPacks) return broken("more packs than a board can hold");
            SavedPack pack;
            if (Node ids = p.child("id_list")) {
                pack.is_new = true;
                for (Node id : ids.children("id")) {
                    if (pack.id_list.size() >= kMaxSavedStackEntries)
                        return broken("a pack longer than a board can hold");
                    std::string text = id.text().get();
                    if (!valid_id(text, names)) return broken("a pack holds an unknown card id");
                    pack.id_list.push_back(std::move(text));
                }
                if (pack.id_list.empty()) return broken("an empty pack");
            } else {
                pack.flag = p.child("flag").text().get();
                if (pack.flag.empty() || pack.flag.size() > 16) return broken("a pack without its shop flag");
                if (!read_int(p.child("card_num"), 1, kMaxPackCards, pack.card_num))
                    return broken("a pack without the cards it has left");
            }
            if (!read_position(p, pack.position)) return broken("a pack position is not three numbers");
            // Added only after its contents and position have passed, so the list never holds a
            // half-read pack.
            save.packs.push_back(std::move(pack));
        }
        return ExtraRead::Read;
    }
    // Neither `save` nor `why` has been touched here, so the caller can note the name as skipped
    // and read on.
    return ExtraRead::NotExtra;
}

}  // namespace

ExtraRead read_save_extra(pugi::xml_node e, const Table* names, SaveFile& save, std::string* why) {
    return read_extra(e, names, save, why);
}

ExtraRead read_save_extra(SaveNode e, const Table* names, SaveFile& save, std::string* why) {
    return read_extra(e, names, save, why);
}

}  // namespace fog
