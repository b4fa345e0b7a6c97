#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene.h"

namespace eng::test {

inline constexpr float frame_dt = 1.0f / 60.0f;

// A behaviour that writes what happens to it into a shared log, "<name>:<event>".
class Recorder : public Behaviour {
  public:
    Recorder(std::vector<std::string>* log, std::string name, bool pointer = false)
        : log_(log), name_(std::move(name)), pointer_(pointer) {}
    ~Recorder() override { note("freed"); }

    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update(float) override {
        ++updates;
        note("update");
        if (on_update) on_update();
    }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    bool wants_pointer() const override { return pointer_; }
    void on_pointer_down(const PointerEvent& e) override { last = e, note("press"); }
    void on_pointer_drag(const PointerEvent& e) override { last = e, note("drag"); }
    void on_pointer_up(const PointerEvent& e) override { last = e, note("release"); }
    void on_overlap_stay(Area&, Area& other) override { ++stays, note("stay:" + other.game_object().name); }
    void on_overlap_exit(Area&, Area& other) override { ++exits, note("exit:" + other.game_object().name); }

    void note(const std::string& what) {
        if (log_) log_->push_back(name_ + ":" + what);
    }

    int updates = 0, stays = 0, exits = 0;
    PointerEvent last;
    std::function<void()> on_update;

  private:
    std::vector<std::string>* log_;
    std::string name_;
    bool pointer_;
};

class SceneTest : public ::testing::Test {
  protected:
    std::vector<std::string> log;  // before the scene: recorders write to it while the scene is freed
    Scene scene{"Test", Services{}, 7};

    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(frame_dt);
    }
    // An object with a recorder, awoken as instantiate would.
    Recorder& recorded(const std::string& name, Transform* parent = nullptr, bool pointer = false) {
        GameObject& o = scene.create(name, parent);
        Recorder& r = o.add<Recorder>(&log, name, pointer);
        scene.awake_tree(o);
        return r;
    }
    // Entries of the log that start with prefix, in order.
    std::vector<std::string> entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

}  // namespace eng::test
