#include "game/core/services.h"

#include "engine/log.h"

namespace fog {

void report(const std::string& evt, const std::string& datas) { eng::log::debug("report {} {}", evt, datas); }

bool rewarded_ready() { return false; }

void show_rewarded(std::function<void()>, std::function<void()>) {}

}  // namespace fog
