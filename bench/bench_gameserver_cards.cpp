// Registering 1,000 cards with reports on (client attached to the dev server on loopback) and off (client
// not attached, so a report stops after building its message). Each registration reports "Add_Card".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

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

}  // namespace

BENCHMARK_MAIN();
