#include "app/recorder.h"

#include <fstream>

namespace app {

void Recorder::flush_wait() {
    // Each recorded input step itself takes one frame when replayed.
    if (idle_frames_ > 1) steps_.push_back({{"frames", idle_frames_ - 1}});
    idle_frames_ = 0;
}

void Recorder::touch(eng::TouchPhase phase, eng::Vec3 world) {
    const char* key = nullptr;
    switch (phase) {
        case eng::TouchPhase::Began:
            key = "press";
            break;
        case eng::TouchPhase::Moved:
            key = "move";
            break;
        case eng::TouchPhase::Ended:
        case eng::TouchPhase::Cancelled:
            key = "release";
            break;
        case eng::TouchPhase::Stationary:
            return;
    }
    flush_wait();
    steps_.push_back({{key, {world.x, world.y}}});
}

void Recorder::click(const std::string& control) {
    flush_wait();
    steps_.push_back({{"click", control}});
}

void Recorder::step(const std::string& key, const std::string& value) {
    flush_wait();
    steps_.push_back({{key, value}});
}

bool Recorder::finish() {
    flush_wait();
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << steps_.dump(1) << "\n";
    return static_cast<bool>(out);
}

}  // namespace app
