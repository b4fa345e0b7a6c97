/*
 * Shows rewarded adverts as an overlay inside a real scene and follows them through countdown,
 * closing, loss of the scene and a missing scene. The presenter asks for the current scene through
 * a callback, and the overlay is then looked up there by name. SetUp leaves a loaded advert ready,
 * so each test can start with its show. Closing goes through the overlay's own control, and the
 * hidden callback is checked after later frames.
 */
#include "sdk/ads/house_ad_overlay.h"

#include "ads_fixture.h"
#include "engine/render/components.h"
#include "engine/scene.h"

using namespace ZindoNameSpace;

namespace {

class OverlayTest : public sdktest::AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The lookup reads scenePtr at the time of the call, so a test can replace or clear the
        // scene after SetUp.
        house().set_presenter(std::make_shared<HouseAdOverlayPresenter>([this] { return scenePtr.get(); }));
        HouseAdsSettings s;
        s.latencySeconds = 0;
        s.countdownSeconds = 3;
        init(s);
        ASSERT_TRUE(frames.until([&] { return rewarded().IsRewardedAdReady(); }, 5));
    }
    // The engine's order: scene frame, then the SDK's step.
    void frame() {
        // Stepped by hand because frames moves only the SDK on and would leave the scene without a
        // frame.
        dispatcher.run_pending();
        scene.frame(sdktest::Frames::kDt);
        ZindoCommon::Advance(sdktest::Frames::kDt);
    }
    std::string countdown() {
        return scene.find(HouseAdOverlayPresenter::COUNTDOWN_NAME)->get<eng::TextLabel>()->text();
    }

    std::unique_ptr<eng::Scene> scenePtr = std::make_unique<eng::Scene>("Game", eng::Services{}, 1);
    // Bound to the first scene only: once a test resets or replaces scenePtr, it must use scenePtr
    // and frames, not scene, frame() or countdown().
    eng::Scene& scene = *scenePtr;
};

TEST_F(OverlayTest, RewardedOverlayCountsDownAndItsCloseControlEndsTheAdvert) {
    int rewards = 0, hides = 0;
    rewarded().ShowRewardedAd([&] { ++rewards; }, [&] { ++hides; });
    eng::GameObject* overlay = scene.find(HouseAdOverlayPresenter::OVERLAY_NAME);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->get<eng::ScreenRect>());
    frame();
    EXPECT_EQ(countdown(), "Reward in 3 s");
    // With the frame above this makes 61, just over 1 s, so about 1.98 s is left and the label
    // still says 2. The next 150 frames bring it to about 3.5 s, past the 3 s countdown.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(countdown(), "Reward in 2 s");
    for (int i = 0; i < 150; ++i) frame();
    EXPECT_EQ(countdown(), "Reward earned - close the advert");
    EXPECT_EQ(rewards, 1);

    eng::GameObject* close = scene.find(HouseAdOverlayPresenter::CLOSE_NAME);
    ASSERT_TRUE(close);
    close->get<HouseAdCloseControl>()->on_pointer_up({});
    frame();
    frame();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(scene.find(HouseAdOverlayPresenter::OVERLAY_NAME)) << "removed once hidden";
}

TEST_F(OverlayTest, ClosingEarlyGivesNoReward) {
    int rewards = 0, hides = 0;
    rewarded().ShowRewardedAd([&] { ++rewards; }, [&] { ++hides; });
    frame();
    scene.find(HouseAdOverlayPresenter::CLOSE_NAME)->get<HouseAdCloseControl>()->on_pointer_up({});
    // 300 frames are 5 s, so a countdown still running after the close would show up as a reward.
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(hides, 1);
}

TEST_F(OverlayTest, AdvertShowingWhenItsSceneGoesAwayEndsAsClosed) {
    int rewards = 0, hides = 0;
    rewarded().ShowRewardedAd([&] { ++rewards; }, [&] { ++hides; });
    frame();
    // The new scene is built first; the assignment then destroys the old one, with the overlay in
    // it, while the advert is showing.
    scenePtr = std::make_unique<eng::Scene>("Main", eng::Services{}, 2);  // a scene load
    EXPECT_FALSE(house().showing());
    frames.seconds(2);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(rewards, 0);
    ASSERT_TRUE(rewarded().IsRewardedAdReady()) << "loaded again";
    rewarded().ShowRewardedAd([&] { ++rewards; }, [&] { ++hides; });
    EXPECT_TRUE(scenePtr->find(HouseAdOverlayPresenter::OVERLAY_NAME))
        << "the next advert shows in the new scene";
}

TEST_F(OverlayTest, NoSceneMeansTheAdvertFailsToDisplay) {
    scenePtr.reset();
    // One counter serves both callbacks because neither may run: an advert that was never
    // displayed does not count as closed, unlike one that loses its scene midway.
    int calls = 0;
    rewarded().ShowRewardedAd([&] { ++calls; }, [&] { ++calls; });
    EXPECT_FALSE(house().showing());
    frames.seconds(2);
    EXPECT_EQ(calls, 0);
}

}  // namespace
