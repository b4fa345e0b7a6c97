// A full-screen advert through the real publisher and the house network's overlay: the board under it is
// frozen, presses reach only the advert, and a reward earned behind it is granted once it closes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/sdk_publisher.h"
#include "common/game_fixture.h"
#include "game/ui/ui.h"
#include "sdk/ads/house_ad_overlay.h"
#include "sdk/ads/house_ads.h"
#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_common.h"
#include "sdk/core/zindo_main.h"

namespace {

constexpr const char* kVillager = "10050111505102";
constexpr const char* kTent = "60021200000001";

float apart(eng::Vec3 a, eng::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class AdvertFreezeTest : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        using namespace ZindoNameSpace;
        ResetSdk();
        ZindoCommon::SetPlatform({.dispatcher = &dispatcher});
        HouseAdsSettings s;
        s.latencySeconds = 0;
        s.countdownSeconds = 1;
        s.seed = 11;
        house().configure(s);
        options.publisher = &sdk;
        start_game();
        house().set_presenter(std::make_shared<HouseAdOverlayPresenter>([this] { return &scene(); }));
        ZindoMaxManager::instance().Init("key", "r1", "", "", "", BannerPosition::BottomCenter, false,
                                         [](std::string) {});
        ASSERT_TRUE(until([this] { return sdk.rewarded_ready(); }, 120));
        // A bare board: only what the case lays out.
        for (auto c : std::vector<eng::Ref<fog::Card>>(gc().all_card_list))
            if (c) c->Destroy_Card(c->transform(), true, false);
        frames(2);
    }
    void TearDown() override {
        house().set_presenter(nullptr);
        engine.reset();
        ZindoNameSpace::ResetSdk();
        GameFixture::TearDown();
    }
    // A game frame followed by the SDK's own step, as the app runs them.
    bool until(const std::function<bool()>& pred, int max_frames) {
        for (int i = 0; i < max_frames && !pred(); ++i) {
            frames(1);
            ZindoNameSpace::ZindoCommon::Advance(fogtest::kFrame);
        }
        return pred();
    }
    void click(const std::string& name) {
        eng::GameObject* obj = scene().find(name);
        ASSERT_NE(obj, nullptr) << name;
        obj->get<fog::Control>()->on_click();
    }
    ZindoNameSpace::HouseAds& house() { return ZindoNameSpace::HouseAds::instance(); }
    app::SdkPublisher sdk{""};
};

TEST_F(AdvertFreezeTest, TheBoardWaitsUnderTheAdvertAndTheRevivedSurvive) {
    spawn(kTent, {3, 0, 0}, false);
    fog::Card& other = spawn(kVillager, {-2, 0, 0}, false);
    fog::Card& h = spawn(kVillager, {0, 1, 0});
    gc().max_load_value = 100;
    gc().Click_Day_Load(false);
    frames(10);
    h.Destroy_Card(h.transform(), true, true);
    frames(2);

    click("Ad_To_Reborn");
    ASSERT_TRUE(house().showing());
    ASSERT_TRUE(scene().frozen());
    const float day = gc().current_load_value;
    const double clock = scene().time();
    const eng::Vec3 at = other.transform().position();
    press(at);  // reaches only the advert
    move(at + eng::Vec3{1, 1, 0});
    until([] { return false; }, 300);  // the countdown earns the reward after 1 s
    release(at + eng::Vec3{1, 1, 0});
    EXPECT_EQ(house().countdown_left(), 0.0);
    EXPECT_EQ(gc().human_card_list.size(), 1u) << "the reward waits for the advert to close";
    EXPECT_EQ(gc().current_load_value, day);
    EXPECT_EQ(scene().time(), clock);
    EXPECT_FALSE(gc().isClick);
    EXPECT_LT(apart(other.transform().position(), at), 0.01f);

    house().finish_current(false);  // closed after earning: the reward stands
    ASSERT_TRUE(until([&] { return gc().human_card_list.size() == 2; }, 10));
    EXPECT_FALSE(scene().frozen());
    EXPECT_TRUE(gc().is_day_start);
    until([] { return false; }, 120);
    EXPECT_GT(gc().current_load_value, day);
    EXPECT_EQ(gc().human_card_list.size(), 2u);
}

}  // namespace
