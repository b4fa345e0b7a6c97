/*
 * Holds the start and stop steps that run_game needs around the engine: loading the game content,
 * collecting the platform's services, and connecting and disconnecting the game-server client and
 * the SDK. The services are passed on as raw pointers that the Platform owns, so it must stay
 * alive until stop_publisher_services has run.
 */
#include "app/game_setup.h"

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "sdk/ads/house_ad_overlay.h"
#include "sdk/ads/house_ads.h"
#include "sdk/core/zindo_main.h"
#include "sdk/core/zindo_sdk_config.h"
#include "sdk/gameserver/vl_game.h"

// Any reported problem makes the load fail, even if tables were produced. values is written only
// on success, so a failed call leaves the caller's copy as it was.
std::optional<fog::ContentTables> app::load_checked_content(const eng::Assets& assets,
                                                            fog::SceneValues& values,
                                                            std::string* first_problem) {
    std::vector<std::string> problems;
    std::optional<fog::SceneValues> scene;
    auto tables = fog::load_content(assets, &scene, &problems);
    for (const auto& p : fog::bounded_problems(problems))
        std::fprintf(stderr, "fogbound: content: %s\n", p.c_str());
    // Taken from the full list, not the bounded one that is printed; it stays untouched when there
    // are no problems.
    if (first_problem && !problems.empty()) *first_problem = problems.front();
    if (!tables || !scene || !problems.empty()) return std::nullopt;
    values = *scene;
    return tables;
}

eng::Services app::platform_services(Platform& platform, eng::Audio& audio) {
    eng::Services services;
    services.assets = platform.assets.get();
    services.prefs = platform.prefs.get();
    services.dispatcher = &platform.dispatcher;
    services.http = platform.http.get();
    services.audio = &audio;
    return services;
}

void app::start_publisher_services(eng::Engine& engine, Platform& platform, std::uint64_t seed) {
    const fog::BuildSettings& bs = platform.settings;
    auto& vl = Vorlin::VlGame::getInstance();
    vl.configure(bs.secret, bs.secret_local, bs.secret_server, bs.game_server_origin);
    // The clock asks the engine for its scene on each call, so it follows scene changes and reads
    // 0 while there is none.
    vl.attach(platform.http.get(), platform.prefs.get(), &platform.dispatcher,
              [&engine] { return engine.scene() ? engine.scene()->time() : 0.0; });

    ZindoNameSpace::ZindoPlatform zp{&platform.dispatcher, platform.http.get(), platform.prefs.get(),
                                     platform.assets.get()};
    ZindoNameSpace::ZindoHostSettings hs;
    hs.logOrigin = bs.log_origin;
    hs.attributionFile = bs.attribution_file;
    hs.ads.fill = bs.ads_fill;
    hs.ads.latencySeconds = bs.ads_latency_seconds;
    hs.ads.failRate = bs.ads_fail_rate;
    hs.ads.countdownSeconds = bs.ads_countdown_seconds;
    hs.ads.dailyRevivals = bs.ads_daily_revivals;
    hs.ads.dailyFreeCoins = bs.ads_daily_free_coins;
    // run_game gives the engine this same seed, so one number covers both.
    hs.ads.seed = seed;
    ZindoNameSpace::ZindoSDKConfig::configKey = bs.sdk_config_key;
    ZindoNameSpace::ZindoMain& sdk = ZindoNameSpace::ZindoMain::Create(zp, hs);
    // The presenter also gets a function rather than a scene pointer, which would go stale at the
    // next scene change.
    ZindoNameSpace::HouseAds::instance().set_presenter(
        std::make_shared<ZindoNameSpace::HouseAdOverlayPresenter>([&engine] { return engine.scene(); }));
    // Both hooks hold references to objects that live outside the engine, so no frame may run once
    // stop_publisher_services has destroyed the SDK.
    engine.add_frame_hook([&sdk](float dt) { sdk.Update(dt); });
    // The frame's reports go to their thread in one wake.
    engine.add_frame_hook([&vl](float) { vl.flush_reports(); });
}

void app::stop_publisher_services(Platform& platform, std::chrono::milliseconds wait) {
    auto& vl = Vorlin::VlGame::getInstance();
    // Keeps sending and running dispatcher work until no report is in flight or the deadline
    // passes. With a wait of one second and 5 ms sleeps that is at most about 200 rounds; a wait
    // of zero skips the loop.
    for (auto until = std::chrono::steady_clock::now() + wait;
         vl.reports_in_flight() > 0 && std::chrono::steady_clock::now() < until;) {
        vl.flush_reports();
        platform.dispatcher.run_pending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Runs even if reports are still in flight at the deadline, so quitting is not held up by a
    // slow server.
    vl.detach();
    ZindoNameSpace::ZindoMain::Destroy();
}
