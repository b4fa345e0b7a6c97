#pragma once
#include <pugixml.hpp>
#include <string>

#include "game/flow/save_tree.h"

namespace fog {

class Table;
struct SaveFile;

// The save's <fogs> and <packs> elements, kept apart from the card elements they sit beside: appended to
// the text of the <scenes> element, nothing when there are none.
void append_save_extras(const SaveFile& save, std::string& out);

enum class ExtraRead { NotExtra, Read, Broken };

// Reads `e` into `save` when it is one of those elements. A malformed one is Broken with `why` set, and
// the whole file is refused, as for a broken card.
ExtraRead read_save_extra(pugi::xml_node e, const Table* names, SaveFile& save, std::string* why);
// The same for a save read in the writer's own form (save_tree.h), with the same answers.
ExtraRead read_save_extra(SaveNode e, const Table* names, SaveFile& save, std::string* why);

}  // namespace fog
