#pragma once
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define VORLIN_REPORT_COUNTER 1
#endif

namespace Vorlin {

// The time of a report: stamped on the main thread for almost nothing, turned into UTC milliseconds on the
// report thread. Reading the system clock costs the first report of a frame more than the rest of the call
// together, because the clock's pages are out of cache by then. Where the processor's time-stamp counter
// runs at a constant rate and the system itself keeps time by it, a stamp is that counter and costs no
// memory access; elsewhere a stamp is the system clock's milliseconds.
class ReportClock {
  public:
    // Reads the counter and the clocks once, the start of the counter's scale.
    ReportClock();
    bool uses_counter() const { return counter_; }

    // Any thread; counter is uses_counter(), kept by the caller where it reads it anyway.
    static std::uint64_t stamp(bool counter) {
#ifdef VORLIN_REPORT_COUNTER
        if (counter) return __rdtsc();
#endif
        (void)counter;
        return static_cast<std::uint64_t>(system_ms());
    }
    static long long system_ms() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // The counter and the clocks read at one moment.
    struct Pair {
        std::uint64_t ticks = 0;
        std::int64_t steady_ns = 0;
        std::int64_t system_ns = 0;
    };

    // The clocks read once, for turning the stamps of one batch into times.
    class Batch {
      public:
        // The UTC milliseconds of a stamp, taken before or after the batch. A stamp that cannot be from
        // the clock's time (the counter restarted, as some machines do when they sleep) gets the batch's
        // own time.
        long long utc_ms(std::uint64_t stamp) const;

      private:
        friend class ReportClock;
        bool counter_ = false;
        std::uint64_t ticks_ = 0;
        std::int64_t system_ns_ = 0;
        std::int64_t start_system_ns_ = 0;
        double ns_per_tick_ = 0;
    };
    // Report thread only. Starts the scale again when the counter went back.
    Batch batch();
    // The scale between two readings, for counter stamps.
    static Batch between(const Pair& start, const Pair& now);

  private:
    static Pair read_pair();

    bool counter_ = false;
    Pair start_;
};

}  // namespace Vorlin
