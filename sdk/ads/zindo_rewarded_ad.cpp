/*
 * Runs the rewarded advert through load, show, reward and reload. ShowRewardedAd stores two
 * separate actions, one for earning the reward and one for the advert closing, and the matching
 * HouseAds events schedule them later. The rewardGranted flag links the show with the reward event
 * so that a repeated report pays once. Loading follows the same path as the other full-screen
 * formats, with delayed retries after a failure.
 */
#include "sdk/ads/zindo_rewarded_ad.h"

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/attribution/zindo_third_upload.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

void ZindoRewardedAd::InitializeRewardedAds(const std::string& unitId) {
    adUnitId = unitId;
    retryAttempt = 0;
    HouseAdEvents e;
    e.loaded = [this](const std::string& u, const HouseAdInfo& i) { OnRewardedAdLoadedEvent(u, i); };
    e.loadFailed = [this](const std::string& u, const HouseErrorInfo& i) {
        OnRewardedAdLoadFailedEvent(u, i);
    };
    e.displayed = [this](const std::string& u, const HouseAdInfo& i) { OnRewardedAdDisplayedEvent(u, i); };
    e.displayFailed = [this](const std::string& u, const HouseErrorInfo& err, const HouseAdInfo& i) {
        OnRewardedAdFailedToDisplayEvent(u, err, i);
    };
    e.hidden = [this](const std::string& u, const HouseAdInfo& i) { OnRewardedAdHiddenEvent(u, i); };
    e.receivedReward = [this](const std::string& u, const HouseReward& r, const HouseAdInfo& i) {
        OnRewardedAdReceivedRewardEvent(u, r, i);
    };
    // The reward handler is registered with the others before the first load; without it an advert
    // could be watched and grant nothing.
    HouseAds::instance().subscribe(HouseAdFormat::Rewarded, std::move(e));
    LoadRewardedAd();
}

void ZindoRewardedAd::LoadRewardedAd() {
    HouseAds::instance().load_ad(HouseAdFormat::Rewarded, adUnitId);
}

bool ZindoRewardedAd::IsRewardedAdReady() const {
    // Before set-up the id is empty, and the test returns false without asking HouseAds.
    return !adUnitId.empty() && HouseAds::instance().is_ad_ready(HouseAdFormat::Rewarded, adUnitId);
}

void ZindoRewardedAd::ShowRewardedAd(std::function<void()> OnRewardedAction,
                                     std::function<void()> AdHiddenEventAction) {
    onRewardedAdReceivedRewardEventAction = std::move(OnRewardedAction);
    onRewardedAdHiddenEventAction = std::move(AdHiddenEventAction);
    // Cleared before show_ad: done afterwards, it could wipe out a reward reported during the call
    // and let a second report pay again.
    rewardGranted = false;
    HouseAds::instance().show_ad(HouseAdFormat::Rewarded, adUnitId);
}

void ZindoRewardedAd::OnRewardedAdLoadedEvent(const std::string& unitId, const HouseAdInfo&) {
    retryAttempt = 0;
    ZindoMaxManager::LogAdLoad(adtype, unitId);
}

void ZindoRewardedAd::OnRewardedAdLoadFailedEvent(const std::string& unitId,
                                                  const HouseErrorInfo& errorInfo) {
    ZindoMaxManager::LogAdLoadFail(adtype, unitId, errorInfo);
    ++retryAttempt;
    // The count is raised first, so the waits run 2, 4, 8 s and so on up to 64 s.
    ZindoMaxManager::RetryLater([this] { LoadRewardedAd(); }, retryAttempt);
}

void ZindoRewardedAd::OnRewardedAdDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo) {
    ZindoMaxManager::LogAdShow(adtype, unitId, adInfo);
    // Revenue is added when the advert is displayed, so it counts even if the player closes it
    // without a reward. The interstitial and app-open handlers log the show but do not add revenue
    // here.
    ZindoThirdUpload::instance().IncRevenue(static_cast<float>(adInfo.revenue));
}

void ZindoRewardedAd::OnRewardedAdFailedToDisplayEvent(const std::string&, const HouseErrorInfo& errorInfo,
                                                       const HouseAdInfo&) {
    ZindoCommon::DebugLog("rewarded advert failed to display: " + errorInfo.message);
    LoadRewardedAd();
}

void ZindoRewardedAd::OnRewardedAdHiddenEvent(const std::string&, const HouseAdInfo&) {
    // Runs whether or not a reward was granted; a caller that needs to know must note it in its
    // reward action.
    if (onRewardedAdHiddenEventAction) ZindoCommon::DelayRunActionNext(onRewardedAdHiddenEventAction);
    LoadRewardedAd();
}

void ZindoRewardedAd::OnRewardedAdReceivedRewardEvent(const std::string&, const HouseReward&,
                                                      const HouseAdInfo&) {
    // If the network reports twice for one show, the first report sets the flag and schedules the
    // action, and the second returns here.
    if (rewardGranted) return;
    // Set even when no reward action was given, so the flag records the report and not the payout.
    rewardGranted = true;
    if (onRewardedAdReceivedRewardEventAction)
        ZindoCommon::DelayRunActionNext(onRewardedAdReceivedRewardEventAction);
}

}  // namespace ZindoNameSpace
