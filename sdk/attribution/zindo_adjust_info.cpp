/*
 * Converts an attribution to and from the flat JSON text kept in stored settings. Both directions
 * must use the same five keys, or a field would come back empty.
 */
#include "sdk/attribution/zindo_adjust_info.h"

#include <nlohmann/json.hpp>

#include "sdk/core/ascii_json.h"

namespace ZindoNameSpace {

std::string ZindoAdjustInfo::ToJson() const {
    return ascii_json::object({{"adid", adid},
                               {"network", network},
                               {"campaign", campaign},
                               {"adgroup", adgroup},
                               {"createive", createive}});
}

std::optional<ZindoAdjustInfo> ZindoAdjustInfo::FromJson(const std::string& json) {
    // Exceptions are off: broken text parses to a discarded value, which is not an object and so
    // gives nullopt.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        auto it = doc.find(key);
        // A number or null under a key is skipped here, since get<std::string> would throw on it.
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return ZindoAdjustInfo{text("adid"), text("network"), text("campaign"), text("adgroup"),
                           text("createive")};
}

}  // namespace ZindoNameSpace
