#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/http.h"
#include "engine/routine.h"
#include "sdk/gameserver/report_sender.h"

namespace eng {
class Dispatcher;
class Prefs;
}  // namespace eng

namespace fog {
struct BuildSettings;
}

namespace Vorlin {

// The game's client for its own game server: login, the enciphered user id in stored settings, and signed
// GET reports. Main thread only. Replies come back through the dispatcher in a later frame; frame-time
// time-outs are polled once per frame by a job the client keeps on the dispatcher while anything waits.
// Reports are signed and handed to the HTTP client by a thread of their own (ReportSender), so the game's
// many report calls cost the frame only the copy of a message into a ring; the frame loop wakes that
// thread once per frame (flush_reports). Their transfers time out after 5 s.
//
// Start-up: configure(settings) and attach(http, prefs, dispatcher, frame clock), then init(...) and login.
// Before attach or init, report() only writes a debug line and the request forms fail at once.
class VlGame {
  public:
    using OkCallback = std::function<void(const std::string&)>;
    using ErrorCallback = std::function<void()>;

    // Reports allowed in flight at once; beyond that they are dropped (with a debug line), so a flood while
    // the server is down cannot grow memory.
    static constexpr size_t kDefaultMaxReportsInFlight = 1024;

    static VlGame* instance;  // null until the first getInstance()
    static VlGame& getInstance();

    // Build settings; the secrets are never logged.
    static std::string _secret;
    static std::string _secretLocal;
    static std::string _secretServer;

    VlGame();
    ~VlGame();
    VlGame(const VlGame&) = delete;
    VlGame& operator=(const VlGame&) = delete;

    // Takes the three secrets and the game-server origin of the build.
    void configure(const fog::BuildSettings& settings);
    void configure(std::string secret, std::string secret_local, std::string secret_server,
                   std::string origin);
    // The origin the title screen passes to init().
    const std::string& configured_origin() const { return configured_origin_; }

    // The services outlive the attachment: call detach() before destroying them. frame_time is the engine's
    // frame clock in seconds.
    void attach(eng::Http* http, eng::Prefs* prefs, eng::Dispatcher* dispatcher,
                std::function<double()> frame_time);
    // Cancels everything in flight; no callback of it runs afterwards.
    void detach();
    void set_max_reports_in_flight(size_t n) { report_.max_in_flight = n; }
    // Takes effect at the next attach().
    void set_report_timeout(double seconds) { report_timeout_ = seconds; }
    // Reports one frame can queue before a report waits for the report thread. Takes effect at the next
    // attach().
    void set_report_ring_slots(size_t n) { report_ring_slots_ = n; }

    void init(const std::string& gameId, const std::string& gameVersion, const std::string& channelId,
              const std::string& domain);
    void setdebug(bool debug) { _debug = debug; }
    void setuid(const std::string& uid, bool encrypted);
    const std::string& getuid() const { return _userId; }
    const std::string& getgid() const { return _gameId; }
    const std::string& getgver() const { return _gameVersion; }
    const std::string& getcid() const { return _channelId; }

    void login(OkCallback cbOk, ErrorCallback cbError);

    // Resumable requests: start the returned routine on the frame loop (Scene::start_routine).
    eng::Routine req(std::string action, std::string ext);
    eng::Routine req(std::string action, std::string ext, OkCallback cbOk, ErrorCallback cbError);
    eng::Routine req(std::string action, std::string ext, OkCallback cbOk, ErrorCallback cbError,
                     int timeout);
    eng::Routine post(std::string action, std::string ext, std::string json, OkCallback cbOk,
                      ErrorCallback cbError);
    eng::Routine post(std::string action, std::string ext, std::string json, OkCallback cbOk,
                      ErrorCallback cbError, int timeout);

    void reqAsync(const std::string& action, const std::string& ext, OkCallback cbOk, ErrorCallback cbError,
                  ErrorCallback cbTimeOut, int timeout);
    void reqAsync(const std::string& action, const std::string& ext);

    void report(const std::string& ext, const std::string& evt);
    void report(const std::string& ext, const std::string& evt, const std::string& datas);
    // Lets the report thread send what is queued. The frame loop calls it once per frame (the app as a
    // frame hook), so a report never wakes that thread itself. Until the first call, each frame that
    // reports posts one wake job on the dispatcher instead, so a host that only runs the dispatcher still
    // sends them.
    void flush_reports();

    std::string md5(const std::string& text) const { return _md5(text); }

    // Counters for tests and benchmarks.
    size_t reports_in_flight() const { return reports_ ? reports_->in_flight() : 0; }
    std::uint64_t reports_dropped() const { return reports_ ? reports_->dropped() : 0; }
    size_t requests_waiting() const { return pending_.size(); }
    // Reports queued on this thread that the report thread has not taken yet.
    size_t reports_queued() const { return reports_ ? reports_->queued() : 0; }

    // The wire format. Public so that the dev server and tests speak exactly the same protocol.
    static std::string _encrypt(const std::string& text, const std::string& key);
    // Throws std::runtime_error on malformed Base64, a wrong key, bad padding or a plaintext that is not
    // UTF-8.
    static std::string _decrypt(const std::string& text, const std::string& key);
    static std::string _md5(const std::string& text);
    static std::string _makesign(const std::string& str, const std::string& secret);
    std::string _url(const std::string& action) const { return _url(action, ""); }
    std::string _url(const std::string& action, const std::string& ext) const;
    // The URL of one request; _url fills it from the client's fields and the current time.
    static std::string compose_url(const std::string& base, const std::string& action,
                                   const std::string& version, const std::string& gid,
                                   const std::string& gver, const std::string& cid, const std::string& uid,
                                   long long time_ms, const std::string& ext, const std::string& secret);

  private:
    // What a report call reads, on one line: a frame makes few reports, so each tends to find it cold.
    struct alignas(64) ReportPath {
        ReportSender* sender = nullptr;  // reports_, while attached with a dispatcher
        size_t max_in_flight = kDefaultMaxReportsInFlight;
        bool origin = false;  // _hrefLog is set
        bool log = false;     // the debug log takes debug lines; read again every frame
        bool wake_posted = false;
        bool frame_flushes = false;
    };
    enum class Kind { Login, Async };
    struct Pending {
        Kind kind = Kind::Async;
        eng::HttpRequestId http_id = 0;
        OkCallback ok;
        ErrorCallback error;
        ErrorCallback timed_out;
    };
    struct ResumableState;

    eng::Routine run_request(std::string action, std::string ext, std::string body, bool is_post,
                             OkCallback cbOk, ErrorCallback cbError, int timeout);
    bool ready_to_send(const char* what) const;
    void send_timed(Kind kind, const std::string& url, OkCallback ok, ErrorCallback error,
                    ErrorCallback timed_out, double frame_timeout);
    void on_reply(std::uint64_t token, const eng::HttpResponse& r);
    double clock_now();
    void poll_timeouts();
    void schedule_poll();
    std::string load_uid(const std::string& stored, const std::string& what);
    void refresh_identity();
    void schedule_report_wake();
    void refresh_report_path();

    bool _debug = false;
    std::string _version = "1";
    std::string _origin;
    std::string _href;
    std::string _hrefDev;
    std::string _hrefLog;
    std::string _gameId;
    std::string _gameVersion;
    std::string _channelId;
    std::string _userId = "-1";

    std::string configured_origin_;
    eng::Http* http_ = nullptr;
    eng::Prefs* prefs_ = nullptr;
    std::function<double()> frame_time_;
    // Callbacks posted to the dispatcher hold a weak reference; they do nothing once the client is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    std::unordered_map<std::uint64_t, Pending> pending_;
    using Deadline = std::pair<double, std::uint64_t>;
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<>> deadlines_;
    double last_now_ = 0;
    std::uint64_t next_token_ = 1;
    bool poll_scheduled_ = false;
    double report_timeout_ = 5.0;
    size_t report_ring_slots_ = ReportSender::kDefaultRingSlots;
    eng::Dispatcher* dispatcher_ = nullptr;
    std::unique_ptr<ReportSender> reports_;
    std::shared_ptr<const ReportSender::Identity> identity_;
    ReportPath report_;
};

}  // namespace Vorlin
