#pragma once
#include <string>

#include "sdk/ads/house_ads.h"
#include "sdk/core/zindo_sdk_config.h"

namespace ZindoNameSpace {

// Banners reload by themselves in the network layer, so a failure is only recorded.
class ZindoBannerAd {
  public:
    std::string adtype = "banner";
    std::string bannerAdUnitId;
    BannerPosition pos = BannerPosition::BottomCenter;

    void InitializeBannerAds(const std::string& unitId, BannerPosition position);
    void ShowBanner();
    void HideBanner();

    void OnBannerAdLoadedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo);
};

}  // namespace ZindoNameSpace
