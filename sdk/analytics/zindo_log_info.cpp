/*
 * Gathers the identity fields that go with analytics records and flattens them to key/value pairs.
 * The constructor fills what it can from the platform assets and PhoneIds; fields nobody has
 * filled stay empty, and toDict leaves those out.
 */
#include "sdk/analytics/zindo_log_info.h"

#include <random>

#include "engine/assets.h"
#include "sdk/analytics/phone_ids.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

std::shared_ptr<ZindoLogInfo> ZindoLogInfo::Current;

ZindoLogInfo::ZindoLogInfo(const std::string& name) : gameName(name) {
    if (const eng::Assets* assets = ZindoCommon::Platform().assets) {
        pn = assets->package_id();
        appVersion = assets->version_text();
        deviceid = assets->device_id();
    }
    idfa = PhoneIds::Current().AdvertisingId();
    android_id = PhoneIds::Current().AndroidId();
    std::random_device rd;
    int suffix = std::uniform_int_distribution<int>(0, 99)(rd);
    // With device id abc at second 1700000000 and suffix 7 this gives abc_1700000000_7; without
    // assets deviceid is still empty and the id starts with the underscore. The random suffix
    // helps tell apart sessions begun in the same second.
    sessionId = deviceid + "_" + std::to_string(ZindoCommon::NowTimestamp()) + "_" + std::to_string(suffix);
}

ascii_json::Object ZindoLogInfo::toDict() const {
    ascii_json::Object dict;
    auto add = [&](const char* key, const std::string& value) {
        if (!value.empty()) dict.emplace_back(key, value);
    };
    add("gameName", gameName);
    add("deviceId", deviceid);
    add("package", pn);
    add("appVersion", appVersion);
    add("platform", platform);
    add("idfa", idfa);
    add("uid", uid);
    add("idfv", idfv);
    add("androidId", android_id);
    add("attrid", attrid);
    add("sessionId", sessionId);
    return dict;
}

}  // namespace ZindoNameSpace
