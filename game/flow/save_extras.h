#pragma once
#include <pugixml.hpp>
#include <string>

namespace fog {

class Table;
struct SaveFile;

// The save's <fogs> and <packs> elements, kept apart from the card elements they sit beside.
void write_save_extras(pugi::xml_node scenes, const SaveFile& save);

enum class ExtraRead { NotExtra, Read, Broken };

// Reads `e` into `save` when it is one of those elements. A malformed one is Broken with `why` set, and
// the whole file is refused, as for a broken card.
ExtraRead read_save_extra(pugi::xml_node e, const Table* names, SaveFile& save, std::string* why);

}  // namespace fog
