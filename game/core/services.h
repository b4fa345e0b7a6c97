#pragma once
#include <functional>
#include <string>

namespace fog {

// The game's only ways out to the publisher services: event reports and the rewarded advert.
void report(const std::string& evt, const std::string& datas = "");
bool rewarded_ready();
// Both callbacks run on the main thread in a later frame; neither runs if the advert fails to show.
void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden);

// The enciphered SDK configuration of this build (a setting, set by the app); the save writer starts the
// SDK with it when the game scene is created. A configuration that does not decipher leaves the SDK
// stopped, with the reason in the debug log; the game plays on.
void set_sdk_config_text(std::string text);
void start_sdk();

}  // namespace fog
