/*
 * Keeps what one app-open ad unit has to remember between HouseAds callbacks: its id, its run of
 * failed loads, whether an advert is waiting, and what to do after it closes. InitializeAppOpenAds
 * has to come first, since loads and shows use the id it stores.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "sdk/ads/house_ads.h"

namespace ZindoNameSpace {

// Keeps its own readiness flag: set on load, cleared when the advert is hidden or fails to display.
class ZindoAppOpenAd {
  public:
    std::string adtype = "appopen";
    std::string adUnitId;
    // Failed loads since the last success; it sets the wait before the next retry.
    std::int32_t retryAttempt = 0;
    bool appOpenReady = false;
    // May be empty, in which case nothing runs when the advert is hidden.
    std::function<void()> onAdHiddenEventAction;

    void InitializeAppOpenAds(const std::string& aid);
    bool IsAppOpenAdReady() const { return appOpenReady; }
    void ShowAppOpenAd(std::function<void()> action);

    void LoadAppOpenAd();

    void OnAppOpenLoadedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnAppOpenLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo);
    void OnAppOpenDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnAppOpenFailedToDisplayEvent(const std::string& unitId, const HouseErrorInfo& errorInfo,
                                       const HouseAdInfo& adInfo);
    void OnAppOpenHiddenEvent(const std::string& unitId, const HouseAdInfo& adInfo);
};

}  // namespace ZindoNameSpace
