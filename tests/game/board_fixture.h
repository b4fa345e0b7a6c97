#pragma once
// A game scene with helpers for board cases: stacks built in place, recipes put in front of the table.
#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "game/board/progress_bar.h"

namespace boardtest {

inline constexpr const char* kVillager = "10050111505102";
inline constexpr const char* kBush = "43010000000003";    // 3 uses; with the villager makes berries
inline constexpr const char* kBerry = "51010100000002";   // food
inline constexpr const char* kWood = "71010000000001";    // material, 1 use
inline constexpr const char* kStone = "71010000000004";   // material, 1 use
inline constexpr const char* kFire = "70010000000011";    // material, unlimited uses
inline constexpr const char* kTent = "60021200000001";    // building, unlimited uses
inline constexpr const char* kMiddle = "20030011604101";  // a wild animal: kind 2
inline constexpr const char* kCoin = "01000000000001";
inline constexpr const char* kChest = "60010000000005";
inline constexpr const char* kEnemy = "30040011404101";

class BoardFixture : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        start_game();
    }

    // A recipe tried before every recipe of the table.
    void put_recipe(const std::string& key, const std::string& value) {
        gc().need_list.insert(gc().need_list.begin(), key);
        gc().get_list.insert(gc().get_list.begin(), value);
    }

    // The card's timer bar, made (hidden) if it never showed.
    fog::ProgressBar& bar(fog::Card& c) {
        return *c.decoration(fog::Card::Decoration::ProgressBar)->get<fog::ProgressBar>();
    }
    bool bar_running(fog::Card& c) { return c.bar_shown() && bar(c).running(); }

    // The title strip of a stacked card: the part no card above it covers.
    static eng::Vec3 strip(fog::Card& c) { return c.transform().position() + eng::Vec3{0, 0.6f, 0}; }
};

}  // namespace boardtest
