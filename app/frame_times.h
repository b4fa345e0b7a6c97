#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

// A recorded or made-up sequence of frame times, one dt in seconds per line, played in a loop. Blank
// lines and lines starting with '#' are skipped; anything else must be a positive number.
struct FrameTimes {
    std::vector<float> dts;
    size_t next = 0;
    float take() {
        float dt = dts[next];
        next = (next + 1) % dts.size();
        return dt;
    }
};

// Parses the text of a frame-times file; on a bad line, error names the file's line number (from 1).
std::optional<FrameTimes> parse_frame_times(const std::string& text, std::string* error);
std::optional<FrameTimes> load_frame_times(const std::string& path, std::string* error);

}  // namespace app
