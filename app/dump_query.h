#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace app {

// A path into the state dump, segments split by '.': a member name, an array index, "#" for the size of an
// array or object, and name[key=value] for the elements of the array `name` whose `key` reads as value
// (a text as it stands, anything else as JSON). "cards[id=43010000000003].#" counts the cards with that id.
// Returns the value there, or nothing with *error saying which segment does not lead anywhere.
std::optional<nlohmann::ordered_json> query_dump(const nlohmann::ordered_json& dump, const std::string& path,
                                                 std::string* error);

// What a script's expect step checks: the value at path equals, differs from, or (numbers) is at least or at
// most `value`.
struct Expectation {
    enum class Op { Equals, Not, AtLeast, AtMost };
    std::string path;
    Op op = Op::Equals;
    nlohmann::ordered_json value;
};

// Empty when the dump meets the expectation; otherwise "<path>: expected <what>, got <actual>".
std::string check_expectation(const nlohmann::ordered_json& dump, const Expectation& e);

}  // namespace app
