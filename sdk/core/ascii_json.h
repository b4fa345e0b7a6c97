#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The compact, pure-ASCII JSON the log service and the stored attribution receive: named escapes for
// the quote, backslash, \b \f \n \r \t, and \u plus four lower-case hex digits (UTF-16 code units) for
// every other character below 32 or above 126.
namespace ZindoNameSpace::ascii_json {

using Object = std::vector<std::pair<std::string, std::string>>;

void append_string(std::string& out, std::string_view utf8);
std::string quote(std::string_view utf8);
// A flat object of text values, members in the given order.
std::string object(const Object& members);
void append_object(std::string& out, const Object& members);

}  // namespace ZindoNameSpace::ascii_json
