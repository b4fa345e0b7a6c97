/*
 * Sets up spdlog's default logger with a stderr sink and, if it can be opened, a log file. A file
 * failure is not fatal: logging goes on with stderr alone.
 */
#include "engine/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <filesystem>
#include <vector>

namespace eng::log {

void init(const std::string& data_dir, bool verbose) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    std::string file_error;
    try {
        std::filesystem::create_directories(data_dir);
        // The final true truncates the file, so it holds one run.
        sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(
            (std::filesystem::path(data_dir) / "fogbound.log").string(), true));
    } catch (const std::exception& e) {
        file_error = e.what();
    }
    auto logger = std::make_shared<spdlog::logger>("fogbound", sinks.begin(), sinks.end());
    logger->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
    // Reported only now, so that the warning goes through the new logger.
    if (!file_error.empty()) spdlog::warn("debug log file unavailable: {}", file_error);
}

}  // namespace eng::log
