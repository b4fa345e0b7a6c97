#pragma once
// The title screen and the game scene's controls through real touches on their screen boxes, with the
// reports the publisher got.
#include <spdlog/spdlog.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/game_fixture.h"
#include "common/log_capture.h"
#include "engine/render/screen.h"
#include "game/ui/ui.h"

namespace screenstest {

using LineSink = fogtest::LineSink;

class ScreensFixture : public fogtest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        previous = fogtest::capture_log(sink, "screens_test");
    }
    void TearDown() override {
        GameFixture::TearDown();
        spdlog::set_default_logger(previous);
    }

    int reports(const std::string& evt) const { return static_cast<int>(publisher.reports(evt).size()); }

    // The shown control with that name (several may share it; only one is shown at a time).
    eng::GameObject* shown(const std::string& name) {
        eng::GameObject* hit = nullptr;
        walk([&](eng::GameObject& o) {
            if (!hit && o.name == name && o.get<fog::Control>() && o.active_in_hierarchy()) hit = &o;
        });
        return hit;
    }
    void walk(const std::function<void(eng::GameObject&)>& fn) {
        std::function<void(eng::GameObject&)> rec = [&](eng::GameObject& o) {
            fn(o);
            for (eng::Transform* c : o.transform().children()) rec(c->game_object());
        };
        for (eng::GameObject* r : scene().roots()) rec(*r);
    }

    eng::Vec2 viewport() { return scene().main_camera()->viewport(); }
    // A finger pressed and lifted on the centre of a screen object.
    void tap_screen(eng::GameObject& obj) {
        eng::Vec2 at = eng::screen_position(obj, viewport());
        scene().input().push_touch({0, eng::TouchPhase::Began, at, {}});
        frames(1);
        scene().input().push_touch({0, eng::TouchPhase::Ended, at, {}});
        frames(1);
    }
    void tap_control(const std::string& name) {
        eng::GameObject* obj = shown(name);
        ASSERT_NE(obj, nullptr) << name << " is not shown";
        tap_screen(*obj);
    }

    void write_file(const std::string& name, const std::string& text) {
        std::ofstream(data_dir / name, std::ios::binary) << text;
    }
    bool has_file(const std::string& name) const { return std::filesystem::exists(data_dir / name); }

    std::shared_ptr<LineSink> sink;
    std::shared_ptr<spdlog::logger> previous;
};

}  // namespace screenstest
