#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class Dispatcher;
class Http;
class Prefs;
class Assets;
class Scene;
}  // namespace eng

namespace ZindoNameSpace {

// Platform services the SDK reaches. The host fills this in once; every pointer may be null in tests that
// do not need that service.
struct ZindoPlatform {
    eng::Dispatcher* dispatcher = nullptr;
    eng::Http* http = nullptr;
    eng::Prefs* prefs = nullptr;
    eng::Assets* assets = nullptr;
    // The scene adverts are drawn in (the current one; it changes with scene loads). None: no overlay.
    std::function<eng::Scene*()> currentScene = nullptr;
};

// AES-128/192/256 in ECB mode with PKCS#7 padding, keyed by a key text padded with "0" to 16 characters.
class ZindoAesCipher {
  public:
    explicit ZindoAesCipher(std::string keyBytes) : key(std::move(keyBytes)) {}
    const std::string& Key() const { return key; }
    std::optional<std::string> Encrypt(const std::string& plain, std::string* error) const;
    std::optional<std::string> Decrypt(const std::string& cipher, std::string* error) const;

  private:
    std::string key;
};

class ZindoCommon {
  public:
    static void SetPlatform(const ZindoPlatform& platform);
    static const ZindoPlatform& Platform();

    // Written only while the SDK runs in debug mode.
    static void DebugLog(const std::string& log);
    // Failures the maintainer must see whatever the mode; never pass secrets here.
    static void ErrorLog(const std::string& log);
    static void SetDebug(bool debug);
    static bool IsDebug();

    static std::int32_t NowTimestamp();

    // Main thread, no earlier than the next frame (through the dispatcher; callable from any thread).
    static void DelayRunActionNext(std::function<void()> action);
    // Main thread, after retryDelay seconds of game time. A delay of zero or less waits for the next frame.
    static void DelayRunActionDelay(std::function<void()> action, double retryDelay);

    // The game-time clock behind the delays: the host advances it once per frame and due actions run then.
    static void Advance(double deltaTime);
    static double GameTime();
    static double DeltaTime();
    static std::size_t PendingDelays();

    static ZindoAesCipher GetRijndaelManaged(const std::string& key);
    static std::optional<std::string> AesEncryptorBase64(const std::string& EncryptStr,
                                                         const std::string& Key);
    static std::optional<std::string> AesDecryptorBase64(const std::string& DecryptStr,
                                                         const std::string& Key);

    // Drops pending delays, the clock and the platform: process shutdown and test isolation.
    static void Reset();
};

}  // namespace ZindoNameSpace
