#include "app/dump_extras.h"

namespace app {

void add_dump_extras(eng::Scene&, nlohmann::ordered_json& dump) {
    dump["packs"] = nlohmann::ordered_json::array();
    dump["shops"] = nlohmann::ordered_json::array();
}

}  // namespace app
