#pragma once
#include <functional>
#include <string>

namespace fog {

// The game's only ways out to the publisher services: event reports and the rewarded advert.
void report(const std::string& evt, const std::string& datas = "");
bool rewarded_ready();
// Both callbacks run on the main thread in a later frame; neither runs if the advert fails to show.
void show_rewarded(std::function<void()> on_reward, std::function<void()> on_hidden);

}  // namespace fog
