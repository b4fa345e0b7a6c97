/*
 * Runs the interstitial advert through load, show and reload, with HouseAds as the judge of
 * readiness. InitializeInterstitialAds stores the unit id, registers the handlers and starts the
 * first load. After that, a hidden advert or a display failure loads the next one at once, while a
 * failed load waits for a delayed retry. The action given to ShowInterstitial is kept in a member
 * until the hidden event schedules it.
 */
#include "sdk/ads/zindo_interstitial_ad.h"

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

void ZindoInterstitialAd::InitializeInterstitialAds(const std::string& unitId) {
    adUnitId = unitId;
    retryAttempt = 0;
    HouseAdEvents e;
    e.loaded = [this](const std::string& u, const HouseAdInfo& i) { OnInterstitialLoadedEvent(u, i); };
    e.loadFailed = [this](const std::string& u, const HouseErrorInfo& i) {
        OnInterstitialLoadFailedEvent(u, i);
    };
    e.displayed = [this](const std::string& u, const HouseAdInfo& i) { OnInterstitialDisplayedEvent(u, i); };
    e.displayFailed = [this](const std::string& u, const HouseErrorInfo& err, const HouseAdInfo& i) {
        OnInterstitialFailedToDisplayEvent(u, err, i);
    };
    e.hidden = [this](const std::string& u, const HouseAdInfo& i) { OnInterstitialHiddenEvent(u, i); };
    // The handlers must be in place before the first load, and their captured this ties them to
    // this object's address.
    HouseAds::instance().subscribe(HouseAdFormat::Interstitial, std::move(e));
    LoadInterstitial();
}

void ZindoInterstitialAd::LoadInterstitial() {
    HouseAds::instance().load_ad(HouseAdFormat::Interstitial, adUnitId);
}

bool ZindoInterstitialAd::IsInterstitialReady() const {
    // An empty id means the format was not set up, so the answer is false without asking HouseAds.
    return !adUnitId.empty() && HouseAds::instance().is_ad_ready(HouseAdFormat::Interstitial, adUnitId);
}

void ZindoInterstitialAd::ShowInterstitial(std::function<void()> a1) {
    // Unlike the app-open wrapper, this does not test readiness, so the stored action is replaced
    // on each call; callers can ask IsInterstitialReady first. It is stored before show_ad so that
    // the hidden handler finds the action of this show.
    onInterstitialHiddenEventAction = std::move(a1);
    HouseAds::instance().show_ad(HouseAdFormat::Interstitial, adUnitId);
}

void ZindoInterstitialAd::OnInterstitialLoadedEvent(const std::string& unitId, const HouseAdInfo&) {
    ZindoMaxManager::LogAdLoad(adtype, unitId);
    // A success ends the run of failures, so the next failure starts again at a 2 s wait.
    retryAttempt = 0;
}

void ZindoInterstitialAd::OnInterstitialLoadFailedEvent(const std::string& unitId,
                                                        const HouseErrorInfo& errorInfo) {
    ZindoMaxManager::LogAdLoadFail(adtype, unitId, errorInfo);
    ++retryAttempt;
    // The captured this is guarded by RetryLater, which drops the retry once the manager that owns
    // this wrapper has been reset.
    ZindoMaxManager::RetryLater([this] { LoadInterstitial(); }, retryAttempt);
}

void ZindoInterstitialAd::OnInterstitialDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo) {
    ZindoCommon::DebugLog("OnInterstitialDisplayedEvent -----");
    ZindoMaxManager::LogAdShow(adtype, unitId, adInfo);
}

void ZindoInterstitialAd::OnInterstitialFailedToDisplayEvent(const std::string&,
                                                             const HouseErrorInfo& errorInfo,
                                                             const HouseAdInfo&) {
    ZindoCommon::DebugLog("interstitial advert failed to display: " + errorInfo.message);
    // Reloads without running the hidden action, which is scheduled from OnInterstitialHiddenEvent
    // alone.
    LoadInterstitial();
}

void ZindoInterstitialAd::OnInterstitialHiddenEvent(const std::string&, const HouseAdInfo&) {
    // An empty action is allowed and skipped; a set one is handed to the deferred runner instead
    // of being called inside the network callback.
    if (onInterstitialHiddenEventAction) ZindoCommon::DelayRunActionNext(onInterstitialHiddenEventAction);
    LoadInterstitial();
}

}  // namespace ZindoNameSpace
