#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {
class Http;
}

namespace Vorlin {

// Signs and hands reports to the HTTP client on a thread of its own, so that a report costs the main
// thread no more than queueing its message. Replies still run on the main thread (through the HTTP
// client's dispatcher) and only count the report down. The queue is bounded by the reports in flight.
class ReportSender {
  public:
    // What a report is sent as, fixed when it is made; the client makes a new one when any of it changes.
    struct Identity {
        std::string base;  // the "/log" path
        std::string version, gid, gver, cid, uid;
        std::string secret;
    };
    struct Counters {
        std::atomic<size_t> in_flight{0};  // queued here or waiting for its reply
        std::atomic<std::uint64_t> dropped{0};
    };

    ReportSender(eng::Http& http, double timeout_seconds);
    ~ReportSender();  // stops the thread; reports not yet handed over are dropped
    ReportSender(const ReportSender&) = delete;
    ReportSender& operator=(const ReportSender&) = delete;

    // Main thread. False (and counted as dropped) when max_in_flight reports are already in flight.
    bool send(std::shared_ptr<const Identity> who, long long time_ms, std::string message,
              size_t max_in_flight);
    const Counters& counters() const { return *counters_; }

  private:
    struct Entry {
        std::shared_ptr<const Identity> who;
        long long time_ms = 0;
        std::string message;
    };
    void run();

    eng::Http& http_;
    double timeout_;
    std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> queue_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Vorlin
