#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "engine/input.h"
#include "engine/math.h"

namespace app {

// Writes a session's input as a script that --script replays: pointer steps at world positions with the
// frames between them, and control clicks for keys. The wheel is not recorded (no script step zooms).
class Recorder {
  public:
    explicit Recorder(std::string path) : path_(std::move(path)) {}
    void touch(eng::TouchPhase phase, eng::Vec3 world);
    void click(const std::string& control);
    // A step of one key and a text value: {"key": "escape"}, {"app": "background"}.
    void step(const std::string& key, const std::string& value);
    void end_frame() { ++idle_frames_; }
    bool finish();

  private:
    void flush_wait();
    std::string path_;
    nlohmann::ordered_json steps_ = nlohmann::ordered_json::array();
    int idle_frames_ = 0;
};

}  // namespace app
