// The settings screen: every setting is stored, applied at once, and found applied after a restart; a
// stored value out of range falls back to its default with a warning.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "app/comfort_setup.h"
#include "app/script.h"
#include "common/game_fixture.h"
#include "common/log_capture.h"
#include "engine/camera.h"
#include "engine/render/headless/headless_renderer.h"
#include "engine/render/screen.h"

namespace {

// Runs the settings screen with a headless renderer, the fixture's audio and a plain flag for
// fullscreen, so that what each setting does can be read back.
class SettingsTest : public fogtest::GameFixture {
  protected:
    // Starts the game and then connects the settings, in that order, because setup_comfort() needs
    // the engine with its renderer in place. The stored values live in the fixture's prefs and
    // outlast the engine, so a second call after dropping the engine acts as a restart.
    void boot() {
        start_game(1, "Main");
        engine->set_renderer(&renderer);
        app::setup_comfort(*engine, prefs.get(), audio, [this](bool on) { fullscreen = on; });
    }
    // Clicks the named controls in turn through a script, with 2 frames after each. The closing
    // frames step is needed because each click leaves a comma behind it, which JSON does not allow
    // at the end of an array. A failed assert leaves this function but not the calling test.
    void click_all(const std::vector<std::string>& names) {
        std::string text = "[";
        for (const auto& n : names) text += R"({"click": ")" + n + R"("}, {"frames": 2},)";
        text += R"({"frames": 1}])";
        std::string why;
        auto script = app::parse_script(text, &why);
        ASSERT_TRUE(script) << why;
        app::ScriptRunner runner(std::move(*script), {});
        for (int i = 0; i < 1000 && runner.before_frame(*engine); ++i) engine->frame(fogtest::kFrame);
        ASSERT_EQ(runner.error(), "");
    }
    eng::HeadlessRenderer renderer;
    bool fullscreen = false;
};

TEST_F(SettingsTest, EachSettingIsStoredAppliedAtOnceAndAfterARestart) {
    boot();
    EXPECT_EQ(engine->comfort(), eng::Comfort{});
    // One click takes each volume to 75, and the two multiply: 0.75 * 0.75 gives a gain of 0.5625.
    click_all({"Open_Settings", "Settings_Master", "Settings_Effects", "Settings_Fullscreen",
               "Settings_Shake", "Settings_Motion", "Settings_Text"});
    // Applied at once.
    EXPECT_FLOAT_EQ(audio.gain(), 0.75f * 0.75f);
    EXPECT_TRUE(fullscreen);
    EXPECT_FLOAT_EQ(renderer.text_scale(), 1.25f);
    EXPECT_TRUE(renderer.reduced_motion());
    // Reads the text on the control itself, which is what the player sees, rather than the setting
    // behind it.
    auto value = [&](const char* control) {
        return scene().find(control)->get_in_children<eng::TextLabel>()->text();
    };
    EXPECT_EQ(value("Settings_Master"), "75 %");
    EXPECT_EQ(value("Settings_Shake"), "Off");
    EXPECT_EQ(value("Settings_Text"), "125 %");
    // Muting brings the gain to 0 but leaves the volumes alone; after the restart they still read
    // 75.
    click_all({"Settings_Mute", "Settings_Close"});
    EXPECT_EQ(audio.gain(), 0.0f);
    EXPECT_FALSE(scene().find("Settings_Panel")->active_self());

    engine.reset();
    // The flag and the gain are put back by hand, so the values checked below must come from the
    // second boot().
    fullscreen = false;
    audio.set_gain(1);
    boot();
    const eng::Comfort& c = engine->comfort();
    EXPECT_EQ(c.master_volume, 75);
    EXPECT_TRUE(c.mute);
    EXPECT_EQ(c.effects_volume, 75);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_FALSE(c.camera_shake);
    EXPECT_TRUE(c.reduced_motion);
    EXPECT_EQ(c.text_size, 125);
    EXPECT_EQ(audio.gain(), 0.0f);
    EXPECT_TRUE(fullscreen);
    EXPECT_FLOAT_EQ(renderer.text_scale(), 1.25f);
    EXPECT_TRUE(renderer.reduced_motion());
}

TEST_F(SettingsTest, TextSizeStepsThroughItsThreeSizes) {
    boot();
    click_all({"Open_Settings", "Settings_Text", "Settings_Text"});
    EXPECT_EQ(engine->comfort().text_size, 150);
    // The panel is still open, so no second Open_Settings is needed. The size goes 100, 125, 150
    // and then back to 100.
    click_all({"Settings_Text"});
    EXPECT_EQ(engine->comfort().text_size, 100);
}

TEST_F(SettingsTest, AStoredValueOutOfRangeFallsBackWithAWarning) {
    auto sink = std::make_shared<fogtest::LineSink>();
    auto previous = fogtest::capture_log(sink, "settings_test");
    // Stored before boot(), which is when the values are read. 130 lies between two of the sizes,
    // 125 and 150, and is refused for not being one of them; 250 is above the range.
    prefs->set_int("comfort_text_size", 130);
    prefs->set_int("comfort_master_volume", 250);
    prefs->set_int("comfort_mute", 1);
    boot();
    // The earlier logger is put back before the checks, so their outcome cannot leave the capture
    // in place.
    spdlog::set_default_logger(previous);
    EXPECT_EQ(engine->comfort().text_size, 100);
    EXPECT_EQ(engine->comfort().master_volume, 100);
    EXPECT_TRUE(engine->comfort().mute) << "values in range are kept";
    // Counts lines, not names, so one line that mentions both settings would count once. Two bad
    // values must give two warnings.
    int warnings = 0;
    for (const auto& l : sink->lines)
        warnings += l.find("comfort_text_size") != std::string::npos ||
                    l.find("comfort_master_volume") != std::string::npos;
    EXPECT_EQ(warnings, 2);
}

}  // namespace

// However narrow the window, the panel and each row's caption and button show whole, side by side.
TEST_F(SettingsTest, ThePanelFitsTheWindowWithEachCaptionBesideItsButton) {
    boot();
    click_all({"Open_Settings"});
    const char* rows[] = {"Settings_Master", "Settings_Mute",   "Settings_Effects", "Settings_Fullscreen",
                          "Settings_Shake",  "Settings_Motion", "Settings_Text"};
    for (eng::Vec2 size : {eng::Vec2{540, 1200}, eng::Vec2{360, 640}, eng::Vec2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        // A renderer that reports the size under test. One frame has to run after the switch so
        // that the layout follows the new size before it is measured.
        eng::HeadlessRenderer window_of(size, 1);
        engine->set_renderer(&window_of);
        engine->frame(fogtest::kFrame);
        const eng::ScreenBox window{0, 0, size.x, size.y};
        const eng::ScreenBox box = eng::screen_box(*scene().find("Settings_Box"), size);
        EXPECT_TRUE(window.contains(box)) << box.x << " " << box.w;
        for (const char* row : rows) {
            const eng::ScreenBox button = eng::screen_box(*scene().find(row), size);
            const eng::ScreenBox caption =
                eng::screen_box(*scene().find(std::string(row) + "_Caption"), size);
            EXPECT_TRUE(box.contains(button)) << row;
            EXPECT_TRUE(box.contains(caption)) << row;
            EXPECT_FALSE(caption.overlaps(button)) << row;
        }
        // Put back before window_of goes out of scope, or the engine would be left with a pointer
        // to a renderer that no longer exists.
        engine->set_renderer(&renderer);
    }
}
