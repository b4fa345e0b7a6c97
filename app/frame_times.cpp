/*
 * Reads frame times from text, one per line, into a FrameTimes, and stops at the first bad line
 * with a message. load_frame_times reads the whole file, leaves the parsing to parse_frame_times
 * and puts the path in front of its error.
 */
#include "app/frame_times.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app {

std::optional<FrameTimes> parse_frame_times(const std::string& text, std::string* error) {
    FrameTimes ft;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Carriage returns are trimmed as well, because the file is opened in binary mode and may
        // have Windows line ends.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(" \t\r");
        const std::string value = line.substr(first, last - first + 1);
        char* end = nullptr;
        const double dt = std::strtod(value.c_str(), &end);
        // strtod must use up the whole value, so "0.016 s" is refused. It also accepts "inf" and
        // "nan", which isfinite rejects.
        if (end != value.c_str() + value.size() || !std::isfinite(dt) || dt <= 0) {
            if (error)
                *error =
                    "line " + std::to_string(number) + ": \"" + value + "\" is not a positive frame time";
            return std::nullopt;
        }
        ft.dts.push_back(static_cast<float>(dt));
    }
    // FrameTimes::take indexes the list and divides by its size, so an empty one must not get out.
    if (ft.dts.empty()) {
        if (error) *error = "no frame times in it";
        return std::nullopt;
    }
    return ft;
}

std::optional<FrameTimes> load_frame_times(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read the frame times " + path;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string why;
    auto ft = parse_frame_times(ss.str(), &why);
    if (!ft && error) *error = "frame times " + path + ": " + why;
    return ft;
}

}  // namespace app
