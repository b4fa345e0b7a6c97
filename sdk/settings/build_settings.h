#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace fog {

// The per-build settings: where the game server and the log service are, the game-server client's three
// secrets, the enciphered SDK configuration with its key text, and the stand-ins for the advert network and
// the attribution source. Kept in a JSON file of mode 0600 that the first run writes with fresh random
// secrets pointing at the dev server on loopback. Secrets are never logged, and errors name keys only.
struct BuildSettings {
    static constexpr int kDefaultDevPort = 8765;

    std::string game_server_origin;  // scheme and host, no trailing slash; HTTPS except loopback
    std::string secret;              // 24 characters: signs every request
    std::string secret_local;        // 16 characters: AES-128 key and IV of the stored user id
    std::string secret_server;       // 16 characters: AES-128 key and IV of server replies
    std::string log_origin;       // the log service's origin (batches go to <origin>/logstores/sdklog/track)
    std::string sdk_config_text;  // SDK configuration JSON, AES-ECB under the padded key, Base64
    std::string sdk_config_key;   // key text of sdk_config_text, up to 16 ASCII characters

    double ads_fill = 1.0;               // chance that an advert load fills, 0..1
    double ads_latency_seconds = 1.0;    // time from load request to loaded or failed
    double ads_fail_rate = 0.0;          // chance that a filled advert fails to display, 0..1
    double ads_countdown_seconds = 5.0;  // a rewarded advert pays after this long on screen
    int ads_daily_revivals = 1;          // rewarded revivals a game day allows, 0..1000
    int ads_daily_free_coins = 3;        // free coins by advert a game day allows, 0..1000
    std::string attribution_file;        // attribution record to report; empty: none arrives

    // $XDG_CONFIG_HOME/fogbound/settings.json, else ~/.config/fogbound/settings.json.
    static std::string default_path();

    // Reads the file, or writes fresh settings there when it does not exist. Throws std::runtime_error
    // with the path and the offending key when the file cannot be read, written or is invalid.
    static BuildSettings load_or_create(const std::string& path, int dev_port = kDefaultDevPort);
    // As above over the settings a build ships (an object of the same keys): the file at `path` overrides
    // them key by key. A fresh file gets only the keys the defaults lack, so the build's values stay in
    // force until the user sets their own.
    static BuildSettings load_over_defaults(const std::string& path,
                                            const std::optional<nlohmann::json>& defaults,
                                            int dev_port = kDefaultDevPort);

    // Fresh random secrets and configuration key, both origins on http://127.0.0.1:<dev_port>.
    static BuildSettings generate(int dev_port = kDefaultDevPort);

    // Validates as load_or_create does; `where` names the source in error messages.
    static BuildSettings from_json(const nlohmann::json& j, const std::string& where);
    nlohmann::json to_json() const;
    // Writes atomically (temporary file, then rename) with mode 0600.
    void save(const std::string& path) const;
};

// The configuration the SDK starts from on a fresh install, as JSON text.
std::string default_sdk_config_json();
// AES-ECB with PKCS#7 under the key text padded with '0' to 16 characters, Base64: the SDK's cipher.
std::string encipher_sdk_config(const std::string& json, const std::string& key_text);

}  // namespace fog
