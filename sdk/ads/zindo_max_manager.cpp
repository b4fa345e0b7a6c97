/*
 * Owns the ad formats, starts the network layer and gives the format wrappers their shared retry
 * and logging helpers. Init registers a start-up handler and then starts HouseAds; when that
 * reports back, each format with an id is set up and begins its own loads. A generation counter
 * links Reset with RetryLater, so that retries scheduled for discarded wrappers do nothing.
 */
#include "sdk/ads/zindo_max_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/number_text.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {

// Created on first use and replaced whole by Reset. A reference from instance() dangles after
// that, so fetch it anew instead of keeping it.
std::unique_ptr<ZindoMaxManager>& holder() {
    static std::unique_ptr<ZindoMaxManager> h = std::make_unique<ZindoMaxManager>();
    return h;
}

// Number of resets so far; RetryLater compares it to tell whether its wrapper still exists.
std::uint64_t g_generation = 0;

std::string decimal(double value) {
    return eng::fixed_text(value);
}

}  // namespace

ZindoMaxManager& ZindoMaxManager::instance() {
    return *holder();
}

void ZindoMaxManager::Reset() {
    // The network layer holds handlers into the old wrappers, so it goes with them.
    HouseAds::Reset();
    // Retries scheduled earlier hold the old number: one made in generation 0 finds 1 here and is
    // dropped.
    ++g_generation;
    holder() = std::make_unique<ZindoMaxManager>();
}

void ZindoMaxManager::Init(const std::string& maxKey, const std::string& rid, const std::string& iid,
                           const std::string& bid, const std::string& oid, BannerPosition pos, bool debug,
                           std::function<void(std::string)> finishCallback) {
    ZindoCommon::DebugLog("ready init the ZindoMaxManager");
    HouseAds& house = HouseAds::instance();
    // The ids and the callback are captured by value, because Init's reference parameters may be
    // gone when the handler runs. Subscribing comes before initialize_sdk so that the report is
    // not missed.
    house.subscribe_initialized([this, rid, iid, bid, oid, pos, debug, finishCallback] {
        ZindoCommon::DebugLog("the ad-mediation layer is initialised");
        if (debug) HouseAds::instance().show_mediation_debugger();
        // An empty id leaves its format untouched, so it registers no handlers and starts no load.
        if (!rid.empty()) zindoRewardedAd.InitializeRewardedAds(rid);
        if (!iid.empty()) zindoInterstitialAd.InitializeInterstitialAds(iid);
        if (!bid.empty()) zindoBannerAd.InitializeBannerAds(bid, pos);
        if (!oid.empty()) zindoAppOpenAd.InitializeAppOpenAds(oid);
        // Runs after the first loads have been requested, which does not mean that an advert is
        // ready.
        if (finishCallback) finishCallback("finish");
    });
    // The key and the logging switch are set before initialize_sdk, so they are in place when
    // start-up begins.
    house.set_sdk_key(maxKey);
    if (debug) house.set_verbose_logging(true);
    house.initialize_sdk();
}

double ZindoMaxManager::RetryDelay(int retryAttempt) {
    // Attempt 3 gives 8 s and attempt 9 is clamped to 6, giving 64 s; zero or a negative attempt
    // gives 1 s.
    return std::pow(2.0, std::clamp(retryAttempt, 0, 6));
}

void ZindoMaxManager::RetryLater(std::function<void()> load, int retryAttempt) {
    std::uint64_t generation = g_generation;
    ZindoCommon::DelayRunActionDelay(
        [generation, load = std::move(load)] {
            // The load captures a raw pointer to its wrapper, so this check must come before the
            // call: after a Reset that wrapper is destroyed.
            if (generation == g_generation) load();
        },
        RetryDelay(retryAttempt));
}

void ZindoMaxManager::LogAdLoad(const std::string& adtype, const std::string& unitId) {
    ZindoData::instance().Log(
        "ad_load", ZindoParams{{"mediationType", MEDIATION_TYPE}, {"unitId", unitId}, {"adtype", adtype}});
}

void ZindoMaxManager::LogAdLoadFail(const std::string& adtype, const std::string& unitId,
                                    const HouseErrorInfo& info) {
    ZindoData::instance().Log("ad_load_fail", ZindoParams{{"mediationType", MEDIATION_TYPE},
                                                          {"unitId", unitId},
                                                          {"adtype", adtype},
                                                          {"code", std::to_string(info.code)},
                                                          {"message", info.message}});
}

void ZindoMaxManager::LogAdShow(const std::string& adtype, const std::string& unitId,
                                const HouseAdInfo& adInfo) {
    ZindoData::instance().Log("ad_show", ZindoParams{{"mediationType", MEDIATION_TYPE},
                                                     {"unitId", unitId},
                                                     {"adtype", adtype},
                                                     {"network_firm_id", adInfo.networkName},
                                                     {"adsource_id", adInfo.adUnitIdentifier},
                                                     {"network_placement_id", adInfo.placement},
                                                     {"ecpm", decimal(adInfo.revenue)}});
}

}  // namespace ZindoNameSpace
