/*
 * Drives the uploader registry through two Init calls and two revenue reports, then checks that
 * Init appends to the list and that an uploader hears of a revenue once. The second Init takes the
 * list from 1 to 3: another attribution uploader and the registered helper.
 */
#include "sdk/attribution/zindo_third_upload.h"

#include <gtest/gtest.h>

#include "sdk/core/zindo_main.h"

using namespace ZindoNameSpace;

namespace {

struct CountingHelper : ZindoThirdUploader {
    static inline int inits = 0;
    static inline std::vector<float> revenues;
    void Init(const PlatformInfo&) override { ++inits; }
    void IncRevenue(float r) override { revenues.push_back(r); }
};

TEST(ZindoThirdUploadTest, UploadersAppendPerInitAndEachGetsEveryRevenueOnce) {
    ZindoNameSpace::ResetSdk();
    auto& up = ZindoThirdUpload::instance();
    up.Init(PlatformInfo{});
    ASSERT_EQ(up.uploaders.size(), 1u) << "only the attribution uploader in a plain build";
    up.IncRevenue(0.5f);
    // The raw pointer stays usable while the list grows, because the list holds pointers and not
    // the uploaders themselves.
    auto* adjust = dynamic_cast<ZindoThirdAdjust*>(up.uploaders[0].get());
    ASSERT_TRUE(adjust);
    EXPECT_EQ(adjust->impressions, 1);

    ZindoThirdUpload::RegisterUploader(ZindoThirdUpload::HELPER_NAME,
                                       [] { return std::make_unique<CountingHelper>(); });
    up.Init(PlatformInfo{});
    EXPECT_EQ(up.uploaders.size(), 3u) << "a second Init appends again, with the registered helper";
    EXPECT_EQ(CountingHelper::inits, 1);
    up.IncRevenue(0.25f);
    EXPECT_EQ(CountingHelper::revenues, std::vector<float>{0.25f});
    EXPECT_EQ(adjust->impressions, 2);
    // Registration goes through a static call, so the helper is taken out here before later tests
    // run.
    ZindoThirdUpload::RegisterUploader(ZindoThirdUpload::HELPER_NAME, nullptr);
    ZindoNameSpace::ResetSdk();
}

}  // namespace
