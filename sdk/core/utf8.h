#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 walking shared by the AES key padding and the ASCII-only JSON writer.
namespace ZindoNameSpace::utf8 {

// Decodes the code point at text[i] and advances i. Malformed or overlong sequences yield U+FFFD and
// advance by one byte, so every input terminates.
char32_t next(std::string_view text, std::size_t& i);
bool valid(std::string_view text);
// Length in UTF-16 code units, the unit the key padding counts in.
std::size_t code_units16(std::string_view text);

}  // namespace ZindoNameSpace::utf8
