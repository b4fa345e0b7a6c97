/*
 * Holds what the SDK shares: the platform pointers, the debug flag, a game-time scheduler and the
 * AES/Base64 text helpers. Delayed actions collect in State and run from Advance, which is meant
 * to be called once per frame and is what moves the clock on; actions without a delay go to the
 * platform's dispatcher when one is set. Reset raises g_generation so that work queued earlier is
 * dropped. The Base64 cipher helpers report failure as nullopt plus an error log.
 */
#include "sdk/core/zindo_common.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "engine/crypto.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "sdk/core/utf8.h"

namespace ZindoNameSpace {
namespace {

// Deadlines are compared like the engine's routines: a microsecond of tolerance so that 600 frames of
// 1/60 s meet a 10 s wait.
constexpr double kTolerance = 1e-6;

struct Delayed {
    double deadline;
    std::uint64_t afterFrame;  // runs only in a later frame than the one it was added in
    // Order of adding, which settles the order between equal deadlines.
    std::uint64_t seq;
    std::function<void()> action;
};

struct State {
    std::mutex mutex;
    ZindoPlatform platform;
    std::vector<Delayed> delayed;
    double time = 0;
    double delta = 0;
    std::uint64_t frame = 0;
    std::uint64_t seq = 0;
};

State& state() {
    static State s;
    return s;
}

std::atomic<bool> g_debug{false};
// Raised by Reset; a dispatched action remembers the value it was queued under and is skipped when
// it no longer matches.
std::atomic<std::uint64_t> g_generation{0};

void add_delayed(std::function<void()> action, double delay) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The frame number is stored with the deadline, so an action added with delay 0 while Advance
    // runs its batch waits for the next call.
    s.delayed.push_back({s.time + delay, s.frame, s.seq++, std::move(action)});
}

}  // namespace

void ZindoCommon::SetPlatform(const ZindoPlatform& platform) {
    std::lock_guard lock(state().mutex);
    state().platform = platform;
}

const ZindoPlatform& ZindoCommon::Platform() {
    // The reference points into the shared state, so a later SetPlatform or Reset changes what it
    // shows.
    return state().platform;
}

void ZindoCommon::SetDebug(bool debug) {
    g_debug = debug;
}
bool ZindoCommon::IsDebug() {
    return g_debug;
}

void ZindoCommon::DebugLog(const std::string& log) {
    if (g_debug) eng::log::info("[zindo] {}", log);
}

void ZindoCommon::ErrorLog(const std::string& log) {
    eng::log::warn("[zindo] {}", log);
}

std::int32_t ZindoCommon::NowTimestamp() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void ZindoCommon::DelayRunActionNext(std::function<void()> action) {
    eng::Dispatcher* dispatcher = nullptr;
    {
        std::lock_guard lock(state().mutex);
        dispatcher = state().platform.dispatcher;
    }
    if (!dispatcher) {
        add_delayed(std::move(action), 0);
        return;
    }
    std::uint64_t generation = g_generation;
    dispatcher->post([generation, action = std::move(action)] {
        if (generation == g_generation && action) action();
    });
}

void ZindoCommon::DelayRunActionDelay(std::function<void()> action, double retryDelay) {
    if (retryDelay <= 0) {
        DelayRunActionNext(std::move(action));
        return;
    }
    add_delayed(std::move(action), retryDelay);
}

void ZindoCommon::Advance(double deltaTime) {
    State& s = state();
    std::vector<Delayed> due;
    {
        std::lock_guard lock(s.mutex);
        s.delta = deltaTime;
        s.time += deltaTime;
        ++s.frame;
        auto ready = [&](const Delayed& d) {
            return d.afterFrame < s.frame && d.deadline <= s.time + kTolerance;
        };
        for (auto& d : s.delayed)
            if (ready(d)) due.push_back(std::move(d));
        // Moving an action out leaves its deadline and frame as they were, so ready picks the same
        // entries again for removal.
        std::erase_if(s.delayed, [&](const Delayed& d) { return !d.action || ready(d); });
    }
    // One long frame can make several waits due: with waits of 10 s and 5 s started together, a 12
    // s step runs the 5 s one first.
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.deadline != b.deadline ? a.deadline < b.deadline : a.seq < b.seq;
    });
    std::uint64_t generation = g_generation;
    for (auto& d : due) {
        // An action may call Reset; the rest of the batch then belongs to the old generation and
        // is dropped.
        if (generation != g_generation) break;
        // The mutex is free here because actions may queue more work or ask for GameTime, and one
        // thread must not lock a std::mutex twice.
        d.action();
    }
}

double ZindoCommon::GameTime() {
    std::lock_guard lock(state().mutex);
    return state().time;
}

double ZindoCommon::DeltaTime() {
    std::lock_guard lock(state().mutex);
    return state().delta;
}

std::size_t ZindoCommon::PendingDelays() {
    std::lock_guard lock(state().mutex);
    return state().delayed.size();
}

void ZindoCommon::Reset() {
    std::lock_guard lock(state().mutex);
    ++g_generation;
    state().delayed.clear();
    state().time = 0;
    state().delta = 0;
    state().frame = 0;
    state().platform = {};
    g_debug = false;
}

ZindoAesCipher ZindoCommon::GetRijndaelManaged(const std::string& key) {
    std::string padded = key;
    // Pads with the character 0 up to 16 UTF-16 units: abc gets 13 zeros. Keys of 16 units or more
    // are left as they are. Characters outside ASCII take more than one byte, so the byte length
    // the cipher goes by can differ from this count.
    for (std::size_t n = utf8::code_units16(padded); n < 16; ++n) padded.push_back('0');
    return ZindoAesCipher(std::move(padded));
}

std::optional<std::string> ZindoAesCipher::Encrypt(const std::string& plain, std::string* error) const {
    auto out = eng::crypto::aes_ecb_encrypt(key, plain);
    if (!out && error) *error = "the key must be 16, 24 or 32 bytes, got " + std::to_string(key.size());
    return out;
}

std::optional<std::string> ZindoAesCipher::Decrypt(const std::string& cipher, std::string* error) const {
    auto out = eng::crypto::aes_ecb_decrypt(key, cipher);
    if (!out && error) *error = "bad key length or padding (key of " + std::to_string(key.size()) + " bytes)";
    return out;
}

std::optional<std::string> ZindoCommon::AesEncryptorBase64(const std::string& EncryptStr,
                                                           const std::string& Key) {
    std::string error;
    // The decryptor accepts only UTF-8 results, so other input is turned away here and not
    // encrypted into something it would reject.
    if (!utf8::valid(EncryptStr)) {
        ErrorLog("aes encryptor error: the text is not UTF-8");
        return std::nullopt;
    }
    auto cipher = GetRijndaelManaged(Key).Encrypt(EncryptStr, &error);
    if (!cipher) {
        ErrorLog("aes encryptor error: " + error);
        return std::nullopt;
    }
    return eng::crypto::base64_encode(*cipher);
}

std::optional<std::string> ZindoCommon::AesDecryptorBase64(const std::string& DecryptStr,
                                                           const std::string& Key) {
    auto bytes = eng::crypto::base64_decode(DecryptStr);
    if (!bytes) {
        ErrorLog("aes decryptor error: the text is not Base64");
        return std::nullopt;
    }
    std::string error;
    auto plain = GetRijndaelManaged(Key).Decrypt(*bytes, &error);
    if (!plain) {
        ErrorLog("aes decryptor error: " + error);
        return std::nullopt;
    }
    // A wrong key can by chance leave acceptable padding; bytes that are not UTF-8 then give it
    // away.
    if (!utf8::valid(*plain)) {
        ErrorLog("aes decryptor error: the deciphered bytes are not UTF-8");
        return std::nullopt;
    }
    return plain;
}

}  // namespace ZindoNameSpace
