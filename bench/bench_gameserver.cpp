// The report call must stay cheap on the main thread and a burst must neither stall frames nor lose
// reports while the server is up. Quantiles are measured per call and per frame and shown as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "engine/http.h"
#include "sdk/gameserver/vl_game.h"
#include "tools/devserver/dev_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

struct Rig {
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    fog::DevServer server{settings, {}};
    eng::Dispatcher dispatcher;
    eng::Http http{dispatcher};
    double now = 0;
    Vorlin::VlGame vl;

    Rig() {
        server.start(0);
        vl.configure(settings);
        vl.attach(&http, nullptr, &dispatcher, [this] { return now; });
        vl.init("20007", "1", "1", server.origin());
    }
    ~Rig() { vl.detach(); }
    // One frame's share of main-thread network work: replies and time-out polls.
    void frame() {
        now += 1.0 / 60.0;
        dispatcher.run_pending();
    }
    void drain() {
        auto end = Clock::now() + std::chrono::seconds(30);
        while (vl.reports_in_flight() > 0 && Clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

// One report call as the game makes it (card id and day), timed individually. Reports go out 50 per frame
// so that the bound on reports in flight is never what is measured.
void BM_ReportCall(benchmark::State& state) {
    Rig rig;
    std::vector<double> us;
    us.reserve(20000);
    for (auto _ : state) {
        for (int f = 0; f < 400; ++f) {
            for (int i = 0; i < 50; ++i) {
                auto t0 = Clock::now();
                rig.vl.report("", "Add_Card", "10000000000011" + std::to_string(f));
                us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
            rig.frame();
            while (rig.vl.reports_in_flight() > 100) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                rig.frame();
            }
        }
    }
    rig.drain();
    state.counters["median_us"] = quantile(us, 0.5);
    state.counters["p99_us"] = quantile(us, 0.99);
    state.counters["dropped"] = static_cast<double>(rig.vl.reports_dropped());
}
BENCHMARK(BM_ReportCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// 10,000 reports at range(0) per frame, frames paced at 60 per second; every one must reach the server.
// A frame's cost is its main-thread work: the report calls and the replies run through the dispatcher.
void BM_ReportBurst(benchmark::State& state) {
    Rig rig;
    constexpr int kReports = 10000;
    const int per_frame = static_cast<int>(state.range(0));
    std::vector<double> frame_ms;
    for (auto _ : state) {
        int sent = 0;
        auto next = Clock::now();
        auto give_up = Clock::now() + std::chrono::seconds(60);
        while ((sent < kReports || rig.vl.reports_in_flight() > 0) && Clock::now() < give_up) {
            auto t0 = Clock::now();
            for (int i = 0; i < per_frame && sent < kReports; ++i, ++sent)
                rig.vl.report("", "Add_Card", "10000000000011" + std::to_string(sent));
            rig.frame();
            frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    auto end = Clock::now() + std::chrono::seconds(10);
    while (rig.server.events().size() < kReports && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state.counters["delivered"] = static_cast<double>(rig.server.events().size());
    state.counters["dropped"] = static_cast<double>(rig.vl.reports_dropped());
    state.counters["frame_median_ms"] = quantile(frame_ms, 0.5);
    state.counters["frame_p99_ms"] = quantile(frame_ms, 0.99);
    state.counters["frame_max_ms"] = quantile(frame_ms, 1.0);
}
BENCHMARK(BM_ReportBurst)->Arg(20)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
