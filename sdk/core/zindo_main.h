#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/house_ads.h"
#include "sdk/analytics/zindo_log_info.h"
#include "sdk/attribution/zindo_adjust_info.h"
#include "sdk/core/zindo_common.h"
#include "sdk/core/zindo_sdk_config.h"

namespace ZindoNameSpace {

// Values of the build's settings that the host hands to the SDK's services.
struct ZindoHostSettings {
    std::string logOrigin;        // the log service's origin; HTTPS except loopback
    std::string attributionFile;  // what the house attribution source reports
    HouseAdsSettings ads;
};

// The SDK host: one per process, kept across scene loads. The app creates it at start-up and calls
// Update once per frame (an engine frame hook); Update drives the game-time delays and the uploads.
class ZindoMain {
  public:
    static ZindoMain* instance;
    static std::shared_ptr<ZindoLogInfo>& zindoLogInfo;
    static ZindoSDKConfig zindoSDKConfig;
    static constexpr const char* SDK_VERSION = "zindo-newpay-v6";
    static constexpr const char* OBJECT_NAME = "ZindoMain";

    std::function<void(std::string)> initCallback;
    std::function<void(const ZindoAdjustInfo&)> adjustInfoCallback;

    // Makes the host when none is live and returns it; when one is live, the new one is dropped at once and
    // the live one is returned unchanged.
    static ZindoMain& Create(const ZindoPlatform& platform, const ZindoHostSettings& settings);
    // Ends the host and every SDK service (process shutdown and tests).
    static void Destroy();

    // Starts the chain and returns before it completes. Later calls do not run the chain again: their
    // callback gets "ok" once the first chain has finished.
    void Init(const ZindoSDKConfig& config, std::function<void(std::string)> callback);
    void NextMax(int status);
    void SDKInitFinish(const std::string& ispFinishResult);
    void AdjustInfoFinish();

    void Update(float deltaTime);

    bool ChainStarted() const { return chainStarted; }
    bool ChainFinished() const { return chainFinished; }

  private:
    ZindoMain() = default;

    bool chainStarted = false;
    bool chainFinished = false;
    std::vector<std::function<void(std::string)>> laterCallbacks;
};

// Every SDK service and the host back to their state before first use, in the order their threads and
// handlers need (attribution first, the clock and dispatcher last). Tests call it between cases.
void ResetSdk();

}  // namespace ZindoNameSpace
