#pragma once
#include <optional>
#include <string>

namespace ZindoNameSpace {

// The latest attribution. Stored as JSON with the key "createive", spelled so in every stored copy.
struct ZindoAdjustInfo {
    std::string adid;
    std::string network;
    std::string campaign;
    std::string adgroup;
    std::string createive;

    std::string ToJson() const;
    // Missing or non-text keys read as empty; none when the text is not a JSON object.
    static std::optional<ZindoAdjustInfo> FromJson(const std::string& json);
};

}  // namespace ZindoNameSpace
