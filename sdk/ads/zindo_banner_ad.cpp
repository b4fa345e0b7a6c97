/*
 * Creates one banner and sends its load results to the analytics log. InitializeBannerAds stores
 * the id that ShowBanner and HideBanner then use, so it has to run before them.
 */
#include "sdk/ads/zindo_banner_ad.h"

#include "sdk/ads/zindo_max_manager.h"

namespace ZindoNameSpace {

void ZindoBannerAd::InitializeBannerAds(const std::string& unitId, BannerPosition position) {
    bannerAdUnitId = unitId;
    pos = position;
    HouseAdEvents e;
    e.loaded = [this](const std::string& u, const HouseAdInfo& i) { OnBannerAdLoadedEvent(u, i); };
    e.loadFailed = [this](const std::string& u, const HouseErrorInfo& i) { OnBannerAdLoadFailedEvent(u, i); };
    // Subscribed before create_banner, so a load result that follows the creation has a handler to
    // reach.
    HouseAds::instance().subscribe(HouseAdFormat::Banner, std::move(e));
    HouseAds::instance().create_banner(bannerAdUnitId, pos);
    HouseAds::instance().set_banner_background_color(bannerAdUnitId, 1, 1, 1, 1);
}

void ZindoBannerAd::ShowBanner() {
    // The id is still empty if the manager was given no banner id, because it then skips
    // InitializeBannerAds.
    HouseAds::instance().show_banner(bannerAdUnitId);
}
void ZindoBannerAd::HideBanner() {
    HouseAds::instance().hide_banner(bannerAdUnitId);
}

void ZindoBannerAd::OnBannerAdLoadedEvent(const std::string& unitId, const HouseAdInfo&) {
    ZindoMaxManager::LogAdLoad(adtype, unitId);
}

void ZindoBannerAd::OnBannerAdLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo) {
    ZindoMaxManager::LogAdLoadFail(adtype, unitId, errorInfo);
}

}  // namespace ZindoNameSpace
