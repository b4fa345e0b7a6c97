#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "sdk/ads/house_ads.h"

namespace ZindoNameSpace {

// The rewarded format. Before it is set up (or with an empty unit id) no advert is ever ready.
class ZindoRewardedAd {
  public:
    std::string adtype = "reward";
    std::string adUnitId;
    std::int32_t retryAttempt = 0;
    std::function<void()> onRewardedAdReceivedRewardEventAction;
    std::function<void()> onRewardedAdHiddenEventAction;

    void InitializeRewardedAds(const std::string& unitId);
    bool IsRewardedAdReady() const;
    // Both callbacks run on the main thread in a later frame: the reward one at most once per show.
    void ShowRewardedAd(std::function<void()> OnRewardedAction, std::function<void()> AdHiddenEventAction);

    void LoadRewardedAd();

    void OnRewardedAdLoadedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& unitId, const HouseErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unitId, const HouseErrorInfo& errorInfo,
                                          const HouseAdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& unitId, const HouseAdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& unitId, const HouseReward& reward,
                                         const HouseAdInfo& adInfo);

  private:
    bool rewardGranted = false;  // for the current show: the network may report a reward twice
};

}  // namespace ZindoNameSpace
