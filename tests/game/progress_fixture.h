#pragma once
// A game scene for packs, the shop, selling and the books: the real shop strip and sell area, stacks built
// in place, packs found or made, and the reports the publisher got.
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "common/log_capture.h"
#include "game/progress/buy_btn.h"
#include "game/progress/card_array.h"
#include "game/progress/task_lists.h"
#include "game/progress/task_window.h"
#include "game/ui/ui.h"

namespace progresstest {

inline constexpr const char* kCoin = "01000000000001";
inline constexpr const char* kChest = "60010000000005";
inline constexpr const char* kVillager = "10050111505102";  // human, no price
inline constexpr const char* kBush = "43010000000003";      // basic, price 1
inline constexpr const char* kWood = "71010000000001";      // material, price 1
inline constexpr const char* kTent = "60021200000001";      // building, price 2
inline constexpr const char* kEnemy = "30040011404101";

using LogLines = fogtest::LineSink;

class ProgressFixture : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        previous = fogtest::capture_log(sink, "progress_test");
        before_start();
        start_game();
        if (gc().task_list.empty()) fog::build_task_lists(gc());
    }
    // Stored settings a case needs before the scene loads.
    virtual void before_start() {}

    void TearDown() override {
        spdlog::set_default_logger(previous);
        GameFixture::TearDown();
    }

    // Whatever a new game lays out (cards and the starter pack) is not part of most cases.
    void clear_board() {
        std::vector<eng::Ref<fog::Card>> all = gc().all_card_list;
        for (auto& c : all)
            if (c) c->Destroy_Card(c->transform(), true, false);
        for (fog::CardArray* p : packs()) scene().destroy(p->game_object());
        frames(2);
        gc().is_day_start = false;
        sink->lines.clear();
    }

    std::vector<fog::CardArray*> packs() {
        std::vector<fog::CardArray*> out;
        for (eng::GameObject* root : scene().roots())
            if (auto* p = root->get<fog::CardArray>(); p && !root->destroy_pending()) out.push_back(p);
        return out;
    }

    // The starter pack a new game lays out, made here when the load step has not made one.
    fog::CardArray& starter_pack() {
        for (fog::CardArray* p : packs())
            if (p->is_new) return *p;
        eng::GameObject& obj = scene().instantiate(gc().cardArray_new, {0, 0, 0});
        frames(20);
        return *obj.get<fog::CardArray>();
    }

    // A bought pack with these contents, settled at `at`.
    fog::CardArray& pack_at(eng::Vec3 at, std::vector<std::string> ids, std::vector<int> bounds, int count) {
        eng::GameObject& obj = scene().instantiate("CardArray", at);
        auto& p = *obj.get<fog::CardArray>();
        p.spawn_pos = at;
        p.id_list = std::move(ids);
        p.percent_list = std::move(bounds);
        p.card_num = count;
        frames(20);
        return p;
    }

    // A tap on the pack: press and release at its position, a few frames apart.
    void tap(fog::CardArray& p, eng::Vec3 moved = {}) {
        eng::Vec3 at = p.transform().position();
        press(at);
        frames(2);
        release(at + moved);
        frames(3);
    }

    fog::Buy_Btn& shop(const std::string& flag) {
        eng::GameObject* obj = scene().find("Buy_Btn_" + flag);
        EXPECT_NE(obj, nullptr) << flag;
        return *obj->get<fog::Buy_Btn>();
    }
    eng::Vec3 sell_area() { return scene().find("Sell_Area")->transform().position(); }

    std::vector<fog::Card*> coins(int n, eng::Vec3 at) {
        return make_stack(std::vector<std::string>(n, kCoin), at);
    }

    // The title strip of a card: the part no card above it covers.
    static eng::Vec3 strip(fog::Card& c) { return c.transform().position() + eng::Vec3{0, 0.6f, 0}; }

    // Drags the stack held by its root onto a target in the strip above the board, then lets it settle.
    void drop_on(fog::Card& root, eng::Vec3 target) {
        drag(strip(root), target + eng::Vec3{0, 0.6f, 0});
        frames(40);
    }

    int task(int n) {
        auto it = gc().task_prefs.find("task_" + std::to_string(n));
        return it == gc().task_prefs.end() ? 0 : it->second;
    }
    int stored(const std::string& key) { return prefs->has(key) ? prefs->get_int(key) : -1; }

    // The data of every report of `evt`, in order.
    std::vector<std::string> reports(const std::string& evt) const { return publisher.reports(evt); }
    void make_advert_ready() { publisher.advert_ready = true; }
    // The viewer watches the showing advert to its end, or closes it early; the game runs on a few frames.
    void finish_advert(bool rewarded) {
        ASSERT_TRUE(publisher.finish_advert(rewarded));
        frames(3);
    }

    bool logged(const std::string& line) const {
        for (const auto& l : sink->lines)
            if (l == line) return true;
        return false;
    }

    std::shared_ptr<LogLines> sink;
    std::shared_ptr<spdlog::logger> previous;
};

}  // namespace progresstest
