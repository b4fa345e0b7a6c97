// libFuzzer target: the SDK configuration text. The first byte picks the path: the configuration JSON read
// directly, or the whole text deciphered and read as the SDK does at start-up. Neither may crash or hang;
// a text that does not decipher or read is refused with ZindoConfigError and nothing else.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/core/zindo_sdk_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off);  // every refusal logs a line; the fuzzer needs none
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using ZindoNameSpace::ZindoSDKConfig;
    ZindoSDKConfig::configKey = "a1B2c3";
    try {
        if (data[0] & 1)
            (void)ZindoSDKConfig::ReadInput(text);
        else
            (void)ZindoSDKConfig::parse(text, true, ZindoNameSpace::BannerPosition::BottomCenter, false);
    } catch (const ZindoNameSpace::ZindoConfigError&) {
    }
    return 0;
}
