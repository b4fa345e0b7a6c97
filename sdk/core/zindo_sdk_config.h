#pragma once
#include <stdexcept>
#include <string>

namespace ZindoNameSpace {

// Screen anchors of the banner advert, numbered as the configuration and the game pass them.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

struct PlatformInfo {
    std::string adjustAppkey;
    std::string adjustGameStart;
    std::string maxKey;
    std::string rid;  // an empty unit id switches that advert format off
    std::string iid;
    std::string bid;
    std::string aid;
};

struct ZindoInput {
    std::string appName;
    PlatformInfo androidInfo;
    PlatformInfo iosInfo;
};

// Raised by parse when the configuration text does not decipher or does not hold the expected JSON.
class ZindoConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ZindoSDKConfig {
  public:
    ZindoInput zindoInput;
    bool usingServer = false;
    BannerPosition pos = BannerPosition::BottomCenter;
    bool debug = false;

    // The configuration text as last passed to parse, still enciphered; sent with "game_start".
    static std::string secretKey;
    // The key text that deciphers the configuration; a build setting, set by the app before parse.
    static std::string configKey;

    // Throws ZindoConfigError; the reason also goes to the debug log.
    static ZindoSDKConfig parse(const std::string& data, bool usingServer, BannerPosition pos, bool debug);
    // The configuration text for a configuration JSON: checked as parse would read it, then enciphered.
    // Throws ZindoConfigError when the JSON is not a configuration or the key has no AES size.
    static std::string Encipher(const std::string& json, const std::string& key);
    // Reads the configuration JSON itself (missing keys read as empty, unknown keys are ignored).
    static ZindoInput ReadInput(const std::string& json);

    const PlatformInfo& GetPlatformInfo() const { return zindoInput.androidInfo; }
};

}  // namespace ZindoNameSpace
