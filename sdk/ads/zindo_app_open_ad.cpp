/*
 * Runs the app-open advert through a cycle of load, show and reload on top of HouseAds.
 * InitializeAppOpenAds registers the handlers and starts the first load; from then on the handlers
 * drive the cycle. A finished load sets appOpenReady, which ShowAppOpenAd checks, and a hidden or
 * failed advert clears it and asks for the next one. A failed load goes through
 * ZindoMaxManager::RetryLater instead of loading again at once.
 */
#include "sdk/ads/zindo_app_open_ad.h"

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

void ZindoAppOpenAd::InitializeAppOpenAds(const std::string& aid) {
    adUnitId = aid;
    retryAttempt = 0;
    HouseAdEvents e;
    // The handlers capture this, so the wrapper must stay at its address for as long as HouseAds
    // holds them.
    e.loaded = [this](const std::string& u, const HouseAdInfo& i) { OnAppOpenLoadedEvent(u, i); };
    e.loadFailed = [this](const std::string& u, const HouseErrorInfo& i) { OnAppOpenLoadFailedEvent(u, i); };
    e.displayed = [this](const std::string& u, const HouseAdInfo& i) { OnAppOpenDisplayedEvent(u, i); };
    e.displayFailed = [this](const std::string& u, const HouseErrorInfo& err, const HouseAdInfo& i) {
        OnAppOpenFailedToDisplayEvent(u, err, i);
    };
    e.hidden = [this](const std::string& u, const HouseAdInfo& i) { OnAppOpenHiddenEvent(u, i); };
    // Subscribed before the first load, so the outcome of that load has a handler to reach.
    HouseAds::instance().subscribe(HouseAdFormat::AppOpen, std::move(e));
    LoadAppOpenAd();
}

void ZindoAppOpenAd::LoadAppOpenAd() {
    HouseAds::instance().load_ad(HouseAdFormat::AppOpen, adUnitId);
}

void ZindoAppOpenAd::ShowAppOpenAd(std::function<void()> action) {
    if (!appOpenReady) {
        ZindoCommon::ErrorLog("the app-open advert is not ready");
        return;
    }
    // Stored after the readiness check: a refused show drops the new action and leaves the earlier
    // one in place.
    onAdHiddenEventAction = std::move(action);
    HouseAds::instance().show_ad(HouseAdFormat::AppOpen, adUnitId);
}

void ZindoAppOpenAd::OnAppOpenLoadedEvent(const std::string& unitId, const HouseAdInfo&) {
    appOpenReady = true;
    ZindoMaxManager::LogAdLoad(adtype, unitId);
    retryAttempt = 0;
}

void ZindoAppOpenAd::OnAppOpenLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo) {
    ZindoMaxManager::LogAdLoadFail(adtype, unitId, errorInfo);
    // Counted before the delay is worked out, so the first failure waits 2 s, the second 4 s, and
    // the sixth and later ones 64 s.
    ++retryAttempt;
    ZindoMaxManager::RetryLater([this] { LoadAppOpenAd(); }, retryAttempt);
}

void ZindoAppOpenAd::OnAppOpenDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo) {
    ZindoMaxManager::LogAdShow(adtype, unitId, adInfo);
}

void ZindoAppOpenAd::OnAppOpenFailedToDisplayEvent(const std::string&, const HouseErrorInfo& errorInfo,
                                                   const HouseAdInfo&) {
    // The flag must fall before the reload, whose success sets it again.
    appOpenReady = false;
    ZindoCommon::DebugLog("app-open advert failed to display: " + errorInfo.message);
    LoadAppOpenAd();
}

void ZindoAppOpenAd::OnAppOpenHiddenEvent(const std::string&, const HouseAdInfo&) {
    appOpenReady = false;
    if (onAdHiddenEventAction) ZindoCommon::DelayRunActionNext(onAdHiddenEventAction);
    LoadAppOpenAd();
}

}  // namespace ZindoNameSpace
