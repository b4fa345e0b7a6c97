#pragma once
#include <functional>
#include <string>

#include "sdk/ads/house_ads.h"
#include "sdk/ads/zindo_app_open_ad.h"
#include "sdk/ads/zindo_banner_ad.h"
#include "sdk/ads/zindo_interstitial_ad.h"
#include "sdk/ads/zindo_rewarded_ad.h"
#include "sdk/core/zindo_sdk_config.h"

namespace ZindoNameSpace {

// Owns the four advert formats. Usable before Init: no advert is ready until the start-up chain has set
// the formats up.
class ZindoMaxManager {
  public:
    static ZindoMaxManager& instance();
    // Fresh wrappers and a fresh network layer (process shutdown and tests).
    static void Reset();

    ZindoBannerAd zindoBannerAd;
    ZindoRewardedAd zindoRewardedAd;
    ZindoInterstitialAd zindoInterstitialAd;
    ZindoAppOpenAd zindoAppOpenAd;

    // Calls finishCallback("finish") once the network layer reports that it is initialised.
    void Init(const std::string& maxKey, const std::string& rid, const std::string& iid,
              const std::string& bid, const std::string& oid, BannerPosition pos, bool debug,
              std::function<void(std::string)> finishCallback);

    static constexpr const char* MEDIATION_TYPE = "house";
    static void LogAdLoad(const std::string& adtype, const std::string& unitId);
    static void LogAdLoadFail(const std::string& adtype, const std::string& unitId,
                              const HouseErrorInfo& info);
    static void LogAdShow(const std::string& adtype, const std::string& unitId, const HouseAdInfo& adInfo);

    // Load retries wait 2 ^ min(6, attempt) seconds of game time.
    static double RetryDelay(int retryAttempt);
    // Schedules a load retry; it is dropped when the manager has been reset in the meantime.
    static void RetryLater(std::function<void()> load, int retryAttempt);
};

}  // namespace ZindoNameSpace
