/*
 * Holds the interstitial's unit id, failure count and closing action between HouseAds callbacks.
 * The On... handlers are the targets of the subscriptions made in InitializeInterstitialAds, which
 * must come before a load or show.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "sdk/ads/house_ads.h"

namespace ZindoNameSpace {

// Has no readiness flag of its own: IsInterstitialReady asks HouseAds each time, so there is no
// second copy to keep in step.
class ZindoInterstitialAd {
  public:
    std::string adtype = "interstitial";
    std::string adUnitId;
    // Grows by one per failed load and returns to 0 on a success or a new set-up.
    std::int32_t retryAttempt = 0;
    std::function<void()> onInterstitialHiddenEventAction;

    void InitializeInterstitialAds(const std::string& unitId);
    bool IsInterstitialReady() const;
    void ShowInterstitial(std::function<void()> a1);

    void LoadInterstitial();

    void OnInterstitialLoadedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnInterstitialFailedToDisplayEvent(const std::string& unitId, const HouseErrorInfo& errorInfo,
                                            const HouseAdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& unitId, const HouseAdInfo& adInfo);
};

}  // namespace ZindoNameSpace
