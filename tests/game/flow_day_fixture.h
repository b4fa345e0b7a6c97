#pragma once
// A game scene on an empty board for the day cycle: short days, controls pressed by name, and the reports
// read back from the report log line every report writes.
#include <spdlog/spdlog.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "common/log_capture.h"
#include "game/board/card_template.h"
#include "game/core/scene_values.h"
#include "game/flow/day_steps.h"
#include "game/ui/ui.h"

namespace flowtest {

inline constexpr const char* kVillager = "10050111505102";  // health 5, eats 1
inline constexpr const char* kSpearman = "10080222507103";  // health 8, eats 2
inline constexpr const char* kFood1 = "51010100000002";
inline constexpr const char* kFood2 = "51010200000001";
inline constexpr const char* kFood3 = "51020300000003";
inline constexpr const char* kWood = "71010000000001";
inline constexpr const char* kTent = "60021200000001";  // storage for 12

// Distance on the board plane.
inline float apart(eng::Vec3 a, eng::Vec3 b) {
    eng::Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

using LineSink = fogtest::LineSink;

class FlowDayFixture : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        previous = fogtest::capture_log(sink, "flow_day_test");
        start_game();
        clear_board();
        gc().max_load_value = 1;  // one-second days unless a case says otherwise
        sink->lines.clear();
        publisher.sent.clear();
    }
    void TearDown() override {
        spdlog::set_default_logger(previous);
        GameFixture::TearDown();
    }

    // Whatever a new game lays out is not part of these cases.
    void clear_board() {
        std::vector<eng::Ref<fog::Card>> all = gc().all_card_list;
        for (auto& c : all)
            if (c) c->Destroy_Card(c->transform(), true, false);
        frames(2);
        ASSERT_TRUE(gc().all_card_list.empty());
    }

    // The data of every report of `evt`, in order.
    std::vector<std::string> reports(const std::string& evt) const { return publisher.reports(evt); }

    // Presses the screen control named after its operation.
    void click(const std::string& name) {
        eng::GameObject* obj = scene().find(name);
        ASSERT_NE(obj, nullptr) << name;
        auto* control = obj->get<fog::Control>();
        ASSERT_NE(control, nullptr) << name;
        control->on_click();
    }

    static bool open(const eng::Ref<eng::GameObject>& notice) {
        return fog::day_steps::notice_open(notice.get());
    }

    // Runs a day of max_load_value seconds to its end.
    void run_day(bool spawn_fog = false) {
        gc().Click_Day_Load(spawn_fog);
        ASSERT_TRUE(run_until(static_cast<int>(gc().max_load_value * 60) + 120,
                              [&] { return open(gc().notice_day_end); }));
    }

    // Presses the day-end control and lets the food fly until the next notice (or the death prompt) is up.
    void feed() {
        click("Human_Eat");
        run_until(60 * 30, [&] {
            return open(gc().notice_feed_end) || open(gc().notice_blood_moon) ||
                   open(gc().notice_card_beyond) || open(gc().notice_one_die);
        });
    }

    int count_tag(const std::string& tag) {
        int n = 0;
        for (auto& c : gc().all_card_list)
            if (c && c->game_object().tag == tag) ++n;
        return n;
    }

    std::shared_ptr<LineSink> sink;
    std::shared_ptr<spdlog::logger> previous;
};

}  // namespace flowtest
