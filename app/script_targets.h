#pragma once
#include <optional>
#include <string>

#include "engine/scene.h"

namespace fog {
class Card;
}

namespace app {

// Finding what script steps act on, the way a player would see it on screen.
eng::GameObject* find_control(eng::Scene& scene, const std::string& name);
// The first registered card with that id other than `except`.
fog::Card* find_card(const std::string& id, const fog::Card* except);
// Makes and registers a card as the developer spawn field does; false without a game scene or a name.
bool spawn_card(const std::string& id, eng::Vec3 at);
std::optional<eng::Vec3> sell_area_position(eng::Scene& scene);
std::optional<eng::Vec3> shop_position(eng::Scene& scene, const std::string& flag);
// Where a tap reaches the first pack: its middle, or a part of it left uncovered.
std::optional<eng::Vec3> first_pack_position(eng::Scene& scene);

}  // namespace app
