#include "game/core/services.h"

#include "sdk/ads/zindo_max_manager.h"
#include "sdk/gameserver/vl_game.h"

namespace fog {

void report(const std::string& evt, const std::string& datas) { Vorlin::VlGame::getInstance().report("", evt, datas); }

bool rewarded_ready() { return ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.IsRewardedAdReady(); }

void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) {
    ZindoNameSpace::ZindoMaxManager::instance().zindoRewardedAd.ShowRewardedAd(std::move(on_reward), std::move(on_hidden));
}

}  // namespace fog
