#include "game/flow/save_tree.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace fog {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>";
// The only attributes the writer writes, on every card element; the reader never looks at them.
constexpr std::string_view kCardAttributes = " name=\"Card\" asset=\"Card.template\"";

// What each byte can be in the writer's form, looked up once per byte.
enum Class : unsigned char { kBad, kSpace, kText, kOpen, kName };

struct Classes {
    Class of[256];
    bool name_start[256];
    constexpr Classes() : of(), name_start() {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            name_start[c] = letter;
            if (letter || (c >= '0' && c <= '9') || c == '-' || c == '.')
                of[c] = kName;  // also plain text
            else if (c == ' ' || c == '\n' || c == '\t')
                of[c] = kSpace;
            else if (c == '<')
                of[c] = kOpen;
            else if (c > ' ' && c <= '~' && c != '&' && c != '>')
                of[c] = kText;  // printable ASCII without markup or entities: kept byte for byte
            else
                of[c] = kBad;
        }
    }
};
constexpr Classes kClasses;

Class class_of(char c) {
    return kClasses.of[static_cast<unsigned char>(c)];
}

std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A closing tag repeats its element's name: compared eight bytes at a time, in place of a library call for
// each of a board's tens of thousands of short names.
bool same_bytes(const char* a, const char* b, std::size_t n) {
    for (; n >= 8; n -= 8, a += 8, b += 8)
        if (word_at(a) != word_at(b)) return false;
    for (; n > 0; --n, ++a, ++b)
        if (*a != *b) return false;
    return true;
}

}  // namespace

bool SaveTree::read(char* text, std::size_t size, int max_depth) {
    if (size >= kNone || text[size] != '\0') return false;
    if (!scan(text, size, max_depth)) {
        // Names and texts are cut as they are found: a text that turns out not to be in the form gets its
        // bytes back for the XML library.
        for (size_t i = 1; i < items_.size(); ++i) {
            const Item& item = items_[i];
            text[item.name + item.name_size] = item.attributes ? ' ' : '>';
            if (item.text != kNone) text[item.text + item.text_size] = '<';
        }
        items_.clear();
        return false;
    }
    base_ = text;
    return true;
}

bool SaveTree::scan(char* text, std::size_t size, int max_depth) {
    items_.clear();
    open_.clear();
    items_.emplace_back();  // the document
    open_.push_back(0);
    const char* const end = text + size;
    const char* p = text;
    if (std::string_view(p, size).substr(0, kDeclaration.size()) == kDeclaration) p += kDeclaration.size();
    bool top_done = false;
    while (true) {
        // Text up to the next tag: dropped when it is only whitespace, else the open element's text.
        const char* run = p;
        bool blank = true;
        // The writer indents by two spaces a level: deep lines start with runs of eight at once.
        if (*p == '\n') ++p;
        while (end - p >= 8 && word_at(p) == 0x2020202020202020ull) p += 8;
        // The NUL after the text is no space, name or text byte: it ends these loops without a bound check.
        while (class_of(*p) == kSpace) ++p;
        if (p < end && class_of(*p) != kOpen) {
            blank = false;
            for (Class k; (k = class_of(*p)) != kOpen; ++p)
                if (k == kBad) return false;  // also the NUL: text running to the end is refused
        }
        if (!blank) {
            Item& owner = items_[open_.back()];
            // Text beside child elements, at the top or in two pieces is for the XML library to judge.
            if (open_.size() == 1 || owner.first != kNone || owner.text != kNone || p == end) return false;
            owner.text = static_cast<std::uint32_t>(run - text);
            owner.text_size = static_cast<std::uint32_t>(p - run);
            text[p - text] = '\0';  // the '<' after it, already seen
        }
        if (p == end) break;
        ++p;  // '<'
        if (p < end && *p == '/') {
            if (open_.size() == 1) return false;
            Item& closing = items_[open_.back()];
            ++p;
            if (static_cast<std::size_t>(end - p) < closing.name_size + 1 ||
                !same_bytes(p, text + closing.name, closing.name_size) || p[closing.name_size] != '>')
                return false;
            p += closing.name_size + 1;
            open_.pop_back();
            if (open_.size() == 1) top_done = true;
            continue;
        }
        if (p == end || !kClasses.name_start[static_cast<unsigned char>(*p)] || top_done) return false;
        Item& parent = items_[open_.back()];
        if (parent.text != kNone) return false;
        const char* name = p;
        while (class_of(*p) == kName) ++p;
        Item item;
        item.name = static_cast<std::uint32_t>(name - text);
        item.name_size = static_cast<std::uint32_t>(p - name);
        if (p < end && *p == ' ' && static_cast<std::size_t>(end - p) >= kCardAttributes.size() &&
            same_bytes(p, kCardAttributes.data(), kCardAttributes.size())) {
            p += kCardAttributes.size();
            item.attributes = true;
        }
        if (p == end || *p != '>' || open_.size() > static_cast<std::size_t>(max_depth)) return false;
        ++p;
        text[item.name + item.name_size] = '\0';
        const auto at = static_cast<std::uint32_t>(items_.size());
        // `parent` may move with the push: link through its index.
        const std::uint32_t up = open_.back();
        items_.push_back(item);
        Item& u = items_[up];
        if (u.last == kNone)
            u.first = at;
        else
            items_[u.last].next = at;
        u.last = at;
        open_.push_back(at);
    }
    return open_.size() == 1 && top_done;
}

}  // namespace fog
