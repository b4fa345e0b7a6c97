/*
 * Prepares the SDK for advert tests and gives them a hand-stepped clock, a captured log and a way
 * to read the analytics queue. A test calls init with its network settings and advert ids, then
 * moves time on through frames and checks callbacks or records. The SDK is handed the address of
 * the fixture's dispatcher, so it is reset again in TearDown, while that member still exists.
 */
#pragma once
#include <gtest/gtest.h>

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/attribution/zindo_third_upload.h"
#include "sdk/core/zindo_common.h"
#include "sdk/core/zindo_main.h"
#include "sdk_harness.h"

namespace sdktest {

// Gives "<absent>" for a missing key, so a test can tell it from a key stored with an empty value.
inline std::string field(const ZindoNameSpace::ZindoRecord& r, const std::string& key) {
    for (const auto& [k, v] : r)
        if (k == key) return v;
    return "<absent>";
}

// The advert manager over the house network, with a fixed frame clock and no uploads.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        using namespace ZindoNameSpace;
        ZindoNameSpace::ResetSdk();
        ZindoCommon::SetPlatform({.dispatcher = &dispatcher});
        ZindoThirdUpload::instance().Init(PlatformInfo{});
        log = capture_log();
    }
    void TearDown() override {
        using namespace ZindoNameSpace;
        ZindoNameSpace::ResetSdk();
    }

    void init(ZindoNameSpace::HouseAdsSettings settings, const std::string& rid = "r1",
              const std::string& iid = "", const std::string& bid = "", const std::string& oid = "") {
        using namespace ZindoNameSpace;
        // Overwrites any seed the caller set, so tests cannot vary it through settings.
        settings.seed = 11;
        HouseAds::instance().configure(settings);
        bool finished = false;
        ZindoMaxManager::instance().Init("key", rid, iid, bid, oid, BannerPosition::BottomCenter, false,
                                         [&](std::string r) { finished = r == "finish"; });
        ASSERT_TRUE(frames.until([&] { return finished; }, 5));
    }

    // Empties the whole queue and drops records of other events, so a second call sees just what
    // was logged in between.
    std::vector<ZindoNameSpace::ZindoRecord> records(const std::string& ev) {
        std::vector<ZindoNameSpace::ZindoRecord> out;
        while (ZindoNameSpace::ZindoData::instance().QueueCount() > 0)
            for (auto& r : ZindoNameSpace::ZindoData::instance().BuildBatch())
                if (field(r, "ev") == ev) out.push_back(r);
        return out;
    }

    ZindoNameSpace::ZindoRewardedAd& rewarded() {
        return ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd;
    }
    ZindoNameSpace::HouseAds& house() { return ZindoNameSpace::HouseAds::instance(); }

    eng::Dispatcher dispatcher;
    // A frame does not call UpdateSend, so logged records stay queued until a test takes them.
    Frames frames{dispatcher, [](float dt) { ZindoNameSpace::ZindoCommon::Advance(dt); }};
    std::shared_ptr<CaptureSink> log;
};

}  // namespace sdktest
