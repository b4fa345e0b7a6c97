/*
 * Runs the SDK start-up chain on a simulated clock and checks its order, its first analytics
 * records and what repeated calls do. Each test gets a new host with its own dispatcher; Init
 * starts the chain and returns, and the frame helper steps ZindoMain::Update until the callback
 * arrives. Results are read from the captured log, the analytics queue and the house adverts,
 * which are singletons, so the host is destroyed before and after each test.
 */
#include "sdk/core/zindo_main.h"

#include <gtest/gtest.h>

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk_harness.h"

using namespace ZindoNameSpace;

namespace {

std::string field(const ZindoRecord& r, const std::string& key) {
    for (const auto& [k, v] : r)
        if (k == key) return v;
    // A marker instead of an empty string, so that a missing field and an empty one look different
    // in a failed check.
    return "<absent>";
}

class ZindoMainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Create hands back a host that already exists and drops the new settings, so an old one
        // has to go first.
        ZindoMain::Destroy();
        log = sdktest::capture_log();
        ZindoHostSettings settings;
        // Adverts take half a second of game time to load, and the fixed seed keeps the runs
        // alike.
        settings.ads.latencySeconds = 0.5;
        settings.ads.seed = 7;
        ZindoMain::Create({.dispatcher = &dispatcher}, settings);
    }
    void TearDown() override { ZindoMain::Destroy(); }

    // Goes the whole way a real configuration does: JSON, enciphered text, parse. The text is kept
    // in configText because the game_start record must repeat it word for word.
    ZindoSDKConfig config(bool debug, const std::string& rid = "reward-unit") {
        ZindoSDKConfig::configKey = "abc123";
        std::string json =
            R"({"appName":"Fogbound","androidInfo":{"adjustAppkey":"tok","maxKey":"mk","rid":")" + rid +
            R"("}})";
        configText = *ZindoCommon::AesEncryptorBase64(json, "abc123");
        return ZindoSDKConfig::parse(configText, true, BannerPosition::BottomCenter, debug);
    }

    eng::Dispatcher dispatcher;
    sdktest::Frames frames{dispatcher, [](float dt) { ZindoMain::instance->Update(dt); }};
    std::shared_ptr<sdktest::CaptureSink> log;
    std::string configText;
};

TEST_F(ZindoMainTest, ChainRunsInStrictOrderAndEndsWithOk) {
    std::vector<std::string> results;
    std::size_t queuedAtCallback = 0;
    ZindoMain::instance->Init(config(true), [&](std::string r) {
        results.push_back(r);
        // Counted inside the callback, since records added in later frames would blur what was
        // queued at that moment.
        queuedAtCallback = ZindoData::instance().QueueCount();
    });
    EXPECT_TRUE(results.empty()) << "Init returns before the chain completes";
    ASSERT_TRUE(frames.until([&] { return !results.empty(); }, 10));
    EXPECT_EQ(results, std::vector<std::string>{"ok"});
    EXPECT_EQ(queuedAtCallback, 2u) << "game_start and the first heartbeat come before the callback";

    const char* order[] = {"ready to init ZindoAdjustManager",
                           "ready init the ZindoMaxManager",
                           "SDKInitFinish",
                           "ZindoThirdUpload bridgeInit 1 uploaders",
                           "add log to queue game_start",
                           "add log to queue heartbeat"};
    // Starting from -1 lets the first line stand at index 0. After that each line must come
    // strictly later than the one before it.
    int last = -1;
    for (const char* line : order) {
        int at = log->index_of(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    ASSERT_TRUE(ZindoMain::zindoLogInfo);
    EXPECT_EQ(ZindoMain::zindoLogInfo->gameName, "Fogbound");
}

TEST_F(ZindoMainTest, GameStartRecordOfAReleaseBuild) {
    bool done = false;
    ZindoMain::instance->Init(config(false), [&](std::string) { done = true; });
    ASSERT_TRUE(frames.until([&] { return done; }, 10));
    auto records = ZindoData::instance().BuildBatch();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(field(records[0], "ev"), "game_start");
    // An exact text match: debug is the word "False" in quotes with a capital letter, and
    // secretKey carries the enciphered configuration.
    EXPECT_EQ(field(records[0], "value"),
              R"({"version":"zindo-newpay-v6","debug":"False","secretKey":")" + configText + R"("})");
    EXPECT_EQ(field(records[0], "gameName"), "Fogbound");
    EXPECT_EQ(field(records[0], "platform"), "android");
    EXPECT_EQ(field(records[1], "ev"), "heartbeat");
}

TEST_F(ZindoMainTest, SecondInitDoesNotRunTheChainAgain) {
    int first = 0, second = 0, third = 0;
    ZindoMain::instance->Init(config(true), [&](std::string) { ++first; });
    // This call comes while the chain is still running, so its callback has to wait for the same
    // chain and also get "ok".
    ZindoMain::instance->Init(config(true),
                              [&](std::string r) { second += r == "ok"; });  // before it finished
    ASSERT_TRUE(frames.until([&] { return first && second; }, 10));
    ZindoMain::instance->Init(config(true), [&](std::string r) { third += r == "ok"; });  // after
    EXPECT_EQ(third, 0) << "the callback comes in a later frame";
    // Even with the chain finished the callback isn't run inside Init, so a caller meets the same
    // order of events in both cases.
    frames.run(2);
    EXPECT_EQ(third, 1);
    // 45 s take in the heartbeats at 0, 10 and 30 s. A second timer would log 6 instead of 3.
    frames.seconds(45);  // heartbeats at 0, 10 and 30 s
    EXPECT_EQ(log->count("add log to queue game_start"), 1);
    EXPECT_EQ(log->count("add log to queue heartbeat"), 3) << "a single heartbeat timer";
    EXPECT_EQ(log->count("ready init the ZindoMaxManager"), 1);
    EXPECT_EQ(log->count("add log to queue ad_load"), 1) << "advert handlers subscribed once";
    EXPECT_EQ(HouseAds::instance().loads_started(HouseAdFormat::Rewarded), 1u);
    EXPECT_TRUE(ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady());
    // The later calls must not run the first caller's callback again.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ZindoMainTest, SecondHostIsDroppedAndTheFirstKeepsStepping) {
    ZindoMain* first = ZindoMain::instance;
    // The settings of this second call are empty and have no effect, as the first host is
    // returned.
    ZindoMain& again = ZindoMain::Create({.dispatcher = &dispatcher}, {});
    EXPECT_EQ(&again, first);
    ZindoData::instance().Log("x");
    ZindoData::instance().postHost = "http://127.0.0.1:1";
    // Just past the check at 3 s. The queue empties only if the first host still passes its frames
    // on to the analytics.
    frames.seconds(3.1);  // first upload check
    EXPECT_EQ(ZindoData::instance().QueueCount(), 0u);
}

TEST_F(ZindoMainTest, EmptyRewardedUnitNeverLoads) {
    bool done = false;
    ZindoMain::instance->Init(config(false, ""), [&](std::string) { done = true; });
    ASSERT_TRUE(frames.until([&] { return done; }, 10));
    // Ten times the advert latency, so a load that had been started would be ready by now. The
    // chain itself still completes without a rewarded unit.
    frames.seconds(5);
    EXPECT_FALSE(ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady());
    EXPECT_EQ(HouseAds::instance().loads_started(HouseAdFormat::Rewarded), 0u);
}

}  // namespace
