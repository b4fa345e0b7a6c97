/*
 * Walks UTF-8 text by code point. decode does the checking; next turns its failure into U+FFFD and
 * a one-byte step, while valid stops at the first failure. Callers of next must keep i below the
 * text's size, since the first byte is read unchecked.
 */
#include "sdk/core/utf8.h"

namespace ZindoNameSpace::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Returns the code point and its byte length, or length 0 when the sequence is malformed.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        // The smallest value that needs two bytes; a lower result is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else
        return {kReplacement, 0};
    if (i + len > s.size()) return {kReplacement, 0};
    for (std::size_t k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if (!continuation(b)) return {kReplacement, 0};
        // Each continuation byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, 0};
    return {cp, len};
}

}  // namespace

char32_t next(std::string_view text, std::size_t& i) {
    auto [cp, len] = decode(text, i);
    i += len ? len : 1;
    return cp;
}

bool valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto [cp, len] = decode(text, i);
        if (!len) return false;
        i += len;
    }
    return true;
}

std::size_t code_units16(std::string_view text) {
    std::size_t n = 0;
    // Code points above U+FFFF take a surrogate pair in UTF-16 and count as two; each malformed
    // byte counts as one.
    for (std::size_t i = 0; i < text.size();) n += next(text, i) > 0xFFFF ? 2 : 1;
    return n;
}

}  // namespace ZindoNameSpace::utf8
