#pragma once
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/dispatch.h"
#include "sdk/core/zindo_common.h"

namespace sdktest {

// Captures every log line so tests can check order and wording.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return captured;
    }
    bool contains(const std::string& part) {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& part) {
        int n = 0;
        for (const auto& l : lines()) n += l.find(part) != std::string::npos;
        return n;
    }
    // Index of the first line holding part, or -1.
    int index_of(const std::string& part) {
        auto all = lines();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        captured.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

  private:
    std::vector<std::string> captured;
};

inline std::shared_ptr<CaptureSink> capture_log() {
    auto sink = std::make_shared<CaptureSink>();
    auto logger = std::make_shared<spdlog::logger>("sdk-test", sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::trace);
    return sink;
}

inline std::string temp_path(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("fogbound-sdk-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Frame stepping with a fixed clock, in the engine's order: dispatcher work, then the SDK's frame step.
struct Frames {
    eng::Dispatcher& dispatcher;
    std::function<void(float)> step;  // the SDK's per-frame step
    static constexpr float kDt = 1.0f / 60.0f;

    void one() {
        dispatcher.run_pending();
        step(kDt);
    }
    void run(int n) {
        for (int i = 0; i < n; ++i) one();
    }
    void seconds(double s) { run(static_cast<int>(s * 60.0 + 0.5)); }
    // Steps frames until pred holds, at most max_frames; for waits on another thread (network replies,
    // the attribution thread) it also gives that thread a little wall time per frame, bounded overall.
    bool until(const std::function<bool()>& pred, int max_frames = 600, bool allow_wall_wait = false) {
        for (int i = 0; i < max_frames; ++i) {
            if (pred()) return true;
            if (allow_wall_wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            one();
        }
        return pred();
    }
};

}  // namespace sdktest
