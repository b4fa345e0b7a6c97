#include "sdk/gameserver/report_clock.h"

#include <cmath>
#include <fstream>
#include <string>

#ifdef VORLIN_REPORT_COUNTER
#include <cpuid.h>
#endif

namespace Vorlin {

namespace {

// The counter is used only where it ticks at one rate whatever the core's speed and sleep state (the
// processor says so) and the system keeps its own time by it (so it is also in step across cores).
bool counter_usable() {
#ifdef VORLIN_REPORT_COUNTER
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0x80000007, &a, &b, &c, &d) || (d & (1u << 8)) == 0) return false;
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return source >> name && name == "tsc";
#else
    return false;
#endif
}

std::int64_t ns_of(auto time_point) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time_point.time_since_epoch()).count();
}

}  // namespace

ReportClock::ReportClock() : counter_(counter_usable()) {
    if (counter_) start_ = read_pair();
}

ReportClock::Pair ReportClock::read_pair() {
    Pair best;
#ifdef VORLIN_REPORT_COUNTER
    // The counter read on both sides of the clocks; the tightest of a few tries, so that a pair is not
    // skewed by the thread being interrupted between its reads.
    std::uint64_t best_gap = ~std::uint64_t{0};
    for (int i = 0; i < 4; ++i) {
        std::uint64_t before = __rdtsc();
        auto steady = std::chrono::steady_clock::now();
        auto system = std::chrono::system_clock::now();
        std::uint64_t after = __rdtsc();
        if (after - before < best_gap) {
            best_gap = after - before;
            best = {before + (after - before) / 2, ns_of(steady), ns_of(system)};
        }
    }
#endif
    return best;
}

ReportClock::Batch ReportClock::batch() {
    if (!counter_) return {};
    const Pair now = read_pair();
    if (now.ticks < start_.ticks) start_ = now;
    return between(start_, now);
}

ReportClock::Batch ReportClock::between(const Pair& start, const Pair& now) {
    Batch b;
    b.counter_ = true;
    b.ticks_ = now.ticks;
    b.system_ns_ = now.system_ns;
    b.start_system_ns_ = start.system_ns;
    // The scale over the whole time since the start. A stamp is never older than the start, so the error
    // of a time stays within the few ticks by which the reads of a pair are apart.
    if (now.ticks > start.ticks && now.steady_ns > start.steady_ns)
        b.ns_per_tick_ = static_cast<double>(now.steady_ns - start.steady_ns) /
                         static_cast<double>(now.ticks - start.ticks);
    return b;
}

long long ReportClock::Batch::utc_ms(std::uint64_t stamp) const {
    if (!counter_) return static_cast<long long>(stamp);
    // Signed: a stamp may be taken after the batch's reads.
    const auto ago_ticks = static_cast<std::int64_t>(ticks_ - stamp);
    const double ago_ns = static_cast<double>(ago_ticks) * ns_per_tick_;
    std::int64_t ns = system_ns_;
    // From after the clock's start (a millisecond of reading slack) up to a minute after the batch: a
    // batch takes far less than that to send.
    constexpr double kMs = 1e6;
    if (ago_ns <= static_cast<double>(system_ns_ - start_system_ns_) + kMs && ago_ns >= -60e3 * kMs)
        ns -= std::llround(ago_ns);
    return static_cast<long long>(ns >= 0 ? ns / 1000000 : -((-ns + 999999) / 1000000));
}

}  // namespace Vorlin
