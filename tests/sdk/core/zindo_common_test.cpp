/*
 * Checks the shared helpers of the SDK: the AES text cipher, delayed actions, debug logging,
 * configuration parsing and the map serializer. The fixture resets the SDK around each of its
 * tests, installs a dispatcher and captures the log, and its frame helper feeds time to
 * ZindoCommon::Advance, so delays pass without real waiting. The configuration tests do without
 * the fixture and set the static configKey themselves before they parse.
 */
#include "sdk/core/zindo_common.h"

#include <gtest/gtest.h>

#include <map>

#include "sdk/core/serialization.h"
#include "sdk/core/zindo_main.h"
#include "sdk/core/zindo_sdk_config.h"
#include "sdk_harness.h"

using namespace ZindoNameSpace;

namespace {

class ZindoCommonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZindoNameSpace::ResetSdk();
        // The platform goes in after the reset and before an action is queued, since delayed
        // actions need frames to run in.
        ZindoCommon::SetPlatform({.dispatcher = &dispatcher});
        log = sdktest::capture_log();
    }
    void TearDown() override { ZindoNameSpace::ResetSdk(); }

    eng::Dispatcher dispatcher;
    sdktest::Frames frames{dispatcher, [](float dt) { ZindoCommon::Advance(dt); }};
    std::shared_ptr<sdktest::CaptureSink> log;
};

// Vectors made with `openssl enc -aes-128-ecb -K <hex of the padded key> -base64`.
struct AesCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST_F(ZindoCommonTest, AesMatchesIndependentVectorsWithKeyPadding) {
    // Both directions are checked against fixed outputs, so a mistake made alike in enciphering
    // and deciphering would still show. The first text is 17 bytes and takes two 16-byte blocks;
    // "hello" fits in one.
    const AesCase cases[] = {
        {"abc123", "{\"appName\":\"Fog\"}",
         "QWqxhA38UOwPrTyDjO5IBKPtjklHcwJA4PkCeNsdSJc="},           // padded with "0"
        {"0123456789abcdef", "hello", "Z0x+8454yr2c7JwSWCOmOQ=="},  // 16: used unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ZindoCommon::AesEncryptorBase64(c.plain, c.key), std::optional<std::string>(c.cipher));
        EXPECT_EQ(ZindoCommon::AesDecryptorBase64(c.cipher, c.key), std::optional<std::string>(c.plain));
    }
    // "abc123" has 6 bytes, so ten "0" characters bring it to 16. An empty key becomes sixteen of
    // them.
    EXPECT_EQ(ZindoCommon::GetRijndaelManaged("abc123").Key(), "abc1230000000000");
    EXPECT_EQ(ZindoCommon::GetRijndaelManaged("").Key(), "0000000000000000");
}

TEST_F(ZindoCommonTest, AesFailuresReturnNothingAndSayWhy) {
    EXPECT_FALSE(ZindoCommon::AesDecryptorBase64("not base64 !!", "abc123"));
    EXPECT_FALSE(ZindoCommon::AesDecryptorBase64("Z0x+8454yr2c7JwSWCOmOQ==", "wrongkey"));  // bad padding
    EXPECT_FALSE(ZindoCommon::AesEncryptorBase64("x", "a key of seventeen"));  // 18 bytes: no AES size
    // The calls return an empty optional without the cause, so the log is where a reader can tell
    // the failures apart.
    EXPECT_TRUE(log->contains("aes decryptor error"));
    EXPECT_TRUE(log->contains("aes encryptor error"));
}

TEST_F(ZindoCommonTest, DelayedRunsWaitInFrameTime) {
    std::vector<std::pair<std::string, std::uint64_t>> ran;
    // The actions capture this counter by reference and so note the frame in which they run, not
    // the one in which they were queued.
    std::uint64_t frame = 0;
    ZindoCommon::DelayRunActionNext([&] { ran.emplace_back("next", frame); });
    ZindoCommon::DelayRunActionDelay([&] { ran.emplace_back("zero", frame); }, 0);
    ZindoCommon::DelayRunActionDelay([&] { ran.emplace_back("two", frame); }, 2.0);
    ZindoCommon::DelayRunActionDelay([&] { ran.emplace_back("ten", frame); }, 10.0);
    EXPECT_TRUE(ran.empty()) << "nothing runs inside the call";
    // The counter is set before the frame runs, so the first frame counts as 1. At 60 frames a
    // second 10 s end at frame 600, and the loop goes one frame further.
    for (frame = 1; frame <= 601; ++frame) frames.one();
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0], std::make_pair(std::string("next"), std::uint64_t{1}));
    // A delay of 0 still waits for the next frame, and keeps its place behind the action queued
    // before it.
    EXPECT_EQ(ran[1], std::make_pair(std::string("zero"), std::uint64_t{1}));
    // 2.0 s at 60 frames a second is frame 120 exactly; rounding errors in the summed frame times
    // must not push it to 121.
    EXPECT_EQ(ran[2], std::make_pair(std::string("two"), std::uint64_t{120}));
    EXPECT_EQ(ran[3], std::make_pair(std::string("ten"), std::uint64_t{600}));
}

TEST_F(ZindoCommonTest, DelayedRunFromAnotherThreadRunsOnTheFrameThread) {
    std::thread::id ranOn;
    // The join makes sure the action is queued before the frame below. A default thread id matches
    // no running thread, so an action that never ran would fail the check too.
    std::thread([&] { ZindoCommon::DelayRunActionNext([&] { ranOn = std::this_thread::get_id(); }); }).join();
    frames.one();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ZindoCommonTest, DebugLinesOnlyInDebugMode) {
    ZindoCommon::DebugLog("quiet line");
    ZindoCommon::SetDebug(true);
    ZindoCommon::DebugLog("loud line");
    EXPECT_FALSE(log->contains("quiet line"));
    EXPECT_TRUE(log->contains("loud line"));
}

TEST(ZindoSDKConfigTest, ParseReadsTheConfigurationAndKeepsTheText) {
    ZindoSDKConfig::configKey = "k3y";
    // Holds an empty value, a key left out (bid) and members the configuration doesn't know, none
    // of which may stop the parse.
    std::string json = R"({"appName":"Fog","androidInfo":{"maxKey":"mk","rid":"r1","iid":"","extra":"x"},
                          "iosInfo":{"rid":"ios"},"other":1})";
    std::string text = *ZindoCommon::AesEncryptorBase64(json, "k3y");
    ZindoSDKConfig c = ZindoSDKConfig::parse(text, true, BannerPosition::BottomCenter, false);
    // The enciphered text is what is kept, not the key or the JSON; the game_start event reports
    // it later.
    EXPECT_EQ(ZindoSDKConfig::secretKey, text);
    EXPECT_EQ(c.zindoInput.appName, "Fog");
    // The values come from androidInfo: rid reads "r1" here, while "ios" stays in iosInfo.
    EXPECT_EQ(c.GetPlatformInfo().maxKey, "mk");
    EXPECT_EQ(c.GetPlatformInfo().rid, "r1");
    EXPECT_EQ(c.GetPlatformInfo().bid, "") << "missing keys read as empty";
    EXPECT_EQ(c.zindoInput.iosInfo.rid, "ios");
    EXPECT_TRUE(c.usingServer);
    EXPECT_EQ(c.pos, BannerPosition::BottomCenter);
}

TEST(ZindoSDKConfigTest, BadConfigurationTextsRaise) {
    auto log = sdktest::capture_log();
    ZindoSDKConfig::configKey = "k3y";
    // The entries fail at successive stages: Base64, deciphering, JSON, the object check and last
    // the type of a member, where appName is a number and not a string.
    const std::string bad[] = {
        "garbage",                                            // not Base64
        *ZindoCommon::AesEncryptorBase64("{}", "other"),      // another key
        *ZindoCommon::AesEncryptorBase64("not json", "k3y"),  // deciphers, not JSON
        *ZindoCommon::AesEncryptorBase64("[1,2]", "k3y"),     // JSON, not an object
        *ZindoCommon::AesEncryptorBase64(R"({"appName":5})", "k3y"),
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ZindoSDKConfig::parse(text, true, BannerPosition::BottomCenter, false),
                     ZindoConfigError);
    }
    EXPECT_TRUE(log->contains("the SDK is not started"));
}

TEST(ZindoSDKConfigTest, EncipherMakesATextThatParseReads) {
    ZindoSDKConfig::configKey = "s1x";
    std::string text = ZindoSDKConfig::Encipher(R"({"appName":"Fog","androidInfo":{"rid":"r"}})", "s1x");
    EXPECT_EQ(ZindoSDKConfig::parse(text, true, BannerPosition::BottomCenter, false).GetPlatformInfo().rid,
              "r");
    // Encipher refuses the same things parse would: a list is valid JSON but no object, and an
    // 18-byte key is too long to be padded to 16.
    EXPECT_THROW(ZindoSDKConfig::Encipher("[]", "s1x"), ZindoConfigError);
    EXPECT_THROW(ZindoSDKConfig::Encipher("{}", "a key text of 17 c"), ZindoConfigError);
}

TEST(SerializationTest, MapRoundTripUsesTheShorterList) {
    // A map is split into two lists that belong together by index, and rebuilt by pairing them
    // again.
    Serialization<std::string, int> s(std::map<std::string, int>{{"a", 1}, {"b", 2}});
    s.OnBeforeSerialize();
    EXPECT_EQ(s.keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.values, (std::vector<int>{1, 2}));
    // Three keys against two values give two pairs, so "c" is dropped without an error.
    s.keys.push_back("c");  // no value to pair with
    s.OnAfterDeserialize();
    EXPECT_EQ(s.ToDictionary(), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
}

}  // namespace
