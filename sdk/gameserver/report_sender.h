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

#include "sdk/gameserver/report_clock.h"

namespace eng {
class Http;
}

namespace Vorlin {

// Signs and hands reports to the HTTP client on a thread of its own, so that a report costs the main
// thread no more than copying its message into a preallocated ring. The thread is not woken per report:
// the frame loop calls wake() once per frame, which hands it everything queued, and it sends them in order.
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
    // Shared with the reply callbacks, which may outlive the sender. A report call touches neither: it
    // counts what it queued on a line of its own and reads done only when the count nears the bound.
    struct Counters {
        std::atomic<std::uint64_t> done{0};  // queued reports that got their reply, failed or were dropped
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

    // Main thread: what the reports from now on are sent as. Reports already queued keep theirs.
    void set_identity(std::shared_ptr<const Identity> who);
    // Main thread. Queues ext + "&event=" + evt + "&data=" + data under the identity last set. False (and
    // counted as dropped) when max_in_flight reports are already in flight or no identity was set. When
    // the ring is full the sender is woken at once and the call waits for a free slot, so nothing is lost
    // and the order holds. The report's time is the time of this call.
    bool send(std::string_view ext, std::string_view evt, std::string_view data, size_t max_in_flight);
    // Main thread: hands what is queued to the sender thread and wakes it. Once per frame is enough.
    void wake();
    // Main thread: queued here or waiting for its reply.
    size_t in_flight() const {
        return static_cast<size_t>(main_.head - counters_->done.load(std::memory_order_acquire));
    }
    std::uint64_t dropped() const { return counters_->dropped.load(std::memory_order_relaxed); }
    // Main thread: queued and not yet taken by the sender thread.
    size_t queued() const { return static_cast<size_t>(main_.head - tail_.load(std::memory_order_acquire)); }
    std::uint64_t ring_full_waits() const { return main_.full_waits; }

  private:
    struct alignas(64) Slot {
        const Identity* who = nullptr;  // kept alive by identities_
        std::uint64_t stamp = 0;        // ReportClock
        std::uint32_t size = 0;
        char text[kInlineMessage];
    };
    void run();
    void send_slot(std::uint64_t at, const ReportClock::Batch& clock, std::string& message, std::string& url);
    void publish() { published_.store(main_.head, std::memory_order_release); }

    eng::Http& http_;
    double timeout_;
    std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
    std::vector<Slot> ring_;
    std::vector<std::string> spill_;  // per slot, the message when it is longer than text
    // Every identity a queued report may point at; the client makes a new one only on init or a new uid.
    std::vector<std::shared_ptr<const Identity>> identities_;
    size_t mask_ = 0;  // fixed once made, for the sender thread
    ReportClock clock_;
    // What a report call reads and writes besides its slot, on one line that the sender thread never
    // touches: the reports queued are handed over in wake(), not one by one, and the sender's tail is
    // read only when the ring looks full.
    struct alignas(64) Producer {
        std::uint64_t head = 0;       // next slot to fill; also every report queued so far
        std::uint64_t done_seen = 0;  // counters->done when last read; it only grows
        std::uint64_t tail_seen = 0;  // the sender's tail when last read; it only grows
        Slot* ring = nullptr;
        size_t mask = 0;
        Counters* counters = nullptr;
        const Identity* who = nullptr;  // the last one set, kept alive by identities_
        std::uint64_t full_waits = 0;
        bool counter = false;  // clock_.uses_counter()
    } main_;
    // Written by the main thread in wake(), read by the sender thread.
    alignas(64) std::atomic<std::uint64_t> published_{0};
    // Written by the sender thread only.
    alignas(64) std::atomic<std::uint64_t> tail_{0};
    alignas(64) std::mutex mutex_;
    std::condition_variable wake_cv_;
    bool woken_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Vorlin
