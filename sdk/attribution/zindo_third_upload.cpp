/*
 * Fans the revenue of advert impressions out to a list of uploaders. Init builds the list, the
 * built-in ZindoThirdAdjust first and then a registered helper if there is one; IncRevenue passes
 * the amount to each in that order. Before Init the list is empty and revenue goes nowhere.
 */
#include "sdk/attribution/zindo_third_upload.h"

#include "sdk/core/zindo_common.h"

namespace ZindoNameSpace {

namespace {

std::unique_ptr<ZindoThirdUpload>& holder() {
    static std::unique_ptr<ZindoThirdUpload> h = std::make_unique<ZindoThirdUpload>();
    return h;
}

// A function-local static is built on first use, so a factory may be registered during the static
// initialisation of another source file. Reset leaves it alone, so registrations outlast the
// uploader list.
std::map<std::string, std::function<std::unique_ptr<ZindoThirdUploader>()>>& registry() {
    static std::map<std::string, std::function<std::unique_ptr<ZindoThirdUploader>()>> r;
    return r;
}

}  // namespace

void ZindoThirdAdjust::Init(const PlatformInfo& info) {
    pinfo = info;
    ZindoCommon::DebugLog("ZindoThirdAdjust Init");
}

void ZindoThirdAdjust::IncRevenue(float revenue) {
    revenueTotal += revenue;
    ++impressions;
}

ZindoThirdUpload& ZindoThirdUpload::instance() {
    return *holder();
}

void ZindoThirdUpload::Reset() {
    holder() = std::make_unique<ZindoThirdUpload>();
}

void ZindoThirdUpload::RegisterUploader(const std::string& name,
                                        std::function<std::unique_ptr<ZindoThirdUploader>()> factory) {
    // Registering a name again replaces its factory; Init looks up HELPER_NAME only.
    registry()[name] = std::move(factory);
}

void ZindoThirdUpload::Init(const PlatformInfo& pinfo) {
    uploaders.push_back(std::make_unique<ZindoThirdAdjust>());
    if (auto it = registry().find(HELPER_NAME); it != registry().end() && it->second) {
        if (auto helper = it->second()) uploaders.push_back(std::move(helper));
    }
    ZindoCommon::DebugLog("ZindoThirdUpload bridgeInit " + std::to_string(uploaders.size()) + " uploaders");
    // Uploaders from an earlier call are still in the list and get Init again.
    for (auto& u : uploaders) u->Init(pinfo);
}

void ZindoThirdUpload::IncRevenue(float revenue) {
    ZindoCommon::DebugLog("ZindoThirdUpload IncRevenue");
    for (auto& u : uploaders) u->IncRevenue(revenue);
}

}  // namespace ZindoNameSpace
