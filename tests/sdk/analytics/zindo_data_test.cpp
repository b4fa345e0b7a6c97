/*
 * Checks the analytics queue from logging to the finished JSON body, and the timing of upload
 * checks and heartbeats. Log puts records into a bounded queue, and BuildBatch takes them out as
 * ordered key and value pairs, with common fields from ZindoLogInfo::Current in front. Some tests
 * never step a frame, so nothing leaves the queue behind their back. Others step frames that also
 * call UpdateSend, and watch the queue count to see when batches go.
 */
#include "sdk/analytics/zindo_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "sdk/analytics/zindo_log_info.h"
#include "sdk/analytics/zindo_sdk_heartbeat.h"
#include "sdk/core/zindo_common.h"
#include "sdk/core/zindo_main.h"
#include "sdk_harness.h"

using namespace ZindoNameSpace;

namespace {

std::string field(const ZindoRecord& r, const std::string& key) {
    for (const auto& [k, v] : r)
        if (k == key) return v;
    return "<absent>";
}

// Keeps the record's own order, so tests can compare the exact sequence of fields.
std::vector<std::string> keys(const ZindoRecord& r) {
    std::vector<std::string> out;
    for (const auto& kv : r) out.push_back(kv.first);
    return out;
}

class ZindoDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZindoNameSpace::ResetSdk();
        // Records read their common fields from this shared pointer, so a value left by another
        // test would add keys to the records checked here.
        ZindoLogInfo::Current.reset();
        ZindoCommon::SetPlatform({.dispatcher = &dispatcher});
    }
    void TearDown() override {
        ZindoLogInfo::Current.reset();
        ZindoNameSpace::ResetSdk();
    }

    eng::Dispatcher dispatcher;
    // Each frame also runs the upload check, which takes batches off the queue; a test that needs
    // the queue to keep growing must use its own clock.
    sdktest::Frames frames{dispatcher, [](float dt) {
                               ZindoCommon::Advance(dt);
                               ZindoData::instance().UpdateSend();
                           }};
};

TEST_F(ZindoDataTest, QueueRefusesThe1001stRecord) {
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ZindoData::instance().Log("e"));
    EXPECT_FALSE(ZindoData::instance().Log("e"));
    EXPECT_EQ(ZindoData::instance().QueueCount(), 1000u);
}

TEST_F(ZindoDataTest, LogFromManyThreadsKeepsTheBoundAndNumbersEachRecordOnce) {
    // Atomic because eight threads add to it at once; Log's result counts as 1 when a record is
    // accepted and 0 when it is refused.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads times 250 gives 2000 attempts for 1000 places. No frame runs
            // meanwhile, so exactly half must be refused.
            for (int i = 0; i < 250; ++i)
                accepted += ZindoData::instance().Log("e", ZindoParams{{"i", std::to_string(i)}});
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted, 1000);
    // A set drops repeats, so an index given to two records would leave fewer than 1000 entries.
    std::set<std::string> indices;
    while (ZindoData::instance().QueueCount() > 0)
        for (const auto& r : ZindoData::instance().BuildBatch()) indices.insert(field(r, "logIndex"));
    EXPECT_EQ(indices.size(), 1000u);
}

TEST_F(ZindoDataTest, TwoHundredFiftyRecordsLeaveAs100_100_50OnThreeChecks) {
    for (int i = 0; i < 250; ++i) ZindoData::instance().Log("e");
    std::vector<std::pair<int, std::size_t>> changes;  // frame, queue count after it
    std::size_t last = 250;
    // Twenty seconds cover the checks near 3, 8, 13 and 18 s. The last finds an empty queue and so
    // adds no change.
    for (int f = 1; f <= 60 * 20; ++f) {
        frames.one();
        std::size_t now = ZindoData::instance().QueueCount();
        if (now != last) changes.emplace_back(f, now);
        last = now;
    }
    ASSERT_EQ(changes.size(), 3u);
    // A batch takes at most 100 records: 250 leaves 150, then 50, and the third batch takes the
    // remaining 50.
    EXPECT_EQ(changes[0].second, 150u);
    EXPECT_EQ(changes[1].second, 50u);
    EXPECT_EQ(changes[2].second, 0u);
    EXPECT_NEAR(changes[0].first, 181, 1) << "first check a little over 3 s after the start";
    EXPECT_NEAR(changes[1].first - changes[0].first, 300, 2) << "later checks about 5 s apart";
    EXPECT_NEAR(changes[2].first - changes[1].first, 300, 2);
}

struct RecordCase {
    const char* name;
    std::string eventName;
    // Holds nullopt when no parameters were given, as opposed to a list that is empty; both must
    // produce "{}".
    std::optional<ZindoParams> params;
    std::string value;
};

TEST_F(ZindoDataTest, RecordValueAndKeys) {
    const RecordCase cases[] = {
        {"no parameters", "a", std::nullopt, "{}"},
        {"empty parameters", "a", ZindoParams{}, "{}"},
        {"null left out, empty kept", "a", ZindoParams{{"n", std::nullopt}, {"e", ""}, {"k", "v"}},
         R"({"e":"","k":"v"})"},
        {"order of adding", "a", ZindoParams{{"z", "1"}, {"a", "2"}}, R"({"z":"1","a":"2"})"},
        {"escapes", "a", ZindoParams{{"q", "\"\\\n\t"}}, R"({"q":"\"\\\n\t"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly instead of through Log, so the queue and its limit play no part.
        ZindoDataOne one{c.eventName, c.params};
        auto r = one.getDict();
        EXPECT_EQ(field(r, "value"), c.value);
        EXPECT_EQ(field(r, "ev"), c.eventName);
    }
    // An empty event name leaves out the ev key altogether, and without a ZindoLogInfo there are
    // no common fields, not even platform.
    ZindoDataOne unnamed{"", std::nullopt};
    EXPECT_EQ(keys(unnamed.getDict()), (std::vector<std::string>{"value", "clientTs", "logIndex"}));
}

TEST_F(ZindoDataTest, CommonFieldsComeFirstInUploadOrderAndOnlyWhenSet) {
    auto info = std::make_shared<ZindoLogInfo>();
    info->gameName = "G";
    info->pn = "p";
    info->appVersion = "1";
    info->deviceid = "d";
    info->attrid = "at";
    info->sessionId = "d_1_2";
    ZindoLogInfo::Current = info;
    auto r = ZindoDataOne{"ev", std::nullopt}.getDict();
    // Some keys differ from the member names: pn goes out as package and deviceid as deviceId. The
    // platform key appears although the test never sets it.
    EXPECT_EQ(keys(r),
              (std::vector<std::string>{"gameName", "deviceId", "package", "appVersion", "platform", "attrid",
                                        "sessionId", "value", "ev", "clientTs", "logIndex"}));
    EXPECT_EQ(field(r, "platform"), "android");
    EXPECT_NEAR(std::stoll(field(r, "clientTs")), ZindoCommon::NowTimestamp(), 2);
}

TEST_F(ZindoDataTest, BodyIsPureAsciiWithUtf16Escapes) {
    std::vector<ZindoRecord> records{
        {{"gameName", "Brum\xC3\xA9 \xE9\x9C\xA7 \xF0\x9F\x8C\xAB\x01\x7F"}, {"b", "\b\f\r"}}};
    std::string body = ZindoData::BatchBody(records);
    // Characters above 16 bits become a surrogate pair. U+1F32B less 0x10000 is 0xF32B, whose
    // upper bits give d83c and lower ten bits df2b. The byte 0x7F is ASCII but is escaped as well.
    EXPECT_EQ(body,
              R"({"__logs__":[{"gameName":"Brum\u00e9 \u9727 \ud83c\udf2b\u0001\u007f","b":"\b\f\r"}]})");
    // Parsing with a separate library shows that the escapes decode to the original UTF-8 bytes.
    EXPECT_EQ(nlohmann::json::parse(body)["__logs__"][0]["gameName"],
              "Brum\xC3\xA9 \xE9\x9C\xA7 \xF0\x9F\x8C\xAB\x01\x7F");
}

TEST_F(ZindoDataTest, HeartbeatTimesInGameTime) {
    frames.run(37);  // the chain ends some time after the host started
    double start = ZindoCommon::GameTime();
    ZindoSDKHeartbeat::instance().StartToSend();
    // Starts with 0 for the heartbeat logged inside StartToSend, which the loop below cannot see
    // as a change.
    std::vector<double> beats{0};
    std::size_t last = ZindoData::instance().QueueCount();
    ASSERT_EQ(last, 1u) << "the first heartbeat is logged at once";
    // Uploads would drain the queue; only the clock runs here.
    sdktest::Frames clock{dispatcher, [](float dt) { ZindoCommon::Advance(dt); }};
    while (ZindoCommon::GameTime() - start < 1535) {
        clock.one();
        std::size_t now = ZindoData::instance().QueueCount();
        if (now != last) beats.push_back(ZindoCommon::GameTime() - start);
        last = now;
    }
    // The gaps double from 10 s to 320 s and then stay at 300 s: 310 + 320 = 630, then 630 + 300 =
    // 930. The loop's end at 1535 s lies just after the last beat listed.
    const double expected[] = {0, 10, 30, 70, 150, 310, 630, 930, 1230, 1530};
    ASSERT_EQ(beats.size(), std::size(expected));
    for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i], expected[i], 1.0 / 60) << i;
    auto records = ZindoData::instance().BuildBatch();
    // passTime is game time, not time since the heartbeat began. With a start of 37 frames, about
    // 0.617 s, the second beat falls near 10.617 s and is cut to 10. The tiny addition keeps a sum
    // just below a whole number from being cut one too low.
    EXPECT_EQ(field(records[1], "value"),
              R"({"passTime":")" + std::to_string(static_cast<int>(start + 10 + 1e-6)) + R"("})");
}

}  // namespace
