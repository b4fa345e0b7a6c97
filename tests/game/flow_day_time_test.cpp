// Game time in a window: days and timer bars run by the sum of frame times, whatever the frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/board/progress_bar.h"
#include "game/flow_day_fixture.h"

namespace {

using namespace flowtest;

struct FrameCase {
    const char* name;
    std::vector<float> dts;
    int speed;
};

class GameTimeTest : public FlowDayFixture, public ::testing::WithParamInterface<FrameCase> {
  protected:
    // Plays the case's frames until done() holds; returns the frame time that took.
    double play_until(const std::function<bool()>& done, double limit) {
        const auto& dts = GetParam().dts;
        const double t0 = scene().time();
        for (size_t i = 0; !done() && scene().time() - t0 < limit; ++i) engine->frame(dts[i % dts.size()]);
        return scene().time() - t0;
    }
    float longest_frame() const { return *std::max_element(GetParam().dts.begin(), GetParam().dts.end()); }
};

TEST_P(GameTimeTest, ADayAndATimerBarLastTheirGameTimeWithinOneFrame) {
    const int speed = GetParam().speed;
    gc().max_load_value = 120;
    gc().time_scale = speed;
    spawn(kVillager, {-2, 0, 0});
    fog::Card& wood = spawn(kWood, {2, 0, 0});
    wood.show_decoration(fog::Card::Decoration::ProgressBar, true);
    const double t0 = scene().time();

    gc().Click_Day_Load(false);
    wood.progress_bar->get<fog::ProgressBar>()->Progress_Start(wood, 10);
    const double bar = play_until([&] { return !wood.bar_shown(); }, 30);
    play_until([&] { return open(gc().notice_day_end); }, 200);
    const double day_total = scene().time() - t0;

    // The first step is due one step after the start; the frame that passes the due time ends it.
    const double frame = longest_frame();
    EXPECT_GE(bar, 10.0 / speed - 1e-4);
    EXPECT_LE(bar, 10.0 / speed + frame + 1e-4);
    EXPECT_GE(day_total, 120.0 / speed - 1e-4);
    EXPECT_LE(day_total, 120.0 / speed + frame + 1e-4);
    EXPECT_EQ(gc().day_num, 2);
    // The day-end steps (the sell prompt's release among them) read the bar as exactly full.
    EXPECT_EQ(gc().Load_bar->fill_amount(), 1.0f);
    EXPECT_TRUE(gc().Day_Run_Out());
}

INSTANTIATE_TEST_SUITE_P(
    FrameRates, GameTimeTest,
    ::testing::Values(FrameCase{"30Hz", {1 / 30.0f}, 1}, FrameCase{"60Hz", {1 / 60.0f}, 1},
                      FrameCase{"144Hz", {1 / 144.0f}, 1},
                      FrameCase{"jitter", {0.012f, 0.021f, 0.016f, 0.0305f, 0.009f, 0.017f, 0.1f}, 1},
                      FrameCase{"144Hz_2X", {1 / 144.0f}, 2},
                      FrameCase{"jitter_2X", {0.013f, 0.019f, 0.0166f, 0.033f, 0.007f}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
