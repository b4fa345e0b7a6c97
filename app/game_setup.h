#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/platform.h"
#include "engine/engine.h"
#include "game/core/content_check.h"
#include "game/core/scene_values.h"

namespace app {

// Content ships with the game: anything malformed stops the run before the first frame. Each problem goes
// to standard error; the first one is kept for a host that shows it.
std::optional<fog::ContentTables> load_checked_content(const eng::Assets& assets, fog::SceneValues& values,
                                                       std::string* first_problem = nullptr);

// Points the engine's services at the platform's. Audio is the host's.
eng::Services platform_services(Platform& platform, eng::Audio& audio);

// The publisher services on the engine's frame clock: the game-server client, the SDK host and the
// presenter of house adverts, configured from the platform's settings. Before the first scene.
void start_publisher_services(eng::Engine& engine, Platform& platform, std::uint64_t seed);

// Gives reports still on their way up to `wait` to land, then takes the services down.
void stop_publisher_services(Platform& platform, std::chrono::milliseconds wait);

}  // namespace app
