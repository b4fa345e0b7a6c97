/*
 * Starts the whole host with attribution reports read from a JSON file, and checks how they are
 * stored, restored, logged and stamped on records as attrid. A test may write prefs or a report
 * file first; start then creates the host, gives it an encrypted configuration and steps frames
 * until Init calls back. A report can arrive after that, so tests that need one wait for the
 * manager's info separately. Frames do not upload here, so drain finds the records logged since
 * the start.
 */
#include "sdk/attribution/zindo_adjust_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/prefs.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/core/zindo_main.h"
#include "sdk_harness.h"

using namespace ZindoNameSpace;

namespace {

std::string field(const ZindoRecord& r, const std::string& key) {
    for (const auto& [k, v] : r)
        if (k == key) return v;
    return "<absent>";
}

class AttributionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZindoMain::Destroy();
        prefsPath = sdktest::temp_path("prefs.sqlite");
        // Open before the host starts, so a test can store an attribution first and have the host
        // find it as if from an earlier run.
        prefs = std::make_unique<eng::Prefs>(prefsPath);
    }
    // The host holds the addresses of dispatcher and prefs, so it must go before these members are
    // destroyed.
    void TearDown() override { ZindoMain::Destroy(); }

    std::string write_attribution(const std::string& json) {
        std::string path = sdktest::temp_path("attribution.json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(path) << json;
        return path;
    }

    // Starts the host and runs its chain to the end.
    void start(const std::string& attributionFile, bool debug = false,
               std::function<void(const ZindoAdjustInfo&)> onInfo = nullptr) {
        ZindoHostSettings settings;
        settings.attributionFile = attributionFile;
        ZindoMain::Create({.dispatcher = &dispatcher, .prefs = prefs.get()}, settings);
        // Set between Create and Init: the instance does not exist earlier, and a report could
        // come before a later assignment.
        ZindoMain::instance->adjustInfoCallback = onInfo;
        // Must be the same key that encrypts the text below, or parse could not read it.
        ZindoSDKConfig::configKey = "abc123";
        auto text = *ZindoCommon::AesEncryptorBase64(
            R"({"appName":"Fogbound","androidInfo":{"adjustAppkey":"tok"}})", "abc123");
        bool done = false;
        ZindoMain::instance->Init(ZindoSDKConfig::parse(text, true, BannerPosition::BottomCenter, debug),
                                  [&](std::string) { done = true; });
        // A failure here only returns from start; the calling test carries on.
        ASSERT_TRUE(frames.until([&] { return done; }, 10));
    }

    // Takes batches until the queue is empty and keeps records of every event in order, so a
    // second call returns just what was logged since.
    std::vector<ZindoRecord> drain() {
        std::vector<ZindoRecord> all;
        while (ZindoData::instance().QueueCount() > 0)
            for (auto& r : ZindoData::instance().BuildBatch()) all.push_back(r);
        return all;
    }

    std::string prefsPath;
    std::unique_ptr<eng::Prefs> prefs;
    eng::Dispatcher dispatcher;
    sdktest::Frames frames{dispatcher, [](float dt) { ZindoCommon::Advance(dt); }};
};

TEST_F(AttributionTest, FirstRunReportsSavesAndTagsLaterRecords) {
    // A default thread id matches no running thread, so the comparison below also fails if the
    // callback never ran.
    std::thread::id publishedOn;
    start(write_attribution(
              R"({"adid":"A1","network":"net","campaign":"camp","adgroup":"grp","creative":"cre"})"),
          false, [&](const ZindoAdjustInfo&) { publishedOn = std::this_thread::get_id(); });
    ASSERT_TRUE(frames.until([&] { return ZindoAdjustManager::instance().info.has_value(); }, 400, true));
    EXPECT_EQ(publishedOn, std::this_thread::get_id()) << "published on the frame thread";

    // The stored key is spelt createive, while the report and the attr_on record use creative. The
    // second-run test reads the same stored spelling, so changing it would cut off values already
    // saved.
    EXPECT_EQ(prefs->get_string("ZINDO_SDK_ADJUSTINFO"),
              R"({"adid":"A1","network":"net","campaign":"camp","adgroup":"grp","createive":"cre"})");
    ZindoData::instance().Log("later");
    auto records = drain();
    ASSERT_EQ(records.size(), 4u);  // game_start, heartbeat, attr_on (whenever the source reported), later
    auto attrOn = std::find_if(records.begin(), records.end(),
                               [](const ZindoRecord& r) { return field(r, "ev") == "attr_on"; });
    ASSERT_NE(attrOn, records.end());
    EXPECT_EQ(field(*attrOn, "value"),
              R"({"attr_name":"house","attr_version":"fogbound-house-attribution-1.0","attr_id":"A1",)"
              R"("network":"net","campaign":"camp","adgroup":"grp","creative":"cre"})");
    // The start-up records carry the id even if they were logged before the report came, so it has
    // to be filled in when the batch is built, not when Log is called.
    for (const auto& r : records) EXPECT_EQ(field(r, "attrid"), "A1") << field(r, "ev");
}

TEST_F(AttributionTest, SecondRunRestoresStoredAttributionDuringStartUp) {
    prefs->set_string("ZINDO_SDK_ADJUSTINFO", R"({"adid":"OLD","network":"n","createive":"c"})");
    start("");  // the source reports nothing this run
    ASSERT_TRUE(ZindoAdjustManager::instance().info);
    EXPECT_EQ(ZindoAdjustManager::instance().info->createive, "c");
    EXPECT_EQ(ZindoAdjustManager::instance().info->campaign, "") << "missing keys read as empty";
    auto records = drain();
    // Only game_start and the heartbeat: restoring a stored attribution is not a new report and
    // logs no attr_on.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) EXPECT_EQ(field(r, "attrid"), "OLD");
}

TEST_F(AttributionTest, UnreadableStoredAttributionIsIgnored) {
    // start itself asserts that Init finishes, so this also shows that broken JSON does not stop
    // the start.
    prefs->set_string("ZINDO_SDK_ADJUSTINFO", "{broken");
    start("");
    EXPECT_FALSE(ZindoAdjustManager::instance().info);
    for (const auto& r : drain()) EXPECT_EQ(field(r, "attrid"), "<absent>");
}

TEST_F(AttributionTest, MissingAttributionIdIsLeftOut) {
    start(write_attribution(R"({"network":"net"})"));
    ASSERT_TRUE(frames.until([&] { return ZindoAdjustManager::instance().info.has_value(); }, 400, true));
    auto records = drain();
    // A report without an adid still counts as a report and logs attr_on, next to game_start and
    // the heartbeat.
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records)
        if (field(r, "ev") == "attr_on") {
            EXPECT_EQ(field(r, "value").find("attr_id"), std::string::npos);
        }
    for (const auto& r : records) EXPECT_EQ(field(r, "attrid"), "<absent>");
}

TEST_F(AttributionTest, EachReportOverwritesAndLogsOnce) {
    start(write_attribution(R"([{"adid":"A1","network":"first"},{"adid":"A2","network":"second"}])"));
    ASSERT_TRUE(frames.until(
        [&] {
            // Waiting for info alone would stop at the first of the two reports, since that one
            // sets it too.
            return ZindoAdjustManager::instance().info &&
                   ZindoAdjustManager::instance().info->network == "second";
        },
        400, true));
    int attrOn = 0;
    for (const auto& r : drain()) attrOn += field(r, "ev") == "attr_on";
    EXPECT_EQ(attrOn, 2);
    // Prefs keep one attribution, so the second report replaces the first there, although both
    // were logged.
    EXPECT_NE(prefs->get_string("ZINDO_SDK_ADJUSTINFO").find("\"network\":\"second\""), std::string::npos);
}

TEST_F(AttributionTest, DebugSelectsSandboxAndVerboseLogging) {
    start("", true);
    // auto makes a copy, so the values do not depend on the source that Destroy removes below.
    auto config = ZindoAdjustManager::instance().Source()->config();
    EXPECT_EQ(config.environment, HouseAttributionSource::Environment::Sandbox);
    EXPECT_EQ(config.logLevel, HouseAttributionSource::LogLevel::Verbose);
    EXPECT_EQ(config.appToken, "tok");
    EXPECT_EQ(config.receiverName, "ZindoMain");
    // The first host has to go before start creates another with different settings.
    ZindoMain::Destroy();
    start("", false);
    EXPECT_EQ(ZindoAdjustManager::instance().Source()->config().environment,
              HouseAttributionSource::Environment::Production);
}

}  // namespace
