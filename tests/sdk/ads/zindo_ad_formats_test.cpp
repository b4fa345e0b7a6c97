/*
 * Checks the timing of load retries and what the interstitial, app-open and banner formats do when
 * shown or hidden. Each test passes init ids for just the formats it uses, and sets latency and
 * fill to decide when loads finish and whether they succeed. Shown adverts are ended from the test
 * through finish_current, and the results are read from callbacks, load counts and queued records.
 */
#include "ads_fixture.h"

using namespace ZindoNameSpace;

namespace {

class AdFormatsTest : public sdktest::AdsTest {
  protected:
    // Frame numbers at which a new rewarded load started, over the given seconds.
    std::vector<int> load_frames(double seconds) {
        // The count is sampled before the first step, so loads begun earlier are left out. The
        // frame member runs on between calls, and a test sets it to 0 to measure from a new
        // moment.
        std::vector<int> at;
        auto last = house().loads_started(HouseAdFormat::Rewarded);
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            frames.one();
            ++frame;
            auto now = house().loads_started(HouseAdFormat::Rewarded);
            if (now != last) at.push_back(frame);
            last = now;
        }
        return at;
    }
    int frame = 0;
};

TEST_F(AdFormatsTest, LoadRetriesWaitTwoToSixtyFourSecondsAndResetAfterALoad) {
    HouseAdsSettings failing;
    failing.latencySeconds = 0;  // each failure arrives one frame after its load
    failing.fill = 0;
    init(failing);
    // The seven waits add up to 190 s. The extra second covers the one-frame delay of each failure
    // and is far too short for an eighth retry.
    auto at = load_frames(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    ASSERT_EQ(at.size(), 7u);
    const int waits[] = {2, 4, 8, 16, 32, 64, 64};
    int prev = 0;  // the first load started inside init, one frame before frame 1
    for (size_t i = 0; i < at.size(); ++i) {
        // Each gap is the wait plus the frame in which the failure arrives: 2 s gives 121 frames
        // and 64 s gives 3841, with one frame of tolerance.
        EXPECT_NEAR(at[i] - prev, waits[i] * 60 + 1, 1) << "retry " << i + 1;
        prev = at[i];
    }
    // Eight loads have failed, the one from init and seven retries; the count goes on rising after
    // the wait has stopped at 64 s.
    EXPECT_EQ(rewarded().retryAttempt, 8);

    auto fails = records("ad_load_fail");
    ASSERT_FALSE(fails.empty());
    EXPECT_EQ(
        sdktest::field(fails[0], "value"),
        R"({"mediationType":"house","unitId":"r1","adtype":"reward","code":"204","message":"No Fill"})");

    // A success resets the count, so the failure after the next show waits 2 s again.
    HouseAdsSettings working;
    working.latencySeconds = 0;
    house().configure(working);
    // The pending retry can be up to 64 s away, so the limit is 65 s of frames.
    ASSERT_TRUE(frames.until([&] { return rewarded().IsRewardedAdReady(); }, 65 * 60));
    EXPECT_EQ(rewarded().retryAttempt, 0);
    EXPECT_EQ(records("ad_load").size(), 1u);
    // Set before the advert is hidden, because hiding starts the next load at once and that load
    // has to fail.
    house().configure(failing);
    rewarded().ShowRewardedAd(nullptr, nullptr);
    house().finish_current(false);  // hidden: loads again at once, which fails
    frame = 0;
    auto again = load_frames(3);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NEAR(again[0], 2 * 60 + 1, 1);
}

TEST_F(AdFormatsTest, OnlyRewardedShowsPassRevenueOn) {
    HouseAdsSettings s;
    s.latencySeconds = 0;
    init(s, "r1", "i1", "", "o1");
    auto& mgr = ZindoMaxManager::instance();
    ASSERT_TRUE(frames.until(
        [&] {
            return mgr.zindoInterstitialAd.IsInterstitialReady() && mgr.zindoAppOpenAd.IsAppOpenAdReady();
        },
        5));
    int hidden = 0;
    mgr.zindoInterstitialAd.ShowInterstitial([&] { ++hidden; });
    EXPECT_TRUE(house().finish_current(true));
    mgr.zindoAppOpenAd.ShowAppOpenAd([&] { ++hidden; });
    EXPECT_TRUE(house().finish_current(false));
    EXPECT_FALSE(mgr.zindoAppOpenAd.appOpenReady) << "cleared once hidden";
    frames.one();
    EXPECT_EQ(hidden, 2);
    // Relies on the adjust uploader being first in the list; with another type there the cast
    // gives null.
    auto* adjust = dynamic_cast<ZindoThirdAdjust*>(ZindoThirdUpload::instance().uploaders.at(0).get());
    EXPECT_EQ(adjust->impressions, 0);
    auto shows = records("ad_show");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_NE(sdktest::field(shows[0], "value").find(R"("adtype":"interstitial")"), std::string::npos);
    EXPECT_NE(sdktest::field(shows[1], "value").find(R"("adtype":"appopen")"), std::string::npos);
}

TEST_F(AdFormatsTest, AppOpenShowWhenNotReadyOnlyLogs) {
    HouseAdsSettings s;
    // Far longer than the few frames init may take, so the advert is still loading when it is
    // shown.
    s.latencySeconds = 10;
    init(s, "", "", "", "o1");
    bool ran = false;
    ZindoMaxManager::instance().zindoAppOpenAd.ShowAppOpenAd([&] { ran = true; });
    // The callback must not be kept either, or a later advert could run it.
    EXPECT_FALSE(ZindoMaxManager::instance().zindoAppOpenAd.onAdHiddenEventAction);
    EXPECT_FALSE(house().showing());
    EXPECT_TRUE(log->contains("app-open advert is not ready"));
}

TEST_F(AdFormatsTest, BannerLoadsAtItsAnchorAndShowsAndHides) {
    HouseAdsSettings s;
    s.latencySeconds = 0;
    init(s, "", "", "b1");
    frames.run(2);
    EXPECT_EQ(records("ad_load").size(), 1u);
    auto& banner = ZindoMaxManager::instance().zindoBannerAd;
    EXPECT_EQ(banner.pos, BannerPosition::BottomCenter);
    banner.ShowBanner();
    EXPECT_TRUE(house().banner_visible("b1"));
    banner.HideBanner();
    EXPECT_FALSE(house().banner_visible("b1"));
}

}  // namespace
