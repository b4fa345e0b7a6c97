/*
 * Turns the enciphered configuration text into a ZindoSDKConfig, and a configuration JSON into
 * such text. parse deciphers with the shared configKey, which must be set beforehand, and passes
 * the result to ReadInput; Encipher runs the same ReadInput first, so both directions accept the
 * same JSON. Bad input ends in a ZindoConfigError.
 */
#include "sdk/core/zindo_sdk_config.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

std::string ZindoSDKConfig::secretKey;
std::string ZindoSDKConfig::configKey;

namespace {

// A missing key and a null both read as empty, but any other type throws: "rid": null gives "",
// while "rid": 5 is an error.
std::string text_member(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return "";
    if (!it->is_string())
        throw ZindoConfigError(std::string("configuration key \"") + key + "\" is not a text");
    return it->get<std::string>();
}

PlatformInfo read_platform(const nlohmann::json& root, const char* key) {
    PlatformInfo info;
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return info;
    if (!it->is_object())
        throw ZindoConfigError(std::string("configuration key \"") + key + "\" is not an object");
    info.adjustAppkey = text_member(*it, "adjustAppkey");
    info.adjustGameStart = text_member(*it, "adjustGameStart");
    info.maxKey = text_member(*it, "maxKey");
    info.rid = text_member(*it, "rid");
    info.iid = text_member(*it, "iid");
    info.bid = text_member(*it, "bid");
    info.aid = text_member(*it, "aid");
    return info;
}

}  // namespace

ZindoInput ZindoSDKConfig::ReadInput(const std::string& json) {
    // The false argument makes the library return a discarded value instead of throwing its own
    // exception type, so callers need to catch only ZindoConfigError for malformed text.
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) throw ZindoConfigError("the configuration is not JSON");
    // Needed because find on an array or a number just reports "not found": without this test, []
    // would pass as a configuration with every text empty.
    if (!root.is_object()) throw ZindoConfigError("the configuration is not a JSON object");
    ZindoInput input;
    input.appName = text_member(root, "appName");
    input.androidInfo = read_platform(root, "androidInfo");
    input.iosInfo = read_platform(root, "iosInfo");
    return input;
}

std::string ZindoSDKConfig::Encipher(const std::string& json, const std::string& key) {
    // Called only for its exceptions. The text enciphered below is the caller's own, so unknown
    // keys stay in it.
    ReadInput(json);
    auto text = ZindoCommon::AesEncryptorBase64(json, key);
    if (!text) throw ZindoConfigError("the key text must be at most 16 characters (or 24 or 32 bytes)");
    return *text;
}

ZindoSDKConfig ZindoSDKConfig::parse(const std::string& data, bool usingServer, BannerPosition pos,
                                     bool debug) {
    // Stored before deciphering, so it holds the last text given even when parse throws.
    secretKey = data;
    auto json = ZindoCommon::AesDecryptorBase64(data, configKey);
    if (!json) {
        ZindoCommon::ErrorLog("the SDK configuration does not decipher; the SDK is not started");
        throw ZindoConfigError("the SDK configuration does not decipher");
    }
    ZindoSDKConfig config;
    try {
        // Also catches a wrong key whose output happens to end in valid padding, as that output is
        // then not the expected JSON.
        config.zindoInput = ReadInput(*json);
    } catch (const ZindoConfigError& e) {
        ZindoCommon::ErrorLog(std::string(e.what()) + "; the SDK is not started");
        throw;
    }
    // The debug flag reaches ZindoCommon only in Init, so this line follows the flag given here.
    if (debug || ZindoCommon::IsDebug()) eng::log::info("[zindo] appName {}", config.zindoInput.appName);
    // These three come from the caller, not from the JSON.
    config.usingServer = usingServer;
    config.pos = pos;
    config.debug = debug;
    return config;
}

}  // namespace ZindoNameSpace
