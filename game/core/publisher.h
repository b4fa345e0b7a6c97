#pragma once
#include <functional>
#include <string>

namespace fog {

// What a rewarded advert is watched for, where the network's settings cap it per game day.
enum class RewardedUse { Revival, FreeCoin };

// The game's only way out to the publisher: event reports, the rewarded advert, starting the SDK and the
// game-server login. The app implements it with the SDK and hands it to the scenes it builds; a scene
// built without one plays offline (reports go nowhere, no advert is ever ready, no login is tried).
class Publisher {
  public:
    virtual ~Publisher() = default;

    virtual void report(const std::string& evt, const std::string& datas) = 0;

    virtual bool rewarded_ready() = 0;
    // Both callbacks run on the main thread in a later frame; neither runs if the advert fails to show.
    virtual void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden) = 0;
    // How many rewarded adverts of this use one game day allows (0: none).
    virtual int daily_cap(RewardedUse use) = 0;

    // Starts the SDK with this build's configuration (the save writer does so when the game scene is
    // created). A configuration that does not decipher leaves the SDK stopped, with the reason in the
    // debug log; the game plays on.
    virtual void start_sdk() = 0;

    // Logs in to the game server; on_reply gets the reply text in a later frame, and never runs when the
    // request fails.
    virtual void login(std::function<void(const std::string&)> on_reply) = 0;
    // The user id the server gave; every later report carries it.
    virtual void set_uid(const std::string& uid) = 0;
};

}  // namespace fog
