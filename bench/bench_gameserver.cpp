// The report call must stay cheap on the main thread and a burst must neither stall frames nor lose
// reports while the server is up. Quantiles are measured per call and per frame and shown as counters.
// BM_ReportCallLockedQueue keeps the earlier hand-over (a locked queue of heap messages, the thread woken
// when the queue was empty) beside the ring, on the same calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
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
    // One frame's share of main-thread network work: the frame's reports handed to their thread (the
    // app's frame hook), replies and time-out polls.
    void frame() {
        now += 1.0 / 60.0;
        vl.flush_reports();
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

// The data of 50 reports a frame for 400 frames, made before the clock runs so only the call is timed.
std::vector<std::string> report_data() {
    std::vector<std::string> data;
    for (int f = 0; f < 400; ++f)
        for (int i = 0; i < 50; ++i) data.push_back("10000000000011" + std::to_string(f));
    return data;
}

// Per-call times of the 50 calls of each frame. The first call of a frame finds its data and the ring
// cold after the frame's other work; "floor" times a bare copy of that call's data just before it, which
// is what the machine charges for touching it at all.
struct CallTimes {
    std::vector<double> all, warm, first, floor;
    CallTimes() { all.reserve(20000); }
    template <class Call>
    void frame(const std::vector<std::string>& data, size_t& n, Call&& call) {
        char buf[64];
        auto t0 = Clock::now();
        std::memcpy(buf, data[n].data(), std::min(data[n].size(), sizeof buf));
        benchmark::DoNotOptimize(buf);
        floor.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        for (int i = 0; i < 50; ++i) {
            t0 = Clock::now();
            call(data[n++]);
            double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            all.push_back(us);
            (i == 0 ? first : warm).push_back(us);
        }
    }
    void put(benchmark::State& state) const {
        state.counters["median_us"] = quantile(all, 0.5);
        state.counters["p99_us"] = quantile(all, 0.99);
        state.counters["max_us"] = quantile(all, 1.0);
        state.counters["warm_p99_us"] = quantile(warm, 0.99);
        state.counters["first_median_us"] = quantile(first, 0.5);
        state.counters["floor_first_median_us"] = quantile(floor, 0.5);
    }
};

// One report call as the game makes it (card id and day), timed individually. Reports go out 50 per frame
// so that the bound on reports in flight is never what is measured.
void BM_ReportCall(benchmark::State& state) {
    Rig rig;
    const std::vector<std::string> data = report_data();
    CallTimes times;
    for (auto _ : state) {
        size_t n = 0;
        for (int f = 0; f < 400; ++f) {
            times.frame(data, n, [&](const std::string& d) { rig.vl.report("", "Add_Card", d); });
            rig.frame();
            while (rig.vl.reports_in_flight() > 100) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                rig.frame();
            }
        }
    }
    rig.drain();
    times.put(state);
    state.counters["dropped"] = static_cast<double>(rig.vl.reports_dropped());
}
BENCHMARK(BM_ReportCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The earlier hand-over: the message built in a heap string, the identity shared, a locked queue, and the
// sender thread woken whenever the queue was empty. Its thread signs as the real one does but sends
// nothing; the frame is paced as in BM_ReportCall.
class LockedQueue {
  public:
    struct Entry {
        std::shared_ptr<const Vorlin::ReportSender::Identity> who;
        long long time_ms = 0;
        std::string message;
    };
    LockedQueue() : thread_([this] { run(); }) {}
    ~LockedQueue() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void send(std::shared_ptr<const Vorlin::ReportSender::Identity> who, const std::string& ext,
              const std::string& evt, const std::string& data) {
        std::string message;
        message.reserve(ext.size() + evt.size() + data.size() + 14);
        message += ext;
        message += "&event=";
        message += evt;
        message += "&data=";
        message += data;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        bool was_empty = false;
        {
            std::lock_guard lock(mutex_);
            was_empty = queue_.empty();
            queue_.push_back({std::move(who), ms, std::move(message)});
        }
        if (was_empty) wake_.notify_one();
    }
    size_t signed_count() const { return signed_.load(); }

  private:
    void run() {
        std::vector<Entry> batch;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                batch.swap(queue_);
            }
            for (Entry& e : batch) {
                const auto& who = *e.who;
                benchmark::DoNotOptimize(Vorlin::VlGame::compose_url(who.base, "report", who.version, who.gid,
                                                                     who.gver, who.cid, who.uid, e.time_ms,
                                                                     e.message, who.secret));
                signed_.fetch_add(1);
            }
            batch.clear();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> queue_;
    bool stop_ = false;
    std::atomic<size_t> signed_{0};
    std::thread thread_;
};

void BM_ReportCallLockedQueue(benchmark::State& state) {
    auto who = std::make_shared<Vorlin::ReportSender::Identity>();
    who->base = "http://127.0.0.1:1/log";
    // One string copied into each: gcc 12 at -O2 and above wrongly flags a literal assigned through each
    // pointer of the list as an overlapping copy (-Wrestrict).
    const std::string one = "1";
    for (std::string* field : {&who->version, &who->gid, &who->gver, &who->cid}) *field = one;
    who->uid = "123456789";
    who->secret = "SigningSecretForBench024";
    const std::shared_ptr<const Vorlin::ReportSender::Identity> identity = who;
    const std::vector<std::string> data = report_data();
    const std::string ext, evt = "Add_Card";
    CallTimes times;
    LockedQueue queue;
    for (auto _ : state) {
        size_t n = 0;
        for (int f = 0; f < 400; ++f) {
            times.frame(data, n, [&](const std::string& d) { queue.send(identity, ext, evt, d); });
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    while (queue.signed_count() < data.size()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    times.put(state);
}
BENCHMARK(BM_ReportCallLockedQueue)->Iterations(1)->Unit(benchmark::kMillisecond);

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
