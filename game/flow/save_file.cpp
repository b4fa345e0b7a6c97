#include "game/flow/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>

#include "engine/number_text.h"
#include "game/core/table.h"
#include "game/flow/save_extras.h"
#include "game/flow/save_tree.h"

namespace fog {

namespace {

// The spaces of the "C" locale, the only one the game runs in: a call per character cost more than the
// number itself.
bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool parse_int(std::string_view s, int& out) {
    // Nearly every saved number is a few plain digits: read at once, the value from_chars gives them.
    if (!s.empty() && s.size() <= 9) {
        int v = 0;
        size_t i = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
        if (i == s.size()) {
            out = v;
            return true;
        }
    }
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool parse_float(std::string_view text, float& out) {
    bool ok = false;
    out = format_free_float(text, &ok);
    return ok;
}

bool digits_id(std::string_view id) {
    if (id.size() != 14) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

// The ids already found in the names during one read: a board repeats a few dozen ids thousands of times,
// and a look-up in the names hashes the whole id each time. Fourteen digits fit in a number.
class KnownIds {
  public:
    explicit KnownIds(const Table* names) : names_(names) {}
    bool valid(std::string_view id) {
        if (!digits_id(id)) return false;
        if (!names_) return true;
        std::uint64_t v = 0;
        for (char c : id) v = v * 10 + static_cast<std::uint64_t>(c - '0');
        const std::uint64_t key = v + 1;  // 0 marks an empty slot
        std::uint64_t& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (slot == key) return true;
        if (!names_->contains(std::string(id))) return false;
        slot = key;
        return true;
    }

  private:
    static constexpr int kBits = 8;
    const Table* names_;
    std::uint64_t slots_[1u << kBits] = {};
};

// The comma-separated fields of a stack entry as a line reader splits them: a comma at the very end opens
// no empty last field, and an empty entry has none. Keeps the first `max` and gives the count.
size_t entry_fields(std::string_view entry, std::string_view* out, size_t max) {
    size_t count = 0;
    while (!entry.empty()) {
        size_t comma = entry.find(',');
        if (count < max) out[count] = entry.substr(0, comma);
        ++count;
        if (comma == std::string_view::npos) break;
        entry.remove_prefix(comma + 1);
    }
    return count;
}

// Whether the markup declares anything: "<!" followed by the word. A save has no '!' at all, so looking
// for that alone is one fast pass, where a find of the whole word would stop at every '<'.
bool declares(const std::string& text, std::string_view word) {
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '!', static_cast<size_t>(end - p))))) {
        if (p > text.data() && p[-1] == '<' && static_cast<size_t>(end - p - 1) >= word.size() &&
            std::memcmp(p + 1, word.data(), word.size()) == 0)
            return true;
        ++p;
    }
    return false;
}

// Nesting depth of the markup, found without building a tree: pugixml frees deep trees recursively.
bool depth_within(const std::string& text, int max_depth) {
    int depth = 0;
    for (size_t i = 0; (i = text.find('<', i)) != std::string::npos; ++i) {
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        size_t close = text.find('>', i);
        if (close == std::string::npos) return true;  // the parser reports the cut
        if (next == '/') {
            --depth;
        } else if (next != '?' && next != '!' && text[close - 1] != '/') {
            if (++depth > max_depth) return false;
        }
        i = close;
    }
    return true;
}

// Older versions let a stack grow without a cap. Its cards above the height come back as stacks of their
// own beside it, each root taking its numbers from its own entry; the timer bar stays with the bottom stack.
bool split_tall_stack(SavedCard& card, std::vector<SavedCard>& out) {
    std::vector<std::string> rest(card.id_list.begin() + kMaxStackHeight, card.id_list.end());
    card.id_list.resize(kMaxStackHeight);
    for (size_t begin = 0, n = 1; begin < rest.size(); begin += kMaxStackHeight, ++n) {
        SavedCard part;
        part.position = card.position + eng::Vec3{1.2f * static_cast<float>(n), 0, 0};
        part.id_list.assign(rest.begin() + begin,
                            rest.begin() + std::min(rest.size(), begin + kMaxStackHeight));
        const std::string& root = part.id_list.front();
        size_t a = root.find(',');
        if (a == std::string::npos) return false;
        size_t b = root.find(',', a + 1), c = root.find(',', b + 1);
        if (!parse_int(root.substr(a + 1, b - a - 1).c_str(), part.trans_count) ||
            !parse_int(root.substr(b + 1, c - b - 1).c_str(), part.health) ||
            !parse_int(root.substr(c + 1).c_str(), part.food_count))
            return false;
        out.push_back(std::move(part));
    }
    return true;
}

}  // namespace

namespace {

// A plain decimal of at most 7 digits and 10 decimals ("-12.5", "0.001"): its digits and its power of ten
// are both exact floats, so one division gives the correctly rounded value, the one from_chars gives, without
// the general reader. Any other form is left to that reader.
bool short_decimal(const char* s, const char* end, float& out) {
    constexpr float kTens[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const bool negative = s < end && *s == '-';
    const char* p = s + (negative ? 1 : 0);
    std::uint32_t digits = 0;
    int decimals = 0;
    bool any = false, dot = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (digits >= (1u << 24) / 10) return false;
            digits = digits * 10 + static_cast<std::uint32_t>(*p - '0');
            decimals += dot ? 1 : 0;
            any = true;
        } else if (*p == '.' && !dot && any) {
            dot = true;
        } else {
            return false;
        }
    }
    if (!any || (dot && decimals == 0) || decimals > 10) return false;
    const float v = static_cast<float>(digits) / kTens[decimals];
    out = negative ? -v : v;
    return true;
}

}  // namespace

float format_free_float(std::string_view raw, bool* ok) {
    float v = 0;
    // The writer's own numbers have no spaces or commas to drop: read in place.
    if (short_decimal(raw.data(), raw.data() + raw.size(), v)) {
        *ok = std::fabs(v) < 1e7f;
        return *ok ? v : 0;
    }
    // Saved numbers are short: the copy without spaces fits on the stack unless the text is odd.
    char small[48];
    std::string big;
    char* s = small;
    size_t n = 0;
    if (raw.size() > sizeof small) {
        big.resize(raw.size());
        s = big.data();
    }
    for (char c : raw)
        if (!blank(c)) s[n++] = c == ',' ? '.' : c;
    if (short_decimal(s, s + n, v)) {
        *ok = std::fabs(v) < 1e7f;
        return *ok ? v : 0;
    }
    auto [ptr, ec] = eng::parse_float(s, s + n, v);
    *ok = n != 0 && ec == std::errc() && ptr == s + n && std::isfinite(v) && std::fabs(v) < 1e7f;
    return *ok ? v : 0;
}

namespace {

// The markup of the save, written straight into one growing buffer; indentation is two spaces a level.
class SaveWriter {
  public:
    explicit SaveWriter(std::string& out) : out_(out) {}

    void open(const char* name, int depth) {
        indent(depth);
        out_ += '<';
        out_ += name;
        out_ += ">\n";
    }
    void close(const char* name, int depth) {
        indent(depth);
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    void text(std::string_view name, std::string_view value, int depth) {
        indent(depth);
        out_ += '<';
        out_ += name;
        out_ += '>';
        escaped(value);
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }
    void number(const char* name, int v, int depth) {
        char buf[16];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        text(name, std::string_view(buf, static_cast<size_t>(end - buf)), depth);
    }
    void number(const char* name, float v, int depth) {
        char buf[32];
        auto [end, ec] = eng::general_chars(buf, buf + sizeof buf, v, 7);
        text(name, ec == std::errc() ? std::string_view(buf, static_cast<size_t>(end - buf)) : "0", depth);
    }

  private:
    void indent(int depth) { out_.append(static_cast<size_t>(depth) * 2, ' '); }
    // Character data as the XML library escapes it, so the bytes stay those of earlier saves.
    void escaped(std::string_view v) {
        for (char c : v) {
            switch (c) {
                case '&':
                    out_ += "&amp;";
                    break;
                case '<':
                    out_ += "&lt;";
                    break;
                case '>':
                    out_ += "&gt;";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') {
                        out_ += "&#";  // always two digits, as the library writes them
                        out_ += static_cast<char>('0' + c / 10);
                        out_ += static_cast<char>('0' + c % 10);
                        out_ += ';';
                    } else {
                        out_ += c;
                    }
            }
        }
    }
    std::string& out_;
};

}  // namespace

void append_save_text(const SaveFile& save, std::string& out) {
    SaveWriter w(out);
    out += "<?xml version=\"1.0\"?>\n";
    w.open("gameObjects", 0);
    w.open("scenes", 1);
    w.number("current_time", save.current_time, 2);
    w.number("day_num", save.day_num, 2);
    std::string name;
    for (const SavedCard& c : save.cards) {
        out += "    <gameObjects name=\"Card\" asset=\"Card.template\">\n";
        if (c.bar_list.size() == 3) {
            w.open("bar_list", 3);
            w.text("bar_current", c.bar_list[0], 4);
            w.text("bar_max", c.bar_list[1], 4);
            w.text("bar_card_num", c.bar_list[2], 4);
            w.close("bar_list", 3);
        }
        w.open("transform", 3);
        w.open("position", 4);
        w.number("x", c.position.x, 5);
        w.number("y", c.position.y, 5);
        w.number("z", c.position.z, 5);
        w.close("position", 4);
        w.close("transform", 3);
        w.open("id_list", 3);
        for (const std::string& entry : c.id_list) {
            name.assign("id");
            name.append(entry, 0, entry.find(','));
            w.text(name, entry, 4);
        }
        w.close("id_list", 3);
        w.number("health", c.health, 3);
        w.number("trans_count", c.trans_count, 3);
        w.number("price", c.price, 3);
        w.number("food_count", c.food_count, 3);
        w.close("gameObjects", 2);
    }
    append_save_extras(save, out);
    w.close("scenes", 1);
    w.close("gameObjects", 0);
}

std::string write_save_text(const SaveFile& save) {
    std::string out;
    append_save_text(save, out);
    return out;
}

namespace {

// A node's name and text: the scan's nodes know their lengths, the library's are measured.
std::string_view name_of(const SaveNode& n) {
    return n.name_view();
}
std::string_view text_of(const SaveNode& n) {
    return n.text_view();
}
std::string_view name_of(const pugi::xml_node& n) {
    return n.name();
}
std::string_view text_of(const pugi::xml_node& n) {
    return n.text().get();
}

// The checks of the file's contents, the same whichever way its markup was read.
template <class Node>
std::optional<SaveFile> read_document(Node doc, const Table* names, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<SaveFile> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    Node top = doc.child("gameObjects");
    if (!top) return fail("no gameObjects element");

    SaveFile save;
    KnownIds known(names);
    bool have_time = false, have_day = false;
    size_t board_cards = 0;
    for (Node c : top.children()) {
        if (c.type() != pugi::node_element) continue;
        size_t elements = 0;
        for ([[maybe_unused]] Node e : c.children())
            if (++elements >= kMaxBoardCards) break;
        save.cards.reserve(save.cards.size() + elements);
        for (Node e : c.children()) {
            if (e.type() != pugi::node_element) continue;
            const std::string_view name = name_of(e);
            if (name == "current_time") {
                if (!parse_float(text_of(e), save.current_time)) return fail("current_time is not a number");
                have_time = true;
            } else if (name == "day_num") {
                if (!parse_int(text_of(e), save.day_num) || save.day_num < 0 || save.day_num > 1000000)
                    return fail("day_num is not a day number");
                have_day = true;
            } else if (name != "gameObjects") {
                if (ExtraRead r = read_save_extra(e, names, save, why); r != ExtraRead::NotExtra) {
                    if (r == ExtraRead::Broken) return std::nullopt;
                } else if (save.skipped.size() < 100) {
                    // A field of a later version: this one plays on without it.
                    save.skipped.emplace_back(name.substr(0, 40));
                }
            } else {
                SavedCard card;
                for (Node d : e.children()) {
                    const std::string_view dn = name_of(d);
                    if (dn == "id_list" || dn == "bar_list") {
                        const bool ids = dn == "id_list";
                        auto& list = ids ? card.id_list : card.bar_list;
                        // Made once at its length: a board's lists are thousands of short ones.
                        size_t entries = 0;
                        for (Node entry : d.children())
                            if (entry.type() == pugi::node_element && ++entries > kMaxSavedStackEntries)
                                break;
                        list.reserve(entries);
                        for (Node entry : d.children()) {
                            if (entry.type() != pugi::node_element) continue;
                            if (list.size() >= kMaxSavedStackEntries)
                                return fail("a stack taller than " + std::to_string(kMaxSavedStackEntries) +
                                            " cards");
                            if (ids && ++board_cards > kMaxBoardCards)
                                return fail("more than " + std::to_string(kMaxBoardCards) + " cards");
                            list.emplace_back(text_of(entry));
                        }
                    } else if (dn == "health" || dn == "trans_count" || dn == "price" || dn == "food_count") {
                        int& field = dn == "health"        ? card.health
                                     : dn == "trans_count" ? card.trans_count
                                     : dn == "price"       ? card.price
                                                           : card.food_count;
                        if (!parse_int(text_of(d), field))
                            return fail(std::string(dn) + " is not a whole number");
                    } else if (dn == "transform") {
                        for (Node p : d.children("position")) {
                            if (!parse_float(text_of(p.child("x")), card.position.x) ||
                                !parse_float(text_of(p.child("y")), card.position.y) ||
                                !parse_float(text_of(p.child("z")), card.position.z))
                                return fail("a card position is not three numbers");
                        }
                    }
                }
                if (card.id_list.empty()) return fail("a card element without ids");
                for (const std::string& entry : card.id_list) {
                    std::string_view fields[4];
                    const size_t count = entry_fields(entry, fields, 4);
                    if (count == 0 || !known.valid(fields[0]))
                        return fail("an unknown card id in \"" + entry.substr(0, 40) + "\"");
                    if (count > 1) {
                        int n = 0;
                        if (count != 4) return fail("a stack entry without its three numbers");
                        for (size_t k = 1; k < 4; ++k)
                            if (!parse_int(fields[k], n))
                                return fail("a stack entry with a number that does not parse");
                    }
                }
                if (!card.bar_list.empty()) {
                    float f = 0;
                    int n = 0;
                    if (card.bar_list.size() != 3 || !parse_float(card.bar_list[0].c_str(), f) ||
                        !parse_float(card.bar_list[1].c_str(), f) || !parse_int(card.bar_list[2].c_str(), n))
                        return fail("a timer bar that is not current, full and count");
                }
                std::vector<SavedCard> above;
                if (card.id_list.size() > kMaxStackHeight && !split_tall_stack(card, above))
                    return fail("a stack taller than " + std::to_string(kMaxStackHeight) +
                                " cards without the numbers of every card");
                save.cards.push_back(std::move(card));
                for (SavedCard& part : above) save.cards.push_back(std::move(part));
            }
        }
    }
    if (!have_time || !have_day) return fail("no current_time or day_num");
    return save;
}

// The reader proper. `own` is the text's buffer (NUL-terminated), parsed in place. A save in the writer's
// own form is read by the plain scan unless `markup_only`; anything else goes to the XML library.
std::optional<SaveFile> parse_text(const std::string& text, char* own, const Table* names, std::string* why,
                                   bool markup_only, SaveReadPath* path) {
    auto fail = [why](std::string reason) -> std::optional<SaveFile> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (text.size() > kMaxSaveBytes) return fail("larger than " + std::to_string(kMaxSaveBytes) + " bytes");
    if (!markup_only) {
        // Kept between loads, so a board's reload does not build its node list again from nothing.
        thread_local SaveTree tree;
        struct Trim {
            SaveTree& tree;
            ~Trim() { tree.trim(); }
        } trim{tree};
        // A text the scan takes has no byte order mark, NUL, declaration or deeper nesting, so the checks
        // below would all pass it.
        if (tree.read(own, text.size(), kMaxSaveDepth)) {
            if (path) *path = SaveReadPath::Scan;
            return read_document(tree.document(), names, why);
        }
    }
    if (path) *path = SaveReadPath::Markup;
    if (text.size() >= 2 &&
        ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return fail("UTF-16 text, not UTF-8");
    if (size_t nul = text.find('\0'); nul != std::string::npos)
        return fail("a NUL byte at byte " + std::to_string(nul) + ", not text");
    if (declares(text, "DOCTYPE") || declares(text, "ENTITY")) return fail("declares a document type");
    if (!depth_within(text, kMaxSaveDepth))
        return fail("nested deeper than " + std::to_string(kMaxSaveDepth));

    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(own, text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return fail(std::string("not XML: ") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset));
    return read_document(pugi::xml_node(doc), names, why);
}

}  // namespace

std::optional<SaveFile> parse_save_text(const std::string& text, const Table* names, std::string* why,
                                        SaveReadPath* path) {
    std::string copy = text;
    return parse_text(copy, copy.data(), names, why, false, path);
}

std::optional<SaveFile> parse_save_markup(const std::string& text, const Table* names, std::string* why) {
    std::string copy = text;
    return parse_text(copy, copy.data(), names, why, true, nullptr);
}

std::optional<SaveFile> read_save_file(const std::string& path, const Table* names, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<SaveFile> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Non-blocking, so a FIFO or a device under the save's name is refused instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::string("cannot open: ") + std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::string("cannot stat: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail("a directory, not a file");
    if (S_ISFIFO(st.st_mode)) return fail("a FIFO, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return fail("a device, not a file");
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > kMaxSaveBytes)
        return fail("larger than " + std::to_string(kMaxSaveBytes) + " bytes");
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
        if (n == 0) break;  // cut short while we read; the parser says where
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return parse_text(text, text.data(), names, why, false, nullptr);
}

bool replace_file_durably(const std::string& path, const std::string& text, std::string* why) {
    auto fail = [why](const std::string& step) {
        if (why) *why = step + ": " + std::strerror(errno);
        return false;
    };
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("open " + tmp);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("write " + tmp);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("fsync " + tmp);
    }
    ::close(fd);
    // The previous save stays as the backup: a hard link, so there is never a moment without "my.xml".
    const std::string bak = path + ".bak";
    if (::access(path.c_str(), F_OK) == 0) {
        const std::string bak_tmp = bak + ".tmp";
        ::unlink(bak_tmp.c_str());
        if (::link(path.c_str(), bak_tmp.c_str()) == 0) ::rename(bak_tmp.c_str(), bak.c_str());
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename " + tmp);
    std::string dir = path.substr(0, path.find_last_of('/'));
    if (dir.empty() || dir == path) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace fog
