#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/attribution/house_attribution.h"
#include "sdk/attribution/zindo_adjust_info.h"

namespace ZindoNameSpace {

// Starts the attribution source, keeps the latest attribution in stored settings and the analytics log,
// and hands it on to the host. The source reports on its own thread; everything past the hand-over runs
// on the main thread.
class ZindoAdjustManager {
  public:
    static ZindoAdjustManager& instance();
    // Waits for the source's thread and forgets the attribution (process shutdown and tests).
    static void Reset();

    static constexpr const char* SAVE_ADJUST_KEY = "ZINDO_SDK_ADJUSTINFO";

    std::optional<ZindoAdjustInfo> info;
    // Publishes info (the host's AdjustInfoFinish); set by the host before start.
    std::function<void()> infoFinish;

    // The file the attribution source reads; a setting of the build.
    void SetAttributionFile(const std::string& path) { attributionFile = path; }

    void start(const std::string& name, const std::string& adjustAppkey, bool debug,
               std::function<void(int)> nextOne);
    // Any thread.
    void AttributionChangedDelegate(const HouseAttribution& adjustAttribution);
    void ReadOldInfo();
    void SaveInfo();

    HouseAttributionSource* Source() { return source.get(); }

  private:
    void OnAttribution(const HouseAttribution& attribution);

    std::string attributionFile;
    std::unique_ptr<HouseAttributionSource> source;
};

}  // namespace ZindoNameSpace
