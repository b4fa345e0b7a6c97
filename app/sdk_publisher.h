#pragma once
#include <string>

#include "game/core/publisher.h"

namespace ZindoNameSpace {
struct HouseAdsSettings;
}

namespace app {

// The stand-in network's daily cap for a capped use of the rewarded advert.
int daily_cap_of(const ZindoNameSpace::HouseAdsSettings& network, fog::RewardedUse use);

// The game's publisher over the SDK: reports and the login through the game-server client, the rewarded
// advert through the advert manager, the start through the SDK host with this build's enciphered
// configuration. The client and the host are set up by main() before the first scene.
class SdkPublisher : public fog::Publisher {
  public:
    explicit SdkPublisher(std::string sdk_config_text) : sdk_config_text_(std::move(sdk_config_text)) {}

    void report(const std::string& evt, const std::string& datas) override;
    bool rewarded_ready() override;
    void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) override;
    int daily_cap(fog::RewardedUse use) override;
    void start_sdk() override;
    void login(std::function<void(const std::string&)> on_reply) override;
    void set_uid(const std::string& uid) override;

  private:
    std::string sdk_config_text_;
};

}  // namespace app
