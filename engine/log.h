#pragma once
#include <spdlog/spdlog.h>

#include <string>

namespace eng::log {

// Console and, once init() has run, a file "fogbound.log" in the data folder.
void init(const std::string& data_dir, bool verbose);

template <class... A>
void debug(spdlog::format_string_t<A...> f, A&&... a) {
    spdlog::debug(f, std::forward<A>(a)...);
}
template <class... A>
void info(spdlog::format_string_t<A...> f, A&&... a) {
    spdlog::info(f, std::forward<A>(a)...);
}
template <class... A>
void warn(spdlog::format_string_t<A...> f, A&&... a) {
    spdlog::warn(f, std::forward<A>(a)...);
}
template <class... A>
void error(spdlog::format_string_t<A...> f, A&&... a) {
    spdlog::error(f, std::forward<A>(a)...);
}

}  // namespace eng::log
