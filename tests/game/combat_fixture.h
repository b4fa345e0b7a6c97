#pragma once
// An empty running board for fights: cards built from their digits, and the reports the publisher got.
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "common/log_capture.h"
#include "game/combat/fight.h"
#include "game/combat/monster.h"

namespace combattest {

// A card id from its numbers: kind, uses, health, food, attack min/max, speed, hit rating, bolts, icon.
inline std::string card_id(int kind, int hp, int min_attack, int max_attack, int speed, int hit,
                           int bolts = 0, int icon = 1, int food = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d0%02d%02d%d%d%d%02d%d%02d", kind, hp, food, min_attack, max_attack,
                  speed, hit, bolts, icon);
    return buf;
}

// A creature (kind 2) that stands still and never hurts anyone: a target whose health shows every blow.
inline const std::string kDummy = card_id(2, 99, 0, 0, 9, 0);
inline constexpr const char* kRat = "30040011404101";       // task 13 when killed in melee
inline constexpr const char* kCreature = "20030011604101";  // task 15 when killed in melee
inline constexpr const char* kBoss = "30990034508106";      // "kill_boss"; always drops 71200000000012
inline constexpr const char* kBossLoot = "71200000000012";

inline float apart(eng::Vec3 a, eng::Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

using LineSink = fogtest::LineSink;

class CombatFixture : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        previous = fogtest::capture_log(sink, "combat_test");
        start_game(7);
        std::vector<eng::Ref<fog::Card>> all = gc().all_card_list;
        for (auto& c : all)
            if (c) c->Destroy_Card(c->transform(), true, false);
        frames(2);
        ASSERT_TRUE(gc().all_card_list.empty());
        gc().is_day_start = true;
        gc().time_scale = 1;
        sink->lines.clear();
        publisher.sent.clear();
    }
    void TearDown() override {
        spdlog::set_default_logger(previous);
        GameFixture::TearDown();
    }

    std::vector<std::string> reports(const std::string& evt) const { return publisher.reports(evt); }

    // Sets a against b, as a drop or an engaging enemy does.
    static void fight(fog::Card& a, fog::Card& b) {
        a.fight_target = &b.game_object();
        a.Start_Fight();
    }

    int registered(const std::string& id) {
        int n = 0;
        for (auto& c : gc().all_card_list)
            if (c && c->objectID == id) ++n;
        return n;
    }

    // Cards on the board by id, registered or not (released enemies are not).
    std::vector<fog::Card*> cards_on_board(const std::string& id = "") {
        std::vector<fog::Card*> out;
        for (eng::GameObject* root : scene().roots())
            if (auto* c = root->get<fog::Card>();
                c && !root->destroy_pending() && (id.empty() || c->objectID == id))
                out.push_back(c);
        return out;
    }

    template <class T>
    int count_of() {
        int n = 0;
        for (eng::GameObject* root : scene().roots())
            if (root->get<T>() && !root->destroy_pending()) ++n;
        return n;
    }

    std::shared_ptr<LineSink> sink;
    std::shared_ptr<spdlog::logger> previous;
};

}  // namespace combattest
