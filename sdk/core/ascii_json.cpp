/*
 * Writes flat JSON objects of text as pure ASCII. append_object calls append_string for each key
 * and value; append_string copies printable runs whole and decodes the rest through utf8::next,
 * one code point at a time. Output is appended to the caller's string, so what it already holds
 * stays.
 */
#include "sdk/core/ascii_json.h"

#include "sdk/core/utf8.h"

namespace ZindoNameSpace::ascii_json {
namespace {

void append_unit(std::string& out, unsigned unit) {
    static const char* hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 0xF]);
}

bool plain(char c) {
    // UTF-8 lead and continuation bytes fail here whether char is signed (negative, below 32) or
    // unsigned (above 126).
    return c >= 32 && c <= 126 && c != '"' && c != '\\';
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        // Runs of printable ASCII, by far the common case, are copied whole.
        std::size_t run = i;
        while (run < text.size() && plain(text[run])) ++run;
        if (run != i) {
            out.append(text.data() + i, run - i);
            i = run;
            continue;
        }
        char32_t cp = utf8::next(text, i);
        switch (cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (cp >= 32 && cp <= 126) {
            out.push_back(static_cast<char>(cp));
        } else if (cp > 0xFFFF) {
            char32_t v = cp - 0x10000;
            append_unit(out, 0xD800 + static_cast<unsigned>(v >> 10));
            append_unit(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            append_unit(out, static_cast<unsigned>(cp));
        }
    }
    out.push_back('"');
}

std::string quote(std::string_view text) {
    std::string out;
    append_string(out, text);
    return out;
}

void append_object(std::string& out, const Object& members) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first) out.push_back(',');
        first = false;
        append_string(out, key);
        out.push_back(':');
        append_string(out, value);
    }
    out.push_back('}');
}

std::string object(const Object& members) {
    std::string out;
    append_object(out, members);
    return out;
}

}  // namespace ZindoNameSpace::ascii_json
