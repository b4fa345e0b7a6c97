#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/core/zindo_sdk_config.h"

namespace ZindoNameSpace {

// Receives the revenue of rewarded advert impressions.
class ZindoThirdUploader {
  public:
    virtual ~ZindoThirdUploader() = default;
    virtual void Init(const PlatformInfo& pinfo) = 0;
    virtual void IncRevenue(float revenue) = 0;
};

// The attribution uploader: takes every impression's revenue and sends nothing, since our attribution
// source has no revenue endpoint.
class ZindoThirdAdjust : public ZindoThirdUploader {
  public:
    PlatformInfo pinfo;
    double revenueTotal = 0;
    int impressions = 0;

    void Init(const PlatformInfo& info) override;
    void IncRevenue(float revenue) override;
};

class ZindoThirdUpload {
  public:
    static ZindoThirdUpload& instance();
    static void Reset();

    static constexpr const char* HELPER_NAME = "ZindoNameSpace.ZindoThirdHelper";
    // A build that carries a further uploader registers its factory under HELPER_NAME.
    static void RegisterUploader(const std::string& name,
                                 std::function<std::unique_ptr<ZindoThirdUploader>()> factory);

    std::vector<std::unique_ptr<ZindoThirdUploader>> uploaders;

    // Appends the uploaders (each call appends again) and initialises every one in list order.
    void Init(const PlatformInfo& pinfo);
    void IncRevenue(float revenue);
};

}  // namespace ZindoNameSpace
