#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace eng {
class Http;
}

namespace Vorlin {

// Signs and hands reports to the HTTP client on a thread of its own, so that a report costs the main
// thread no more than copying its message into a preallocated ring. The thread is not woken per report:
// the frame loop calls wake() once per frame and the thread then sends everything queued, in order.
// Replies still run on the main thread (through the HTTP client's dispatcher) and only count the report
// down. The reports queued are bounded by the reports in flight.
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

    // A message up to this size is copied into its ring slot (one cache line); a longer one goes through a
    // heap string kept beside the slot.
    static constexpr size_t kInlineMessage = 44;
    static constexpr size_t kDefaultRingSlots = 1024;

    // ring_slots is rounded up to a power of two.
    ReportSender(eng::Http& http, double timeout_seconds, size_t ring_slots = kDefaultRingSlots);
    // Stops the thread; reports queued and not yet handed over are counted as dropped (with a debug line).
    ~ReportSender();
    ReportSender(const ReportSender&) = delete;
    ReportSender& operator=(const ReportSender&) = delete;

    // Main thread. Queues ext + "&event=" + evt + "&data=" + data. False (and counted as dropped) when
    // max_in_flight reports are already in flight. When the ring is full the sender is woken at once and
    // the call waits for a free slot, so nothing is lost and the order holds.
    bool send(const std::shared_ptr<const Identity>& who, long long time_ms, std::string_view ext,
              std::string_view evt, std::string_view data, size_t max_in_flight);
    // Any thread: lets the sender thread go through what is queued. Once per frame is enough.
    void wake();
    const Counters& counters() const { return *counters_; }
    // Main thread: queued and not yet taken by the sender thread.
    size_t queued() const {
        return static_cast<size_t>(head_.load(std::memory_order_relaxed) -
                                   tail_.load(std::memory_order_acquire));
    }
    std::uint64_t ring_full_waits() const { return full_waits_; }

  private:
    struct alignas(64) Slot {
        const Identity* who = nullptr;  // kept alive by identities_
        long long time_ms = 0;
        std::uint32_t size = 0;
        char text[kInlineMessage];
    };
    void run();
    void send_slot(std::uint64_t at, std::string& message, std::string& url);

    eng::Http& http_;
    double timeout_;
    std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
    std::vector<Slot> ring_;
    std::vector<std::string> spill_;  // per slot, the message when it is longer than text
    // Every identity a queued report may point at; the client makes a new one only on init or a new uid.
    std::vector<std::shared_ptr<const Identity>> identities_;
    size_t mask_ = 0;
    // head_ is written by the main thread only, tail_ by the sender thread only.
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
    alignas(64) std::uint64_t full_waits_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_cv_;
    bool woken_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Vorlin
