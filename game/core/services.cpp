/*
 * Connects the game to event reports, rewarded adverts and SDK start-up. Reports and adverts go
 * straight to their singletons, while start-up goes through a host that can be absent. The
 * configuration text sits in a function-local static, so set_sdk_config_text has to run before
 * start_sdk, which reads it at the moment of the call.
 */
#include "game/core/services.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "game/core/game_controller.h"
#include "sdk/ads/zindo_max_manager.h"
#include "sdk/core/zindo_main.h"
#include "sdk/core/zindo_sdk_config.h"
#include "sdk/gameserver/vl_game.h"

namespace fog {

void report(const std::string& evt, const std::string& datas) { Vorlin::VlGame::getInstance().report("", evt, datas); }

bool rewarded_ready() { return ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady(); }

void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) {
    // The reward can be earned while the advert still covers a frozen board: it is granted once the board
    // runs again, never behind the advert.
    auto granted = [on_reward = std::move(on_reward)] {
        // Looked up when the reward arrives rather than when the advert is requested, since the
        // controller can change in between. With no controller, or with a board that is running,
        // the reward is granted at once.
        GameController* gc = GameController::instance;
        if (gc && gc->game_object().scene().frozen()) gc->game_object().scene().when_thawed(on_reward);
        else on_reward();
    };
    ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.ShowRewardedAd(std::move(granted), std::move(on_hidden));
}

namespace {
std::string& sdk_config_text() {
    static std::string text;
    return text;
}
}  // namespace

void set_sdk_config_text(std::string text) { sdk_config_text() = std::move(text); }

void start_sdk() {
    auto* host = ZindoNameSpace::ZindoMain::instance;
    if (!host) {
        eng::log::debug("no SDK host in this run");
        return;
    }
    // Only a ZindoConfigError ends here as a warning; when parse throws it, Init is not reached.
    try {
        auto config = ZindoNameSpace::ZindoSDKConfig::parse(sdk_config_text(), true,
                                                            ZindoNameSpace::BannerPosition::BottomCenter, false);
        host->Init(config, [](std::string) { eng::log::debug("finish init"); });
    } catch (const ZindoNameSpace::ZindoConfigError& e) {
        eng::log::warn("the SDK is not started: {}", e.what());
    }
}

}  // namespace fog
