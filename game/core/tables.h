#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/core/table.h"

namespace eng {
class Assets;
}

namespace fog {

// Loads the text asset `name` (content/<name>.json) into a table, members in document order. A missing asset
// logs " -- cannot find locale <name>" and gives none; text that is not one JSON object gives none.
// With `problems` set the load is strict: a member whose value is not a string and a member name given twice
// each add one line "<name>.json: <key>: <problem>" (the table still holds the first string value of each
// name, so the caller decides whether to reject it). A missing asset and text that is not an object add a
// line too.
std::optional<Table> load_table(const eng::Assets& assets, const std::string& name,
                                std::vector<std::string>* problems);

// The same on text already in memory; `file` names the source in problem lines ("Rule.json").
std::optional<Table> parse_table(const std::string& text, const std::string& file,
                                 std::vector<std::string>* problems);

}  // namespace fog
