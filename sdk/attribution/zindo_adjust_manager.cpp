/*
 * Runs the attribution source and takes its reports over to the main thread. A report arrives in
 * AttributionChangedDelegate on the source's thread, is queued through ZindoCommon, and in
 * OnAttribution replaces info, is saved, logged and announced through infoFinish. ReadOldInfo
 * brings back the saved copy and announces it the same way, so infoFinish must be set before
 * either runs if the host is to hear of it.
 */
#include "sdk/attribution/zindo_adjust_manager.h"

#include "engine/prefs.h"
#include "sdk/analytics/zindo_data.h"
#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {

std::unique_ptr<ZindoAdjustManager>& holder() {
    static std::unique_ptr<ZindoAdjustManager> h = std::make_unique<ZindoAdjustManager>();
    return h;
}

}  // namespace

ZindoAdjustManager& ZindoAdjustManager::instance() {
    return *holder();
}

void ZindoAdjustManager::Reset() {
    // The source's callback holds a raw pointer to this manager, so its thread must end before the
    // manager is replaced.
    if (auto* s = holder()->Source()) s->join();
    holder() = std::make_unique<ZindoAdjustManager>();
}

void ZindoAdjustManager::start(const std::string& name, const std::string& adjustAppkey, bool debug,
                               std::function<void(int)> nextOne) {
    ZindoCommon::DebugLog("ready to init ZindoAdjustManager");
    // One source per manager: a later call changes no settings but still runs nextOne.
    if (!source) {
        source = std::make_unique<HouseAttributionSource>(attributionFile);
        HouseAttributionSource::Config config;
        config.appToken = adjustAppkey;
        config.environment = debug ? HouseAttributionSource::Environment::Sandbox
                                   : HouseAttributionSource::Environment::Production;
        config.logLevel =
            debug ? HouseAttributionSource::LogLevel::Verbose : HouseAttributionSource::LogLevel::Info;
        config.attributionChanged = [this](const HouseAttribution& a) { AttributionChangedDelegate(a); };
        config.receiverName = name;
        source->start(std::move(config));
    }
    // The chain goes on at once with code 0; the attribution may arrive later or not at all.
    if (nextOne) nextOne(0);
}

// The queued action looks the manager up when it runs instead of capturing this, so it cannot
// reach one that Reset has destroyed.
void ZindoAdjustManager::AttributionChangedDelegate(const HouseAttribution& adjustAttribution) {
    // Runs on the source's thread: only the copy crosses over.
    ZindoCommon::DelayRunActionNext(
        [adjustAttribution] { ZindoAdjustManager::instance().OnAttribution(adjustAttribution); });
}

void ZindoAdjustManager::OnAttribution(const HouseAttribution& a) {
    std::string adid = source ? source->adid() : "";
    std::string attrId = source ? source->adid() : "";
    info = ZindoAdjustInfo{adid, a.network, a.campaign, a.adgroup, a.creative};
    // Saving comes before infoFinish, so a host that reacts to the call finds the stored copy
    // already written wherever prefs exist.
    SaveInfo();
    ZindoData::instance().Log(
        "attr_on",
        ZindoParams{{"attr_name", HouseAttributionSource::NAME},
                    {"attr_version", HouseAttributionSource::PACKAGE},
                    {"attr_id", attrId.empty() ? std::nullopt : std::optional<std::string>(attrId)},
                    {"network", a.network},
                    {"campaign", a.campaign},
                    {"adgroup", a.adgroup},
                    {"creative", a.creative}});
    if (infoFinish) infoFinish();
}

void ZindoAdjustManager::SaveInfo() {
    eng::Prefs* prefs = ZindoCommon::Platform().prefs;
    if (!info || !prefs) return;
    prefs->set_string(SAVE_ADJUST_KEY, info->ToJson());
    prefs->flush();
}

void ZindoAdjustManager::ReadOldInfo() {
    eng::Prefs* prefs = ZindoCommon::Platform().prefs;
    if (!prefs) return;
    std::string stored = prefs->get_string(SAVE_ADJUST_KEY, "");
    if (stored.empty()) return;
    auto restored = ZindoAdjustInfo::FromJson(stored);
    // Text that cannot be read leaves info as it was and infoFinish uncalled.
    if (!restored) {
        ZindoCommon::ErrorLog("the stored attribution is not a JSON object; ignored");
        return;
    }
    info = *restored;
    if (infoFinish) infoFinish();
}

}  // namespace ZindoNameSpace
