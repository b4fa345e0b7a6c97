#pragma once
// Collects the debug log's lines so tests can check what the game wrote to it.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fogtest {

class LineSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> lines;

  protected:
    void sink_it_(const spdlog::details::log_msg& m) override {
        lines.emplace_back(m.payload.data(), m.payload.size());
    }
    void flush_() override {}
};

// Makes `sink` the default logger's only sink, at debug level; returns the logger it replaced, for the
// test's teardown to put back.
inline std::shared_ptr<spdlog::logger> capture_log(std::shared_ptr<LineSink>& sink, const std::string& name) {
    sink = std::make_shared<LineSink>();
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>(name, sink);
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
    return previous;
}

}  // namespace fogtest
