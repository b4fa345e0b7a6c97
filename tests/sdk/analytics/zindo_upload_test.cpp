/*
 * Sends analytics batches over HTTP to a server owned by the fixture, and checks what arrives, how
 * failures are retried and that a stalled server does not hold up the game. Log queues a record,
 * UpdateSend picks it up in a later frame, and the outcome shows in the server's list, the log and
 * the number of batches in flight. Game time moves only with frames while the network runs in real
 * time, so tests have to bring the two together.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/http.h"
#include "log_server.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/analytics/zindo_log_info.h"
#include "sdk/core/zindo_common.h"
#include "sdk/core/zindo_main.h"
#include "sdk_harness.h"

using namespace ZindoNameSpace;

namespace {

class ZindoUploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZindoNameSpace::ResetSdk();
        ZindoCommon::SetPlatform({.dispatcher = &dispatcher, .http = &http});
        ZindoData::instance().postHost = server.origin();
        log = sdktest::capture_log();
        // With debug output on, the check that the body stays out of the log covers the debug
        // messages too.
        ZindoCommon::SetDebug(true);
    }
    void TearDown() override {
        ZindoLogInfo::Current.reset();
        // Done while server, dispatcher and http still exist, since the SDK was given the
        // addresses of the last two.
        ZindoNameSpace::ResetSdk();
    }

    sdktest::LogServer server;
    eng::Dispatcher dispatcher;
    eng::Http http{dispatcher};
    sdktest::Frames frames{dispatcher, [](float dt) {
                               ZindoCommon::Advance(dt);
                               ZindoData::instance().UpdateSend();
                           }};
    std::shared_ptr<sdktest::CaptureSink> log;
};

TEST_F(ZindoUploadTest, BatchArrivesWithItsHeadersAndAsciiBody) {
    auto info = std::make_shared<ZindoLogInfo>();
    info->gameName = "Brouillard \xC3\xA9t\xC3\xA9 \xE9\x9C\xA7";
    ZindoLogInfo::Current = info;
    ZindoData::instance().Log("game_start", ZindoParams{{"version", "zindo-newpay-v6"}});
    ASSERT_TRUE(frames.until([&] { return log->contains("ZindoData send success"); }, 600, true));
    auto uploads = server.received();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& u = uploads[0];
    EXPECT_EQ(u.contentType, "application/json;charset=utf-8");
    EXPECT_EQ(u.apiVersion, "0.6.0");
    EXPECT_EQ(u.rawSize, std::to_string(u.body.size()));
    // Stricter than plain ASCII: control characters and line breaks fail as well. The unsigned
    // type keeps bytes above 127 from turning negative.
    for (unsigned char c : u.body) ASSERT_TRUE(c >= 32 && c <= 126) << "byte " << int(c);
    EXPECT_NE(u.body.find(R"("gameName":"Brouillard \u00e9t\u00e9 \u9727")"), std::string::npos) << u.body;
    auto doc = nlohmann::json::parse(u.body);
    EXPECT_EQ(doc["__logs__"][0]["ev"], "game_start");
    EXPECT_EQ(doc["__logs__"][0]["value"], R"({"version":"zindo-newpay-v6"})");
    EXPECT_FALSE(log->contains("zindo-newpay-v6")) << "the body is not written to the log";
}

TEST_F(ZindoUploadTest, FailingServerGetsFourAttemptsThreeSecondsApartThenTheBatchIsDropped) {
    server.status = 500;
    ZindoData::instance().Log("e");
    std::vector<double> arrivals;
    // Attempts fall near 3, 6, 9 and 12 s, so 30 s is long enough to catch a fifth that should not
    // happen.
    for (int f = 0; f < 60 * 30 && arrivals.size() < 5; ++f) {
        auto before = server.received().size();
        frames.one();
        // Each attempt is answered before the game moves on, so arrival times are exact frames.
        for (int wait = 0; wait < 200 && ZindoData::instance().BatchesInFlight() && http.in_flight(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // GameTime stands still during the wait above, which lasts at most 200 times 5 ms, so real
        // network delay does not blur the gaps.
        if (server.received().size() != before) arrivals.push_back(ZindoCommon::GameTime());
    }
    ASSERT_EQ(arrivals.size(), 4u);
    for (size_t i = 1; i < arrivals.size(); ++i) EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 3.0, 2.0 / 60);
    EXPECT_TRUE(frames.until([&] { return ZindoData::instance().BatchesInFlight() == 0; }, 60, true));
    EXPECT_TRUE(log->contains("ZindoData send fail and all retry"));
    EXPECT_TRUE(log->contains("500"));
}

TEST_F(ZindoUploadTest, SlowServiceNeverBlocksFramesNorGrowsTheQueue) {
    server.hold = true;
    // 500 more than the queue holds; the surplus is refused while the rest waits for the upload
    // checks.
    for (int i = 0; i < 1500; ++i) ZindoData::instance().Log("e");
    frames.seconds(60);  // twelve upload checks while the first answers hang
    EXPECT_GE(ZindoData::instance().BatchesInFlight(), 1u);
    EXPECT_LE(ZindoData::instance().QueueCount(), 1000u);
    // Fills the queue again after batches have left it, to show that unanswered batches do not
    // loosen the limit.
    for (int i = 0; i < 2000; ++i) ZindoData::instance().Log("e");
    EXPECT_LE(ZindoData::instance().QueueCount(), 1000u);
    // Lets the held answers go before the fixture is taken down.
    server.release();
}

}  // namespace
