// Registering 1,000 cards with reports on (client attached to the dev server on loopback) and off (client
// not attached, so a report stops after its first checks). Each registration reports "Add_Card".
// BM_ReportInGameFrame times single report calls where the game makes them: inside the frame of a
// 2,000-card board, after the scene's own work, with the network work of the real frame loop around it and
// the thread asleep between frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "app/sdk_publisher.h"
#include "bench/bench_game.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "game/core/card.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/scenes/game_scene.h"
#include "sdk/gameserver/vl_game.h"
#include "tools/devserver/dev_server.h"

namespace {

struct Game : fogbench::BenchGame {
    Game() : BenchGame("fogbound_bench_gameserver_cards") {}
    fog::Card& spawn(eng::Vec3 at) {
        eng::GameObject& obj = engine->scene()->instantiate(gc().card, at);
        fog::Card& c = *obj.get<fog::Card>();
        c.spawn_pos = at;
        c.Init("43010000000003", "0");
        return c;
    }
};

void BM_Register1000Cards(benchmark::State& state) {
    const bool reports_on = state.range(0) != 0;
    Game g;
    app::SdkPublisher publisher{""};  // reports reach the game-server client as in the program
    g.gc().publisher = &publisher;
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    fog::DevServer server(settings, {});
    server.start(0);
    eng::Dispatcher net_dispatcher;
    eng::Http http(net_dispatcher);
    double now = 0;
    auto& vl = Vorlin::VlGame::getInstance();
    vl.detach();
    if (reports_on) {
        vl.configure(settings);
        vl.attach(&http, nullptr, &net_dispatcher, [&] { return now; });
        vl.init("20007", "1", "1", server.origin());
    }
    std::vector<fog::Card*> made;
    for (int i = 0; i < 1000; ++i) made.push_back(&g.spawn({0, 0, 0}));
    auto drain = [&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (vl.reports_in_flight() > 0 && std::chrono::steady_clock::now() < end) {
            now += 1.0 / 60;
            vl.flush_reports();  // the program's frame hook
            net_dispatcher.run_pending();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    for (auto _ : state) {
        for (fog::Card* c : made) g.gc().Add_Card_To_All(*c);
        state.PauseTiming();
        drain();
        for (fog::Card* c : made) g.gc().Dis_Card_To_All(*c, false);
        drain();
        state.ResumeTiming();
    }
    state.counters["dropped"] = static_cast<double>(vl.reports_dropped());
    vl.detach();
}
BENCHMARK(BM_Register1000Cards)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("reports")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(30);

// A timer that leaves the C library's clock alone: timing with the clock would warm, right before each
// call, the clock pages that the report reads for its time. The processor's cycle counter where there is
// one, scaled to the steady clock over the whole run.
struct CycleTimer {
    std::chrono::steady_clock::time_point wall0 = std::chrono::steady_clock::now();
    std::uint64_t tick0 = ticks();
    static std::uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
        unsigned aux = 0;
        return __rdtscp(&aux);
#else
        return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }
    double us_per_tick() const {
        double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall0).count();
        return us / static_cast<double>(ticks() - tick0);
    }
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// The same 1,000 registrations with reports off and on in turn, in one game and one process, so that the
// machine's load drifting between two separate runs does not make the ratio: each iteration registers them
// once through no publisher (an offline scene: the report goes nowhere) and once through the program's
// publisher to the attached client, in turn first and second. The ratio is the median of the iterations'
// own ratios. BM_Register1000Cards times each half after its own kind of pause: the reports-on runs follow
// the processing of the previous run's 1,000 replies, the reports-off runs follow nothing.
void BM_Register1000CardsPaired(benchmark::State& state) {
    Game g;
    app::SdkPublisher publisher{""};
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    fog::DevServer server(settings, {});
    server.start(0);
    eng::Dispatcher net_dispatcher;
    eng::Http http(net_dispatcher);
    double now = 0;
    auto& vl = Vorlin::VlGame::getInstance();
    vl.detach();
    vl.configure(settings);
    vl.attach(&http, nullptr, &net_dispatcher, [&] { return now; });
    vl.init("20007", "1", "1", server.origin());
    std::vector<fog::Card*> made;
    for (int i = 0; i < 1000; ++i) made.push_back(&g.spawn({0, 0, 0}));
    auto drain = [&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (vl.reports_in_flight() > 0 && std::chrono::steady_clock::now() < end) {
            now += 1.0 / 60;
            vl.flush_reports();  // the program's frame hook
            net_dispatcher.run_pending();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    auto registration_us = [&](fog::Publisher* through) {
        g.gc().publisher = through;
        auto t0 = std::chrono::steady_clock::now();
        for (fog::Card* c : made) g.gc().Add_Card_To_All(*c);
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        drain();
        for (fog::Card* c : made) g.gc().Dis_Card_To_All(*c, false);
        drain();
        return us;
    };
    std::vector<double> off, on, ratio;
    bool on_first = false;
    for (auto _ : state) {
        // Turn about, so that neither half always follows the other's network work.
        if (on_first) on.push_back(registration_us(&publisher));
        off.push_back(registration_us(nullptr));
        if (!on_first) on.push_back(registration_us(&publisher));
        ratio.push_back(on.back() / off.back());
        on_first = !on_first;
    }
    g.gc().publisher = nullptr;
    state.counters["off_median_us"] = quantile(off, 0.5);
    state.counters["on_median_us"] = quantile(on, 0.5);
    state.counters["ratio_median"] = quantile(ratio, 0.5);
    state.counters["dropped"] = static_cast<double>(vl.reports_dropped());
    vl.detach();
}
BENCHMARK(BM_Register1000CardsPaired)->Iterations(40)->Unit(benchmark::kMillisecond);

// range(0) reports a frame, each timed on its own, made by a frame hook that runs after the scene's work
// and before the hook that wakes the report thread, as the program installs them. The client shares the
// engine's dispatcher, so replies run in the next frame's dispatcher work as in the program. range(1) = 0
// leaves the client detached: the call then stops after its checks, which is the floor the game pays
// with reports off. "data" is the game's own cost of the call's text (card id and day), made just before.
void BM_ReportInGameFrame(benchmark::State& state) {
    const int per_frame = static_cast<int>(state.range(0));
    const bool reports_on = state.range(1) != 0;
    constexpr int kFrames = 2000;
    Game g;
    const int cols = 50;
    for (int i = 0; i < 2000; ++i) {
        fog::Card& c =
            g.spawn({static_cast<float>(i % cols) * 1.5f - 37, static_cast<float>(i / cols) * 1.8f - 40, 0});
        g.gc().Add_Card_To_All(c);
    }
    g.gc().min_x = -40;
    g.gc().max_x = 40;
    g.gc().min_y = -45;
    g.gc().max_y = 45;
    app::SdkPublisher publisher{""};
    g.gc().publisher = &publisher;
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    fog::DevServer server(settings, {});
    server.start(0);
    eng::Http http(g.dispatcher);
    double now = 0;
    auto& vl = Vorlin::VlGame::getInstance();
    vl.detach();
    if (reports_on) {
        vl.configure(settings);
        vl.attach(&http, nullptr, &g.dispatcher, [&] { return now; });
        vl.init("20007", "1", "1", server.origin());
    }
    std::vector<std::uint64_t> call_ticks, data_ticks;
    call_ticks.reserve(static_cast<size_t>(kFrames * per_frame));
    data_ticks.reserve(call_ticks.capacity());
    CycleTimer timer;
    bool timing = false;
    const fog::Card& card = *g.gc().all_card_list.front();
    g.engine->add_frame_hook([&](float) {
        if (!timing) return;
        for (int i = 0; i < per_frame; ++i) {
            std::uint64_t t0 = CycleTimer::ticks();
            std::string data = card.objectID + std::to_string(g.gc().day_num);
            std::uint64_t t1 = CycleTimer::ticks();
            publisher.report("Add_Card", data);
            std::uint64_t t2 = CycleTimer::ticks();
            data_ticks.push_back(t1 - t0);
            call_ticks.push_back(t2 - t1);
        }
    });
    g.engine->add_frame_hook([&](float) { vl.flush_reports(); });
    g.frames(60);  // arrivals finish, the board settles
    for (auto _ : state) {
        timing = true;
        // Frames start every 2 ms and the thread sleeps in between, as the program waits for the display
        // (at a quicker pace, so that the run stays short and the reports in flight stay far below their
        // bound).
        auto next = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) {
            now += 1.0 / 60;
            g.engine->frame(fogbench::kFrame);
            next += std::chrono::milliseconds(2);
            std::this_thread::sleep_until(next);
        }
        timing = false;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (vl.reports_in_flight() > 0 && std::chrono::steady_clock::now() < end) {
        g.engine->frame(fogbench::kFrame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double scale = timer.us_per_tick();
    std::vector<double> call_us, data_us;
    for (std::uint64_t t : call_ticks) call_us.push_back(static_cast<double>(t) * scale);
    for (std::uint64_t t : data_ticks) data_us.push_back(static_cast<double>(t) * scale);
    state.counters["median_us"] = quantile(call_us, 0.5);
    state.counters["p99_us"] = quantile(call_us, 0.99);
    state.counters["max_us"] = quantile(call_us, 1.0);
    state.counters["data_median_us"] = quantile(data_us, 0.5);
    state.counters["dropped"] = static_cast<double>(vl.reports_dropped());
    vl.detach();
    g.gc().publisher = nullptr;
}
BENCHMARK(BM_ReportInGameFrame)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"per_frame", "reports"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
