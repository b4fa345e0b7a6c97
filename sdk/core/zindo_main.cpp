/*
 * Brings the SDK's services up as a chain of callbacks and takes them down again. Create passes
 * the settings to the services, then Init starts attribution, whose callback runs NextMax; that
 * starts the adverts, whose callback runs SDKInitFinish, which starts the uploads and the
 * heartbeat and answers the waiting callers. The chain runs once per host, guarded by two flags.
 * Update has to be called every frame, since it drives the delays and the analytics sending.
 */
#include "sdk/core/zindo_main.h"

#include "engine/http.h"
#include "sdk/ads/house_ad_overlay.h"
#include "sdk/ads/zindo_max_manager.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/analytics/zindo_sdk_heartbeat.h"
#include "sdk/attribution/zindo_adjust_manager.h"
#include "sdk/attribution/zindo_third_upload.h"

namespace ZindoNameSpace {

ZindoMain* ZindoMain::instance = nullptr;
// A reference to the shared pointer, not a copy: assigning it in NextMax replaces
// ZindoLogInfo::Current itself.
std::shared_ptr<ZindoLogInfo>& ZindoMain::zindoLogInfo = ZindoLogInfo::Current;
ZindoSDKConfig ZindoMain::zindoSDKConfig;

namespace {
std::unique_ptr<ZindoMain> g_host;
}

ZindoMain& ZindoMain::Create(const ZindoPlatform& platform, const ZindoHostSettings& settings) {
    if (instance) {
        ZindoCommon::DebugLog("a second ZindoMain was made while one is live; it is dropped");
        return *instance;
    }
    ZindoCommon::SetPlatform(platform);
    // This test only logs; the origin is stored below either way. An empty origin gives no
    // message.
    if (!settings.logOrigin.empty() && !eng::origin_allowed(settings.logOrigin))
        ZindoCommon::ErrorLog("the log service origin is not HTTPS; analytics uploads will fail");
    ZindoData::instance().postHost = settings.logOrigin;
    ZindoAdjustManager::instance().SetAttributionFile(settings.attributionFile);
    HouseAds::instance().configure(settings.ads);
    if (platform.currentScene)
        HouseAds::instance().set_presenter(std::make_shared<HouseAdOverlayPresenter>(platform.currentScene));
    // The constructor is private, so std::make_unique could not call it.
    g_host.reset(new ZindoMain());
    instance = g_host.get();
    return *instance;
}

void ZindoMain::Destroy() {
    ResetSdk();
}

void ResetSdk() {
    // The attribution thread goes first: its reports post into the dispatcher and the delays.
    ZindoAdjustManager::Reset();
    ZindoMaxManager::Reset();
    ZindoSDKHeartbeat::Reset();
    ZindoThirdUpload::Reset();
    ZindoData::Reset();
    ZindoLogInfo::Current.reset();
    ZindoMain::zindoSDKConfig = ZindoSDKConfig();
    ZindoSDKConfig::secretKey.clear();
    ZindoCommon::Reset();
    // Cleared before the host is freed, so the infoFinish handler, which tests this pointer,
    // cannot reach a host that is being destroyed.
    ZindoMain::instance = nullptr;
    g_host.reset();
}

void ZindoMain::Init(const ZindoSDKConfig& config, std::function<void(std::string)> callback) {
    if (chainStarted) {
        // Running the chain again would start the services again, subscribe the advert handlers twice and
        // start a second heartbeat timer.
        if (chainFinished) {
            // Put off to the next frame, so a late caller's callback does not run inside its own
            // Init call.
            if (callback) ZindoCommon::DelayRunActionNext([callback] { callback("ok"); });
        } else if (callback) {
            laterCallbacks.push_back(std::move(callback));
        }
        return;
    }
    // Set before any service starts, so an Init call made from within the chain is queued instead
    // of starting a second one.
    chainStarted = true;
    initCallback = std::move(callback);
    zindoSDKConfig = config;
    ZindoCommon::SetDebug(config.debug);
    ZindoAdjustManager& adjust = ZindoAdjustManager::instance();
    // Assigned before start, so a report that comes early finds its handler.
    adjust.infoFinish = [] {
        if (ZindoMain::instance) ZindoMain::instance->AdjustInfoFinish();
    };
    adjust.start(OBJECT_NAME, config.GetPlatformInfo().adjustAppkey, config.debug,
                 [this](int status) { NextMax(status); });
}

// The attribution status is ignored: the chain goes on to the adverts whatever it was.
void ZindoMain::NextMax(int) {
    zindoLogInfo = std::make_shared<ZindoLogInfo>(zindoSDKConfig.zindoInput.appName);
    const PlatformInfo& p = zindoSDKConfig.GetPlatformInfo();
    ZindoMaxManager::instance().Init(p.maxKey, p.rid, p.iid, p.bid, p.aid, zindoSDKConfig.pos,
                                     zindoSDKConfig.debug,
                                     [this](std::string result) { SDKInitFinish(result); });
}

void ZindoMain::SDKInitFinish(const std::string&) {
    ZindoCommon::DebugLog("SDKInitFinish");
    ZindoAdjustManager::instance().ReadOldInfo();
    ZindoThirdUpload::instance().Init(zindoSDKConfig.GetPlatformInfo());
    ZindoData::instance().Log("game_start", ZindoParams{{"version", SDK_VERSION},
                                                        {"debug", zindoSDKConfig.debug ? "True" : "False"},
                                                        {"secretKey", ZindoSDKConfig::secretKey}});
    ZindoSDKHeartbeat::instance().StartToSend();
    // Set before the callbacks run: an Init call made inside one of them then takes the next-frame
    // path and does not add to the list being emptied.
    chainFinished = true;
    if (initCallback) initCallback("ok");
    auto later = std::move(laterCallbacks);
    laterCallbacks.clear();
    for (auto& cb : later) cb("ok");
}

// Does nothing until attribution info exists. The log info is made in NextMax, so it has a null
// test of its own.
void ZindoMain::AdjustInfoFinish() {
    const auto& info = ZindoAdjustManager::instance().info;
    if (!info) return;
    if (zindoLogInfo) zindoLogInfo->attrid = info->adid;
    if (adjustInfoCallback) adjustInfoCallback(*info);
}

void ZindoMain::Update(float deltaTime) {
    // The clock goes first, so actions due this frame have run before the uploads get their turn.
    ZindoCommon::Advance(deltaTime);
    ZindoData::instance().UpdateSend();
}

}  // namespace ZindoNameSpace
