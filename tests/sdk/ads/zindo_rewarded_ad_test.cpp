/*
 * Follows a rewarded advert from load through show, countdown, reward and hiding to the reload,
 * including early closing, repeated reports and failed displays. Network events do not run the
 * game's callbacks directly: these run in a later frame, so tests step at least one frame between
 * an event and the check of its callback. SetUp leaves one advert loaded, which is why a single
 * reload brings the load count to two.
 */
#include "ads_fixture.h"

using namespace ZindoNameSpace;

namespace {

class RewardedAdTest : public sdktest::AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        HouseAdsSettings s;
        s.latencySeconds = 1;
        s.countdownSeconds = 5;
        s.revenue = 0.02;
        init(s);
        // The load takes 1 s, or about 60 frames, so 120 leave room to spare.
        ASSERT_TRUE(frames.until([&] { return rewarded().IsRewardedAdReady(); }, 120));
    }

    void show() {
        rewarded().ShowRewardedAd([this] { ++rewards; }, [this] { ++hides; });
    }

    // Members rather than locals of show(), because the callbacks that count here run after show()
    // has returned.
    int rewards = 0;
    int hides = 0;
};

// A plain TEST, since the fixture would initialise the manager. It resets the SDK itself to start
// without state from earlier tests.
TEST(RewardedAdBeforeInitTest, NoAdvertIsReadyAndShowingDoesNothing) {
    ZindoNameSpace::ResetSdk();
    EXPECT_FALSE(ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady());
    bool called = false;
    ZindoMaxManager::instance().zindoRewardedAd.ShowRewardedAd([&] { called = true; },
                                                               [&] { called = true; });
    EXPECT_FALSE(HouseAds::instance().showing());
    EXPECT_FALSE(called);
}

TEST_F(RewardedAdTest, RewardComesAfterTheCountdownInALaterFrameAndRevenueOnce) {
    show();
    EXPECT_TRUE(house().showing());
    EXPECT_FALSE(rewarded().IsRewardedAdReady()) << "the shown advert is used up";
    frames.seconds(4.9);
    EXPECT_EQ(rewards, 0) << "no reward before the countdown ends";
    // Stops in the very frame the countdown reaches zero, so the next check can show that the
    // reward is still waiting and arrives one frame later.
    ASSERT_TRUE(frames.until([&] { return house().countdown_left() == 0; }, 30));
    EXPECT_EQ(rewards, 0) << "never inside the network's event";
    frames.one();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(house().finish_current(false));
    EXPECT_EQ(hides, 0);
    frames.one();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(house().finish_current(true)) << "nothing is showing any more";

    auto* adjust = dynamic_cast<ZindoThirdAdjust*>(ZindoThirdUpload::instance().uploaders.at(0).get());
    EXPECT_EQ(adjust->impressions, 1);
    // Compared as float, so tiny rounding differences in the total do not matter.
    EXPECT_FLOAT_EQ(static_cast<float>(adjust->revenueTotal), 0.02f);
    auto shows = records("ad_show");
    ASSERT_EQ(shows.size(), 1u);
    // ecpm carries the revenue setting of 0.02 unchanged; it is not scaled to a thousand shows.
    EXPECT_EQ(sdktest::field(shows[0], "value"),
              R"({"mediationType":"house","unitId":"r1","adtype":"reward","network_firm_id":"house",)"
              R"("adsource_id":"r1","network_placement_id":"","ecpm":"0.02"})");
    ASSERT_TRUE(frames.until([&] { return rewarded().IsRewardedAdReady(); }, 120)) << "reloaded after hiding";
}

TEST_F(RewardedAdTest, ClosedBeforeTheRewardRunsOnlyTheHiddenCallback) {
    show();
    frames.seconds(2);
    EXPECT_TRUE(house().finish_current(false));
    // Together with the 2 s above this goes well past the 5 s countdown, which must not pay out
    // after the close.
    frames.seconds(10);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(hides, 1);
}

TEST_F(RewardedAdTest, RewardIsGrantedOnceEvenWhenReportedTwice) {
    show();
    HouseAdInfo info{"r1", "house", "", 0};
    // The handler is called directly, twice within one frame, so the second report comes in before
    // the first reward has been delivered.
    rewarded().OnRewardedAdReceivedRewardEvent("r1", {}, info);
    rewarded().OnRewardedAdReceivedRewardEvent("r1", {}, info);
    frames.seconds(6);                          // the countdown reports the reward a third time
    EXPECT_TRUE(house().finish_current(true));  // and the script a fourth
    frames.run(2);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(hides, 1);
    // The next show may earn its own reward.
    ASSERT_TRUE(frames.until([&] { return rewarded().IsRewardedAdReady(); }, 120));
    show();
    EXPECT_TRUE(house().finish_current(true));
    frames.one();
    EXPECT_EQ(rewards, 2);
}

TEST_F(RewardedAdTest, DisplayFailureCallsNothingAndReloads) {
    // Starts from the active settings and changes only failRate, so latency and countdown stay as
    // SetUp chose them.
    HouseAdsSettings failing = house().settings();
    failing.failRate = 1;
    house().configure(failing);
    show();
    frames.seconds(8);
    EXPECT_EQ(rewards + hides, 0);
    EXPECT_FALSE(house().showing());
    EXPECT_TRUE(records("ad_show").empty()) << "a failed display writes no record";
    EXPECT_EQ(house().loads_started(HouseAdFormat::Rewarded), 2u);
    EXPECT_TRUE(rewarded().IsRewardedAdReady()) << "loaded again";
}

TEST_F(RewardedAdTest, ShowWhileTheReloadIsInFlightFailsAndStartsNoSecondLoad) {
    show();
    house().finish_current(false);
    frames.one();
    // The frame above ran the first show's hidden callback; clearing the count leaves only what
    // the second show does.
    hides = 0;
    // Shown while the reload is still in flight: the network cannot display it.
    show();
    frames.seconds(8);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(records("ad_show").size(), 1u) << "a failed display writes no record";
    // One load from SetUp and one after the first advert was hidden; the failed show must not add
    // a third.
    EXPECT_EQ(house().loads_started(HouseAdFormat::Rewarded), 2u) << "at most one load in flight";
    EXPECT_TRUE(rewarded().IsRewardedAdReady());
}

}  // namespace
