/*
 * Runs the whole SDK against a real dev server on loopback and reads back what the server
 * recorded. Game time is simulated but the posts are real HTTP, so the loop steps one frame and
 * then waits for open batches before the clock moves on. The server must be started before the
 * host is created, because its origin goes into the host settings.
 */
#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/http.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/core/zindo_main.h"
#include "sdk/settings/build_settings.h"
#include "sdk_harness.h"
#include "tools/devserver/dev_server.h"

using namespace ZindoNameSpace;

namespace {

TEST(SdkDevServerTest, GameStartBatchThenHeartbeatsReachTheLogEndpoint) {
    fog::BuildSettings settings = fog::BuildSettings::generate(0);
    fog::DevServer server(settings, {});
    // Port 0 lets the system choose a free port, so origin() is only useful after this call.
    server.start(0);

    eng::Dispatcher dispatcher;
    eng::Http http(dispatcher);
    std::string dataDir = sdktest::temp_path("data");
    std::filesystem::create_directories(dataDir);
    eng::Assets assets(FOGBOUND_SOURCE_DIR "/content", dataDir);
    ASSERT_FALSE(assets.device_id().empty());
    ZindoMain::Destroy();
    ZindoHostSettings host;
    host.logOrigin = server.origin();
    ZindoMain::Create({.dispatcher = &dispatcher, .http = &http, .assets = &assets}, host);
    // parse deciphers with this static key, so it has to be the one the generated text was made
    // with.
    ZindoSDKConfig::configKey = settings.sdk_config_key;
    bool done = false;
    ZindoMain::instance->Init(
        ZindoSDKConfig::parse(settings.sdk_config_text, true, BannerPosition::BottomCenter, false),
        [&](std::string) { done = true; });
    sdktest::Frames frames{dispatcher, [](float dt) { ZindoMain::instance->Update(dt); }};
    // Heartbeats at 0, 10 and 30 s; uploads every 5 s. Each post is answered before game time moves on,
    // as it would be at 60 frames a second, so the batches arrive in order.
    for (int f = 0; f < 35 * 60; ++f) {
        frames.one();
        // At most 400 waits of 5 ms, so an unanswered post holds a frame up for about 2 s and not
        // for good.
        for (int wait = 0; wait < 400 && ZindoData::instance().BatchesInFlight() > 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Replies are handed over on this thread through the dispatcher; without this call the
            // batch would stay in flight until the wait ran out.
            dispatcher.run_pending();
        }
    }
    ASSERT_TRUE(done);

    auto batches = server.batches();
    EXPECT_EQ(server.rejected(), 0u);
    const auto& first = batches[0];
    EXPECT_EQ(first["headers"]["x-log-apiversion"], "0.6.0");
    const auto& logs = first["body"]["__logs__"];
    ASSERT_GE(logs.size(), 2u);  // then the advert loads of the first seconds
    EXPECT_EQ(logs[0]["ev"], "game_start");
    EXPECT_EQ(logs[0]["gameName"], "Fogbound");
    auto text = [&](const char* key) { return logs[0].value(key, std::string("<absent>")); };
    EXPECT_EQ(text("package"), "com.fogbound.game");
    // An empty version is left out of the record instead of being sent as an empty string.
    EXPECT_EQ(text("appVersion"), assets.version_text().empty() ? "<absent>" : assets.version_text());
    EXPECT_EQ(text("deviceId"), assets.device_id());
    // rfind from position 0 returning 0 means "starts with": the session id is the device id, an
    // underscore and a further part.
    EXPECT_EQ(text("sessionId").rfind(assets.device_id() + "_", 0), 0u);
    EXPECT_FALSE(logs[0].contains("idfa")) << "desktop has no advertising id";
    EXPECT_FALSE(logs[0].contains("androidId"));
    EXPECT_EQ(logs[0]["value"], R"({"version":"zindo-newpay-v6","debug":"False","secretKey":")" +
                                    settings.sdk_config_text + R"("})");
    EXPECT_EQ(logs[1]["ev"], "heartbeat");
    int heartbeats = 0;
    // Counted over all batches, since the heartbeats at 0, 10 and 30 s go up in different uploads.
    for (const auto& b : batches)
        for (const auto& r : b["body"]["__logs__"]) heartbeats += r["ev"] == "heartbeat";
    EXPECT_EQ(heartbeats, 3);
    // The host points at the dispatcher, HTTP client and assets of this test, so it goes before
    // they do.
    ZindoMain::Destroy();
    server.stop();
}

}  // namespace
