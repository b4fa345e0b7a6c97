/*
 * Builds signed request URLs for the game server, sends them through the HTTP client and deciphers
 * the replies. configure() and init() fill the fields that go into a URL and hand the report
 * sender a new snapshot of them; attach() supplies the services requests run on. login() and
 * reqAsync() record each request under a token with a deadline, and whichever of on_reply() and
 * poll_timeouts() removes the record first decides the outcome. The resumable forms bypass that
 * table and wait inside a coroutine. Reports go to ReportSender, steered by the flags cached in
 * report_. detach() replaces life_, so jobs and replies of an earlier attachment find an expired
 * reference and do nothing.
 */
#include "sdk/gameserver/vl_game.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>

#include "engine/crypto.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/settings/build_settings.h"

namespace Vorlin {
namespace {

constexpr double kLoginTimeout = 5.0;
constexpr double kMinTransferTimeout = 5.0;
// The transfer's own time-out stays behind the frame-time one, which decides; it only ends transfers when
// the frame clock stops (a paused app) or nobody polls.
constexpr double kTransferGrace = 5.0;

const eng::HttpHeaders& user_agent() {
    static const eng::HttpHeaders headers{{"User-Agent", "Android"}};
    return headers;
}

// Decodes each sequence into its code point and then checks the number, because a byte pattern
// alone would let overlong forms and surrogates through.
bool valid_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 matches no case and yields 0, which is refused.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The bound must be tested before the loop below, which reads up to s[i + len - 1].
        if (len == 0 || i + len > s.size()) return false;
        unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            // Each continuation byte adds six bits: for C3 A9, cp starts as 3 and becomes (3 << 6)
            // | 0x29 = 0xE9.
            cp = (cp << 6) | (d & 0x3f);
        }
        static constexpr unsigned min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and so
        // did not need two bytes.
        if (cp < min_for_len[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

std::string describe(const eng::HttpResponse& r) {
    if (!r.error.empty()) return r.error;
    return "HTTP status " + std::to_string(r.status);
}

}  // namespace

VlGame* VlGame::instance = nullptr;
std::string VlGame::_secret;
std::string VlGame::_secretLocal;
std::string VlGame::_secretServer;

// Constructed on the first call. Only this path sets `instance`; a VlGame constructed directly
// leaves it alone.
VlGame& VlGame::getInstance() {
    static VlGame the;
    instance = &the;
    return the;
}

VlGame::VlGame() {
    refresh_report_path();
}

VlGame::~VlGame() {
    // Destroying a directly constructed client must not clear the pointer to the shared one.
    if (instance == this) instance = nullptr;
}

void VlGame::configure(const fog::BuildSettings& settings) {
    configure(settings.secret, settings.secret_local, settings.secret_server, settings.game_server_origin);
}

void VlGame::configure(std::string secret, std::string secret_local, std::string secret_server,
                       std::string origin) {
    _secret = std::move(secret);
    _secretLocal = std::move(secret_local);
    _secretServer = std::move(secret_server);
    // Only remembered here. Requests keep their current addresses until init() is called with an
    // origin.
    configured_origin_ = std::move(origin);
    refresh_identity();
}

// Must run after a change to any field copied here, or reports go on with the old values. It
// builds a new object and swaps the pointer instead of editing the old one, which the report
// thread may still be using.
void VlGame::refresh_identity() {
    auto who = std::make_shared<ReportSender::Identity>();
    who->base = _hrefLog;
    who->version = _version;
    who->gid = _gameId;
    who->gver = _gameVersion;
    who->cid = _channelId;
    who->uid = _userId;
    who->secret = _secret;
    identity_ = std::move(who);
    // Before attach() there is no sender; identity_ keeps the snapshot and attach() passes it on.
    if (reports_) reports_->set_identity(identity_);
    refresh_report_path();
}

void VlGame::refresh_report_path() {
    // Left null without a dispatcher, because schedule_report_wake() posts to dispatcher_ without
    // testing it.
    report_.sender = dispatcher_ ? reports_.get() : nullptr;
    report_.origin = !_hrefLog.empty();
    report_.log = spdlog::default_logger_raw()->should_log(spdlog::level::debug);
}

void VlGame::attach(eng::Http* http, eng::Prefs* prefs, eng::Dispatcher* dispatcher,
                    std::function<double()> frame_time) {
    // Attaching again first cancels the earlier attachment's requests, while http_ still points to
    // the client that owns them.
    detach();
    http_ = http;
    prefs_ = prefs;
    dispatcher_ = dispatcher;
    frame_time_ = std::move(frame_time);
    if (http_) {
        reports_ = std::make_unique<ReportSender>(*http_, report_timeout_, report_ring_slots_);
        reports_->set_identity(identity_);
    }
    refresh_report_path();
}

void VlGame::detach() {
    // The sender was built on *http_, so it is destroyed before that pointer is given up.
    reports_.reset();
    if (http_) {
        for (auto& [token, p] : pending_) http_->cancel(p.http_id);
    }
    pending_.clear();
    deadlines_ = {};
    // A later attachment may bring a clock with smaller values; starting from 0 keeps clock_now()
    // from taking that for a restart.
    last_now_ = 0;
    // Jobs already on the dispatcher belong to the old attachment.
    life_ = std::make_shared<int>(0);
    // An expired job returns before it clears its flag. Left true, this would stop schedule_poll()
    // from ever posting again; wake_posted is reset for the same reason.
    poll_scheduled_ = false;
    report_.wake_posted = false;
    http_ = nullptr;
    prefs_ = nullptr;
    dispatcher_ = nullptr;
    frame_time_ = nullptr;
    // report_.sender still holds the address of the destroyed sender until this call sets it to
    // null.
    refresh_report_path();
}

// ---- wire format -------------------------------------------------------------------------------------

std::string VlGame::_encrypt(const std::string& text, const std::string& key) {
    // The key text is passed as both key and initialisation vector, and _decrypt() must do the
    // same to read the result.
    auto cipher = eng::crypto::aes_cbc_encrypt(key, key, text);
    if (!cipher) throw std::runtime_error("encrypt: the key text must be 16, 24 or 32 bytes");
    return eng::crypto::base64_encode(*cipher);
}

// Failures are thrown as std::runtime_error, which the reply handlers catch to choose between
// dropping a reply and passing on its raw body.
std::string VlGame::_decrypt(const std::string& text, const std::string& key) {
    auto bytes = eng::crypto::base64_decode(text);
    if (!bytes) throw std::runtime_error("decrypt: not Base64");
    // Tested separately so that a key of the wrong length is not reported as a wrong key or bad
    // padding.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw std::runtime_error("decrypt: the key text must be 16, 24 or 32 bytes");
    auto plain = eng::crypto::aes_cbc_decrypt(key, key, *bytes);
    if (!plain) throw std::runtime_error("decrypt: wrong key or bad padding");
    // A wrong key can produce valid padding by chance; this check catches many of those cases.
    if (!valid_utf8(*plain)) throw std::runtime_error("decrypt: plaintext is not UTF-8");
    // rfind() with position 0 only tests the start of the text, so this strips one leading byte
    // order mark and leaves later ones in place.
    if (plain->rfind("\xEF\xBB\xBF", 0) == 0) plain->erase(0, 3);
    return *plain;
}

std::string VlGame::_md5(const std::string& text) {
    return eng::crypto::md5_hex(text);
}

// Sorts the '&'-separated pieces, joins them again, appends the secret with no separator and
// hashes the result. "b=2&a=1" with secret "S" becomes the MD5 of "a=1&b=2S", so the order of
// parameters does not affect the signature.
std::string VlGame::_makesign(const std::string& str, const std::string& secret) {
    // Every report is signed on the main thread: the pieces of a usual query fit on the stack.
    constexpr size_t kOnStack = 24;
    // One more than the number of ampersands, which is exactly how many pieces the loop below
    // stores; an empty text still gives one empty piece.
    size_t count = static_cast<size_t>(std::count(str.begin(), str.end(), '&')) + 1;
    std::array<std::string_view, kOnStack> small;
    std::vector<std::string_view> large;
    std::string_view* pieces = small.data();
    // compose_url() puts seven parameters before ext, so ext can add 17 more before the vector is
    // needed.
    if (count > kOnStack) {
        large.resize(count);
        pieces = large.data();
    }
    size_t n = 0;
    size_t start = 0;
    for (;;) {
        size_t amp = str.find('&', start);
        size_t end = amp == std::string::npos ? str.size() : amp;
        // The pieces are views into str, not copies, so str must stay unchanged until they have
        // been joined.
        pieces[n++] = std::string_view(str).substr(start, end - start);
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    // Whole pieces are compared byte by byte, not names alone: "a1=x" sorts before "a=x" because
    // '1' is less than '='. A verifier has to sort the same way.
    std::sort(pieces, pieces + n);
    std::string joined;
    joined.reserve(str.size() + secret.size());
    for (size_t i = 0; i < n; ++i) {
        if (i) joined.push_back('&');
        joined.append(pieces[i]);
    }
    joined += secret;
    return _md5(joined);
}

std::string VlGame::_url(const std::string& action, const std::string& ext) const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // Reports go to the log address whatever the debug switch says; the switch only picks between
    // the two game addresses.
    const std::string& base = action == "report" ? _hrefLog : (_debug ? _hrefDev : _href);
    return compose_url(base, action, _version, _gameId, _gameVersion, _channelId, _userId, ms, ext, _secret);
}

// Values and ext are inserted as they stand, so the caller must escape them, and a non-empty ext
// must begin with '&'. A static function of its arguments, so the same inputs, time included, give
// the same URL.
std::string VlGame::compose_url(const std::string& base, const std::string& action,
                                const std::string& version, const std::string& gid, const std::string& gver,
                                const std::string& cid, const std::string& uid, long long time_ms,
                                const std::string& ext, const std::string& secret) {
    std::string url;
    url.reserve(base.size() + ext.size() + 140);
    url += base;
    url += '?';
    // Index just past the '?': the signature covers the query but not the base address. A base of
    // 20 characters gives 21.
    const size_t query_at = url.size();
    url += "action=";
    url += action;
    url += "&ver=";
    url += version;
    url += "&gid=";
    url += gid;
    url += "&gver=";
    url += gver;
    url += "&cid=";
    url += cid;
    url += "&uid=";
    url += uid;
    url += "&time=";
    url += std::to_string(time_ms);
    url += ext;
    // Computed before the sign parameter is appended, so a verifier must remove that parameter
    // before hashing.
    std::string sign = _makesign(url.substr(query_at), secret);
    url += "&sign=";
    url += sign;
    return url;
}

// ---- user id -----------------------------------------------------------------------------------------

std::string VlGame::load_uid(const std::string& stored, const std::string& what) {
    // A text that cannot be deciphered yields "-1", the same value as having no stored id, so
    // callers need no error path.
    try {
        return _decrypt(stored, _secretLocal);
    } catch (const std::exception& e) {
        eng::log::debug("Exception: {}", stored);
        eng::log::debug("VlGame: {} could not be deciphered ({})", what, e.what());
        return "-1";
    }
}

// Call it after attach(), since the stored user id is read from prefs_. It replaces _userId,
// including one given earlier through setuid().
void VlGame::init(const std::string& gameId, const std::string& gameVersion, const std::string& channelId,
                  const std::string& domain) {
    _gameId = gameId;
    _gameVersion = gameVersion;
    _channelId = channelId;
    if (eng::origin_allowed(domain)) {
        _origin = domain;
        _href = _origin + "/game";
        _hrefDev = _origin + "/game_dev";
        _hrefLog = _origin + "/log";
    } else {
        // Nothing goes to an origin that is neither HTTPS nor loopback.
        eng::log::warn("VlGame: refusing server origin \"{}\" (https:// required except on loopback)",
                       domain);
        // All four are cleared together: ready_to_send() tests _origin while report() relies on
        // _hrefLog, and both must refuse.
        _origin.clear();
        _href.clear();
        _hrefDev.clear();
        _hrefLog.clear();
    }
    if (!prefs_) {
        eng::log::debug("VlGame: init without stored settings; user id -1");
        _userId = "-1";
    } else {
        std::string stored = prefs_->get_string("uid", "-1");
        // A plain "-1" is the default for a missing entry and is not deciphered; other stored text
        // is taken as written by setuid().
        _userId = stored == "-1" ? stored : load_uid(stored, "stored user id");
    }
    refresh_identity();
}

void VlGame::setuid(const std::string& uid, bool encrypted) {
    _userId = encrypted ? load_uid(uid, "given user id") : uid;
    // Done before storing, so the new id applies to this run even if it cannot be saved.
    refresh_identity();
    if (!prefs_) {
        eng::log::debug("VlGame: setuid without stored settings; user id not stored");
        return;
    }
    // _encrypt() throws if _secretLocal has an unsuitable length; the previously stored id then
    // stays as it was.
    try {
        prefs_->set_string("uid", _encrypt(_userId, _secretLocal));
        prefs_->flush();
    } catch (const std::exception& e) {
        eng::log::warn("VlGame: could not store the user id ({})", e.what());
    }
}

// ---- requests ----------------------------------------------------------------------------------------

bool VlGame::ready_to_send(const char* what) const {
    // HTTP alone is not enough: the time-outs are polled by jobs on the dispatcher.
    if (!http_ || !dispatcher_) {
        eng::log::debug("VlGame: {} before attach; nothing sent", what);
        return false;
    }
    if (_origin.empty()) {
        eng::log::debug("VlGame: {} without a server origin (init first); nothing sent", what);
        return false;
    }
    return true;
}

void VlGame::schedule_poll() {
    // Keeps at most one poll job queued, however many requests start in a frame.
    if (poll_scheduled_ || !dispatcher_) return;
    poll_scheduled_ = true;
    std::weak_ptr<int> life = life_;
    dispatcher_->post([this, life] {
        // Must come before any use of `this`, which may be gone by the time the job runs.
        if (life.expired()) return;
        // Cleared before polling, because poll_timeouts() calls schedule_poll() for the next round
        // and would be turned away by a flag still set.
        poll_scheduled_ = false;
        poll_timeouts();
    });
}

double VlGame::clock_now() {
    double now = frame_time_ ? frame_time_() : 0.0;
    // A scene load may restart the frame clock; waits keep what they had left instead of growing.
    if (now < last_now_) {
        // With the last reading at 100, a deadline at 103 and a clock restarted at 2, the shift is
        // 98 and the deadline becomes 5: still 3 seconds left.
        double shift = last_now_ - now;
        // A priority queue cannot be edited in place, so its entries are moved out, shifted and
        // used to build a new one.
        std::vector<Deadline> moved;
        moved.reserve(deadlines_.size());
        while (!deadlines_.empty()) {
            moved.emplace_back(deadlines_.top().first - shift, deadlines_.top().second);
            deadlines_.pop();
        }
        deadlines_ = decltype(deadlines_)(std::greater<>(), std::move(moved));
    }
    last_now_ = now;
    return now;
}

void VlGame::poll_timeouts() {
    double now = clock_now();
    // The earliest deadline is on top, so the loop can stop at the first one not yet due. A
    // deadline equal to now counts as due.
    while (!deadlines_.empty() && deadlines_.top().first <= now) {
        std::uint64_t token = deadlines_.top().second;
        deadlines_.pop();
        auto it = pending_.find(token);
        // A reply removes only the pending entry; its deadline stays queued and is skipped here.
        if (it == pending_.end()) continue;
        // Taken out of the table before any callback runs, because a callback may start another
        // request and change pending_.
        Pending p = std::move(it->second);
        pending_.erase(it);
        if (http_) http_->cancel(p.http_id);
        switch (p.kind) {
            case Kind::Login:
                eng::log::debug("VlGame: login timed out");
                // login() passes no separate time-out callback, so running out of time is reported
                // as an error.
                if (p.error) p.error();
                break;
            case Kind::Async:
                if (p.timed_out)
                    p.timed_out();
                else if (p.error)
                    p.error();
                break;
        }
    }
    if (pending_.empty()) {
        // With nothing pending, the remaining deadlines belong to answered requests. No further
        // job is posted until send_timed() starts one.
        deadlines_ = {};
        return;
    }
    schedule_poll();
}

void VlGame::send_timed(Kind kind, const std::string& url, OkCallback ok, ErrorCallback error,
                        ErrorCallback timed_out, double frame_timeout) {
    // The reply callback is created before get() returns its id, so it carries a token of our own
    // to find the entry.
    std::uint64_t token = next_token_++;
    std::weak_ptr<int> life = life_;
    // A frame time-out of 1 or 5 gives 10 seconds, and one of 20 gives 25.
    double transfer_timeout = std::max(frame_timeout, kMinTransferTimeout) + kTransferGrace;
    eng::HttpRequestId id =
        http_->get(url, user_agent(), transfer_timeout, [this, life, token](const eng::HttpResponse& r) {
            if (!life.expired()) on_reply(token, r);
        });
    // An id of 0 means nothing was queued. The error callback runs right here, inside the caller's
    // call, and no entry or deadline is left behind.
    if (id == 0) {
        eng::log::debug("VlGame: request refused, the network queue is full");
        if (error) error();
        return;
    }
    Pending p;
    p.kind = kind;
    p.http_id = id;
    p.ok = std::move(ok);
    p.error = std::move(error);
    p.timed_out = std::move(timed_out);
    pending_.emplace(token, std::move(p));
    // clock_now() shifts the older deadlines first if the clock restarted, so the new one is
    // measured on the same scale. A time-out of 0 falls due at the first poll.
    deadlines_.emplace(clock_now() + frame_timeout, token);
    schedule_poll();
}

void VlGame::on_reply(std::uint64_t token, const eng::HttpResponse& r) {
    auto it = pending_.find(token);
    if (it == pending_.end()) return;  // timed out first
    // Moved out and erased first, so callbacks may start new requests and a second outcome cannot
    // find the entry.
    Pending p = std::move(it->second);
    pending_.erase(it);
    switch (p.kind) {
        case Kind::Login:
            if (!r.ok()) {
                eng::log::debug("VlGame: login failed: {}", describe(r));
                if (p.error) p.error();
                return;
            }
            try {
                std::string plain = _decrypt(r.body, _secretServer);
                if (p.ok) p.ok(plain);
            } catch (const std::runtime_error& e) {
                // Neither callback: the caller goes on as if no reply had come.
                eng::log::debug("VlGame: login reply of {} bytes could not be deciphered ({})", r.body.size(),
                                e.what());
            }
            return;
        case Kind::Async:
            if (!r.ok()) {
                eng::log::debug("VlGame: request failed: {}", describe(r));
                if (p.error) p.error();
                return;
            }
            // An empty body counts as success and is passed on without deciphering.
            if (r.body.empty()) {
                if (p.ok) p.ok(r.body);
                return;
            }
            // Deciphering is tried first, and a body that fails is delivered as received. The
            // callback runs outside the try block, so an exception of its own is not mistaken for
            // a failed decipher.
            std::string text;
            try {
                text = _decrypt(r.body, _secretServer);
            } catch (const std::runtime_error&) {
                text = r.body;
            }
            if (p.ok) p.ok(text);
            return;
    }
}

void VlGame::login(OkCallback cbOk, ErrorCallback cbError) {
    // When nothing can be sent, cbError runs before login() returns, not in a later frame.
    if (!ready_to_send("login")) {
        if (cbError) cbError();
        return;
    }
    send_timed(Kind::Login, _url("login"), std::move(cbOk), std::move(cbError), nullptr, kLoginTimeout);
}

void VlGame::reqAsync(const std::string& action, const std::string& ext, OkCallback cbOk,
                      ErrorCallback cbError, ErrorCallback cbTimeOut, int timeout) {
    if (!ready_to_send("request")) {
        if (cbError) cbError();
        return;
    }
    // A negative timeout is raised to 0. At most one of the three callbacks runs.
    send_timed(Kind::Async, _url(action, ext), std::move(cbOk), std::move(cbError), std::move(cbTimeOut),
               std::max(timeout, 0));
}

void VlGame::reqAsync(const std::string& action, const std::string& ext) {
    reqAsync(action, ext, nullptr, nullptr, nullptr, 5);
}

void VlGame::report(const std::string& ext, const std::string& evt) {
    report(ext, evt, "");
}

void VlGame::report(const std::string& ext, const std::string& evt, const std::string& datas) {
    if (evt.empty()) return;
    // The debug level is read once a frame (flush_reports): asking the logger costs more than the rest of
    // a report when the call finds it out of cache, as a report usually does.
    if (report_.log) eng::log::debug("VlGame report {}&event={}&data={}", ext, evt, datas);
    if (!report_.sender) {
        if (report_.log) eng::log::debug("VlGame: report before attach; nothing sent");
        return;
    }
    if (!report_.origin) {
        if (report_.log) eng::log::debug("VlGame: report without a server origin (init first); nothing sent");
        return;
    }
    // send() returns false when the limit is reached; the report is then lost, not retried.
    if (!report_.sender->send(ext, evt, datas, report_.max_in_flight)) {
        // With the remainder test below, a line is written at drops 1, 101, 201 and so on.
        auto dropped = reports_->dropped();
        // One line per hundred drops keeps a flood from flooding the log too.
        if (dropped % 100 == 1)
            eng::log::debug("VlGame: {} reports in flight, report dropped ({} so far)", report_.max_in_flight,
                            dropped);
        return;
    }
    schedule_report_wake();
}

void VlGame::schedule_report_wake() {
    // A frame loop that flushes wakes the report thread itself; otherwise one job per frame that reported.
    if (report_.frame_flushes || report_.wake_posted) return;
    report_.wake_posted = true;
    std::weak_ptr<int> life = life_;
    dispatcher_->post([this, life] {
        if (life.expired()) return;
        report_.wake_posted = false;
        // A host that never calls flush_reports() has its log level read again here.
        refresh_report_path();
        if (reports_) reports_->wake();
    });
}

void VlGame::flush_reports() {
    // Stays set from the first call on, so reports no longer post wake jobs and the host must keep
    // calling this each frame.
    report_.frame_flushes = true;
    refresh_report_path();
    if (reports_ && reports_->queued() > 0) reports_->wake();
}

// ---- resumable requests ------------------------------------------------------------------------------

struct VlGame::ResumableState {
    bool done = false;
    eng::HttpResponse response;
};

namespace {
// Ends the transfer when the routine is dropped before its reply arrives.
struct CancelOnExit {
    std::weak_ptr<int> life;
    eng::Http** http;
    eng::HttpRequestId id;
    const bool* done;
    ~CancelOnExit() {
        // The order matters: `http` points at a member of the client, so it may be read only once
        // `life` shows that the attachment still stands. A finished or unsent request has nothing
        // to cancel.
        if (!*done && id != 0 && !life.expired() && *http) (*http)->cancel(id);
    }
};
}  // namespace

eng::Routine VlGame::req(std::string action, std::string ext) {
    // A timeout of 0 selects the default of 5 seconds in run_request().
    return run_request(std::move(action), std::move(ext), "", false, nullptr, nullptr, 0);
}
eng::Routine VlGame::req(std::string action, std::string ext, OkCallback cbOk, ErrorCallback cbError) {
    return run_request(std::move(action), std::move(ext), "", false, std::move(cbOk), std::move(cbError), 0);
}
eng::Routine VlGame::req(std::string action, std::string ext, OkCallback cbOk, ErrorCallback cbError,
                         int timeout) {
    return run_request(std::move(action), std::move(ext), "", false, std::move(cbOk), std::move(cbError),
                       timeout);
}
eng::Routine VlGame::post(std::string action, std::string ext, std::string json, OkCallback cbOk,
                          ErrorCallback cbError) {
    return run_request(std::move(action), std::move(ext), std::move(json), true, std::move(cbOk),
                       std::move(cbError), 0);
}
eng::Routine VlGame::post(std::string action, std::string ext, std::string json, OkCallback cbOk,
                          ErrorCallback cbError, int timeout) {
    return run_request(std::move(action), std::move(ext), std::move(json), true, std::move(cbOk),
                       std::move(cbError), timeout);
}

// The parameters are taken by value so that the coroutine owns them while it is suspended;
// references could outlive the caller's strings.
eng::Routine VlGame::run_request(std::string action, std::string ext, std::string body, bool is_post,
                                 OkCallback cbOk, ErrorCallback cbError, int timeout) {
    auto state = std::make_shared<ResumableState>();
    eng::HttpRequestId id = 0;
    if (ready_to_send(is_post ? "post" : "request")) {
        // This limit belongs to the HTTP transfer; the frame clock and the deadline queue play no
        // part here.
        double seconds = timeout < 1 ? 5.0 : timeout;
        // The routine holds the strong reference. If it is dropped, a late reply finds nothing to
        // lock and is ignored.
        std::weak_ptr<ResumableState> weak = state;
        auto cb = [weak](const eng::HttpResponse& r) {
            if (auto s = weak.lock()) {
                s->response = r;
                s->done = true;
            }
        };
        std::string url = _url(action, ext);
        id = is_post ? http_->post(url, user_agent(), std::move(body), seconds, cb)
                     : http_->get(url, user_agent(), seconds, cb);
        if (id == 0) eng::log::debug("VlGame: request refused, the network queue is full");
    }
    // An unsent request is presented as a finished, failed one, so it skips the wait and shares
    // the failure branch below. The id of 0 there avoids a second log line.
    if (id == 0) {
        state->done = true;
        state->response.error = "not sent";
    }
    // Declared after `state` so that it is destroyed first; its destructor still reads the done
    // flag inside that object.
    CancelOnExit guard{life_, &http_, id, &state->done};
    while (!state->done) co_await eng::wait(0);

    const eng::HttpResponse& r = state->response;
    if (!r.ok()) {
        if (id != 0) eng::log::debug("VlGame: {} failed: {}", action, describe(r));
        if (cbError) cbError();
        co_return;
    }
    if (r.body.empty()) {
        if (cbOk) cbOk(r.body);
        co_return;
    }
    std::string text;
    try {
        text = _decrypt(r.body, _secretServer);
    } catch (const std::runtime_error&) {
        text = r.body;
    }
    if (cbOk) cbOk(text);
}

}  // namespace Vorlin
