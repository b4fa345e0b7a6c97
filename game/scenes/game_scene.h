#pragma once
#include "engine/engine.h"
#include "engine/scene.h"

namespace fog {

class Publisher;
struct ContentTables;
struct SceneValues;

struct SceneOptions {
    bool dev_tools = false;                  // show the developer spawn field
    Publisher* publisher = nullptr;          // the app's; it outlives every scene
    const ContentTables* content = nullptr;  // loaded and checked once (load_content); outlives every scene
};

// Builds the game scene "Game": camera, board backgrounds, counters, the card template, every subsystem's
// templates and screen objects, and last the controller, whose start-up restores or lays out the board.
void build_game_scene(eng::Scene& scene, const SceneValues& values, const SceneOptions& options);

// Registers "Main" and "Game" with the engine.
void register_scenes(eng::Engine& engine, const SceneValues& values, const SceneOptions& options);

}  // namespace fog
