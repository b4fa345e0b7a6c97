/*
 * Passes the game's reports, rewarded adverts, daily caps and login on to the SDK singletons,
 * which are looked up anew on each call. The configuration text held by the publisher is parsed
 * only when the SDK is started.
 */
#include "app/sdk_publisher.h"

#include "engine/log.h"
#include "sdk/ads/house_ads.h"
#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_main.h"
#include "sdk/core/zindo_sdk_config.h"
#include "sdk/gameserver/vl_game.h"

namespace app {

void SdkPublisher::report(const std::string& evt, const std::string& datas) {
    Vorlin::VlGame::getInstance().report("", evt, datas);
}

bool SdkPublisher::rewarded_ready() {
    return ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady();
}

void SdkPublisher::show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) {
    ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.ShowRewardedAd(std::move(on_reward),
                                                                               std::move(on_hidden));
}

int SdkPublisher::daily_cap(fog::RewardedUse use) {
    return daily_cap_of(ZindoNameSpace::HouseAds::instance().settings(), use);
}

// Every use other than Revival gets the free coin cap: with dailyRevivals 2 and dailyFreeCoins 5,
// Revival gives 2 and the rest 5.
int daily_cap_of(const ZindoNameSpace::HouseAdsSettings& network, fog::RewardedUse use) {
    return use == fog::RewardedUse::Revival ? network.dailyRevivals : network.dailyFreeCoins;
}

void SdkPublisher::start_sdk() {
    auto* host = ZindoNameSpace::ZindoMain::instance;
    // Without a host the configuration is not even parsed, so errors in it go unreported in such a
    // run.
    if (!host) {
        eng::log::debug("no SDK host in this run");
        return;
    }
    // A configuration error is logged and the game carries on without the SDK; other exception
    // types pass through to the caller.
    try {
        auto config = ZindoNameSpace::ZindoSDKConfig::parse(
            sdk_config_text_, true, ZindoNameSpace::BannerPosition::BottomCenter, false);
        host->Init(config, [](std::string) { eng::log::debug("finish init"); });
    } catch (const ZindoNameSpace::ZindoConfigError& e) {
        eng::log::warn("the SDK is not started: {}", e.what());
    }
}

// init comes before login on the same instance. The reply handler is moved into the callback, so
// it outlives this call.
void SdkPublisher::login(std::function<void(const std::string&)> on_reply) {
    auto& vl = Vorlin::VlGame::getInstance();
    vl.init("20007", "1", "1", vl.configured_origin());
    vl.login([on_reply = std::move(on_reply)](const std::string& reply) { on_reply(reply); }, [] {});
}

void SdkPublisher::set_uid(const std::string& uid) {
    Vorlin::VlGame::getInstance().setuid(uid, false);
}

}  // namespace app
