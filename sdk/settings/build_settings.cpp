/*
 * Reads, checks, generates and stores the build's settings as JSON. Loading starts in
 * load_over_defaults(), with load_or_create() as the form without defaults: a file that exists is
 * parsed and passed through from_json(), while an absent one is made from generate() and saved.
 * When defaults are given, the file's keys override them, and a first run writes only the keys
 * they lack. Saving goes through a temporary file, so a failed write leaves the previous settings
 * in place. Invalid input ends in a std::runtime_error that names the source and, where there is
 * one, the key.
 */
#include "sdk/settings/build_settings.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/crypto.h"
#include "engine/http.h"
#include "engine/log.h"

namespace fog {
namespace {

using nlohmann::json;

// Being noreturn, it lets the callers below use an iterator or value straight after the check
// without an else branch.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("settings " + where + ": " + what);
}

// Letters and digits only: the secrets travel inside query texts and key texts unescaped.
std::string random_text(size_t n) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kAlphabet = sizeof(alphabet) - 1;
    // With 62 characters, 256 % 62 is 8, so the limit is 248 and bytes 248 to 255 are thrown away.
    // Without that, the first eight letters would each have five source bytes and the others four.
    constexpr unsigned kLimit = 256 - 256 % kAlphabet;  // rejection keeps every character equally likely
    std::string out;
    while (out.size() < n) {
        unsigned char buf[64];
        // RAND_bytes() returns 1 on success. On failure the buffer must not be used, so no
        // settings are generated at all.
        if (RAND_bytes(buf, sizeof buf) != 1) throw std::runtime_error("settings: no random bytes available");
        for (unsigned char b : buf) {
            // The size test stops in the middle of the buffer once n characters are reached;
            // rejected bytes may make another round necessary.
            if (b < kLimit && out.size() < n) out.push_back(alphabet[b % kAlphabet]);
        }
    }
    return out;
}

std::string get_text(const json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) fail(where, std::string("missing \"") + key + "\"");
    if (!it->is_string()) fail(where, std::string("\"") + key + "\" must be a text");
    return it->get<std::string>();
}

// The fallback covers only a missing key. A key that is present with another type, null included,
// still fails.
std::string get_text_or(const json& j, const char* key, const std::string& fallback,
                        const std::string& where) {
    if (!j.contains(key)) return fallback;
    return get_text(j, key, where);
}

double get_number_or(const json& j, const char* key, double fallback, double lo, double hi,
                     const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) fail(where, std::string("\"") + key + "\" must be a number");
    double v = it->get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. Both ends are allowed.
    if (!(v >= lo && v <= hi))
        fail(where, std::string("\"") + key + "\" must lie in [" + std::to_string(lo) + ", " +
                        std::to_string(hi) + "]");
    return v;
}

int get_int_or(const json& j, const char* key, int fallback, int lo, int hi, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    // A number written as 3.0 is stored as floating point and refused, even though its value is
    // whole.
    if (!it->is_number_integer()) fail(where, std::string("\"") + key + "\" must be a whole number");
    // Read wide: a huge number must be refused, not wrap into the range.
    long long v = it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                      ? static_cast<long long>(hi) + 1
                      : it->get<long long>();
    // With hi = 1000, an input of 5000 has become 1001 by now and fails, as does any larger one.
    // The cast below then cannot lose anything.
    if (v < lo || v > hi)
        fail(where, std::string("\"") + key + "\" must lie in [" + std::to_string(lo) + ", " +
                        std::to_string(hi) + "]");
    return static_cast<int>(v);
}

// Accepts codes 33 to 126, so the space (32) and control characters are refused along with bytes
// above ASCII.
bool printable_ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 33 || c > 126) return false;
    return true;
}

// The length must match exactly: the local and server secrets serve VlGame as AES key texts, which
// have to be 16, 24 or 32 bytes long.
void check_secret(const std::string& value, const char* key, size_t length, const std::string& where) {
    if (value.size() != length || !printable_ascii(value))
        fail(where, std::string("\"") + key + "\" must be " + std::to_string(length) +
                        " printable ASCII characters");
}

// The same test as in VlGame::init(), so an unusable origin stops loading with a clear message
// instead of leaving the client without an address.
void check_origin(const std::string& value, const char* key, const std::string& where) {
    if (!eng::origin_allowed(value))
        fail(where, std::string("\"") + key +
                        "\" must be an https:// origin (http:// only on loopback), got \"" + value + "\"");
}

std::string loopback_origin(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

std::string default_sdk_config_json() {
    json platform = {{"adjustAppkey", "house-attribution"},
                     {"adjustGameStart", "house-game-start"},
                     {"maxKey", "house-mediation"},
                     {"rid", "house-rewarded"},
                     {"iid", "house-interstitial"},
                     {"bid", ""},
                     {"aid", ""}};
    json config = {{"appName", "Fogbound"}, {"androidInfo", platform}, {"iosInfo", platform}};
    // The JSON library keeps object keys sorted, so the same content gives the same text on each
    // run.
    return config.dump();
}

std::string encipher_sdk_config(const std::string& json_text, const std::string& key_text) {
    // Pads short keys on the right with the digit '0': a key of 6 characters gets ten of them.
    // Whoever deciphers the text must pad in the same way. Longer keys are not cut.
    std::string key = key_text;
    while (key.size() < 16) key.push_back('0');
    auto cipher = eng::crypto::aes_ecb_encrypt(key, json_text);
    if (!cipher)
        throw std::runtime_error("settings: the SDK configuration key must be at most 16 ASCII characters");
    return eng::crypto::base64_encode(*cipher);
}

std::string BuildSettings::default_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // An XDG_CONFIG_HOME that is set but empty counts as unset and falls through to HOME.
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) throw std::runtime_error("settings: neither XDG_CONFIG_HOME nor HOME is set");
        base = std::filesystem::path(home) / ".config";
    }
    return (base / "fogbound" / "settings.json").string();
}

// Fields not assigned here keep the defaults of BuildSettings. The secret lengths must agree with
// the checks in from_json(), or a file saved from these values would be refused at the next start.
BuildSettings BuildSettings::generate(int dev_port) {
    BuildSettings s;
    s.game_server_origin = loopback_origin(dev_port);
    s.log_origin = loopback_origin(dev_port);
    s.secret = random_text(24);
    s.secret_local = random_text(16);
    s.secret_server = random_text(16);
    // A full AES block of key text: a short key pads with '0' to 16 characters, and 6 random characters
    // (about 36 bits) fall to a search from the known start of the configuration text.
    s.sdk_config_key = random_text(16);
    // Needs the key from the step before: text and key form a pair, and replacing one alone makes
    // the text undecipherable.
    s.sdk_config_text = encipher_sdk_config(default_sdk_config_json(), s.sdk_config_key);
    return s;
}

// The first seven keys are required; the ads_ keys and attribution_file may be absent. Keys it
// does not know are ignored.
BuildSettings BuildSettings::from_json(const json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "must hold one JSON object");
    BuildSettings s;
    s.game_server_origin = get_text(j, "game_server_origin", where);
    s.secret = get_text(j, "secret", where);
    s.secret_local = get_text(j, "secret_local", where);
    s.secret_server = get_text(j, "secret_server", where);
    s.log_origin = get_text(j, "log_origin", where);
    s.sdk_config_text = get_text(j, "sdk_config_text", where);
    s.sdk_config_key = get_text(j, "sdk_config_key", where);
    // The checks follow all the required reads, so a missing key is reported before a malformed
    // value.
    check_origin(s.game_server_origin, "game_server_origin", where);
    check_origin(s.log_origin, "log_origin", where);
    check_secret(s.secret, "secret", 24, where);
    check_secret(s.secret_local, "secret_local", 16, where);
    check_secret(s.secret_server, "secret_server", 16, where);
    // Unlike the secrets, this key may be shorter than 16 characters, because
    // encipher_sdk_config() pads it.
    if (s.sdk_config_key.size() > 16 || !printable_ascii(s.sdk_config_key))
        fail(where, "\"sdk_config_key\" must be at most 16 printable ASCII characters");
    // Here and below, the value already in `s` serves as the fallback, so the struct's own
    // initialisers define the defaults.
    s.ads_fill = get_number_or(j, "ads_fill", s.ads_fill, 0, 1, where);
    s.ads_latency_seconds = get_number_or(j, "ads_latency_seconds", s.ads_latency_seconds, 0, 3600, where);
    s.ads_fail_rate = get_number_or(j, "ads_fail_rate", s.ads_fail_rate, 0, 1, where);
    s.ads_countdown_seconds =
        get_number_or(j, "ads_countdown_seconds", s.ads_countdown_seconds, 0, 3600, where);
    s.ads_daily_revivals = get_int_or(j, "ads_daily_revivals", s.ads_daily_revivals, 0, 1000, where);
    s.ads_daily_free_coins = get_int_or(j, "ads_daily_free_coins", s.ads_daily_free_coins, 0, 1000, where);
    s.attribution_file = get_text_or(j, "attribution_file", s.attribution_file, where);
    return s;
}

// Key names must match those in from_json(). load_over_defaults() also walks this object to find
// which keys the defaults lack, so a field left out here would be missing from new files.
json BuildSettings::to_json() const {
    json j = json::object();
    j["game_server_origin"] = game_server_origin;
    j["secret"] = secret;
    j["secret_local"] = secret_local;
    j["secret_server"] = secret_server;
    j["log_origin"] = log_origin;
    j["sdk_config_text"] = sdk_config_text;
    j["sdk_config_key"] = sdk_config_key;
    j["ads_fill"] = ads_fill;
    j["ads_latency_seconds"] = ads_latency_seconds;
    j["ads_fail_rate"] = ads_fail_rate;
    j["ads_countdown_seconds"] = ads_countdown_seconds;
    j["ads_daily_revivals"] = ads_daily_revivals;
    j["ads_daily_free_coins"] = ads_daily_free_coins;
    j["attribution_file"] = attribution_file;
    return j;
}

namespace {

// Writes atomically (temporary file, then rename) with mode 0600.
void save_json(const json& j, const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target(path);
    if (target.has_parent_path()) {
        // The error_code overload does not throw, which lets the failure be reported with the
        // settings path.
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) fail(path, "cannot create its folder: " + ec.message());
    }
    // Placed beside the target, so the rename stays within one folder. A leftover from an
    // interrupted run is removed first, since O_EXCL refuses an existing file.
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    // Created 0600 from the start, so the secrets are never readable by others, not even briefly.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fail(path, std::string("cannot write: ") + std::strerror(errno));
    std::string text = j.dump(2) + "\n";
    size_t done = 0;
    // write() may accept only part of the text, so the loop continues from what was taken. A call
    // interrupted by a signal is repeated, and a result of 0 counts as failure instead of looping
    // forever.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved at once, because close() and unlink() may overwrite errno before the message
            // is built.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            fail(path, std::string("cannot write: ") + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    // The data is forced to disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // If syncing failed, the rename is not attempted and the old file stays in place.
    if (!synced || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(path, std::string("cannot write: ") + std::strerror(err));
    }
}

}  // namespace

void BuildSettings::save(const std::string& path) const {
    save_json(to_json(), path);
}

BuildSettings BuildSettings::load_or_create(const std::string& path, int dev_port) {
    return load_over_defaults(path, std::nullopt, dev_port);
}

BuildSettings BuildSettings::load_over_defaults(const std::string& path, const std::optional<json>& defaults,
                                                int dev_port) {
    const std::string where = defaults ? path + " over the build's defaults" : path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Only an absent file leads to new settings. Generating over one that is merely unreadable
        // would replace the secrets it holds.
        if (std::filesystem::exists(path, ec)) fail(path, "exists but cannot be read");
        BuildSettings s = generate(dev_port);
        if (!defaults) {
            s.save(path);
            eng::log::info("settings: wrote fresh settings to {} (dev server on port {})", path, dev_port);
            return s;
        }
        const json fresh = s.to_json();
        // Only the keys the defaults lack are stored. If the defaults hold the two origins, the
        // file receives the other twelve of the fourteen keys, and later changes to those defaults
        // still take effect.
        json own = json::object();
        for (const auto& item : fresh.items())
            if (!defaults->contains(item.key())) own[item.key()] = item.value();
        json merged = *defaults;
        merged.update(own);
        // Checked before saving, so faulty defaults raise an error without leaving a file behind.
        BuildSettings effective = from_json(merged, where);
        save_json(own, path);
        eng::log::info("settings: wrote {} with the keys the build's defaults lack", path);
        return effective;
    }
    struct stat st {};
    // The mask selects the group and other bits: 0640 gives 040 and a warning, 0600 gives 0.
    // Loading goes on either way.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        eng::log::warn("settings: {} is readable by other users; it holds secrets (chmod 600)", path);
    std::stringstream buf;
    buf << in.rdbuf();
    // With exceptions turned off, bad input yields a discarded value, so the error can carry the
    // file's path.
    json j = json::parse(buf.str(), nullptr, false);
    if (j.is_discarded()) fail(path, "is not valid JSON");
    // A file that is valid JSON but not an object skips the merge, which needs an object, and is
    // refused by from_json() below.
    if (defaults && j.is_object()) {
        json merged = *defaults;
        // The file wins key by key: a default ads_fill of 0.5 and a file value of 1 give 1. The
        // merged result is checked as a whole, so a required key may come from either side.
        merged.update(j);
        return from_json(merged, where);
    }
    return from_json(j, path);
}

}  // namespace fog
