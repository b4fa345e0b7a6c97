#pragma once
#include <memory>
#include <string>

#include "sdk/core/ascii_json.h"

namespace ZindoNameSpace {

// The common fields of every analytics record, collected once per start-up chain.
class ZindoLogInfo {
  public:
    std::string gameName;
    std::string pn;
    std::string appVersion;
    std::string deviceid;
    std::string platform = "android";
    std::string idfa;
    std::string uid;
    std::string sessionId;
    std::string idfv;
    std::string android_id;
    std::string attrid;

    ZindoLogInfo() = default;
    // Package id, version and device id from the platform's assets; the phone ids from PhoneIds.
    explicit ZindoLogInfo(const std::string& gameName);

    // The fields every record built now carries; null until the start-up chain creates them.
    static std::shared_ptr<ZindoLogInfo> Current;

    // Non-empty fields only, in upload order.
    ascii_json::Object toDict() const;
};

}  // namespace ZindoNameSpace
