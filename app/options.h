#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool realtime = false;
    bool dev_tools = false;
    std::string script;
    std::string dump;
    std::string record;
    std::string screenshot;
    std::string frame_times;  // a file of frame times that drives the frame clock instead of 1/60 s
    int frames = -1;  // with --screenshot: after this many frames; headless without a script: run this many
    std::optional<std::uint64_t> seed;
    std::string data_dir;
    std::string settings;
    std::string content_dir;
    std::string scene = "Main";
    bool verbose = false;
    int window_width = 1280;  // window pixels, or the size a headless run lays out for
    int window_height = 720;
    float density = 0;  // pixels per unit; 0: the platform's own (1 on a desktop window)
};

// Smallest window the layout is made for, in pixels on each side.
inline constexpr int kMinWindowSide = 320;

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when the command line is wrong
    bool help = false;
    bool version = false;
};

ParseResult parse_options(int argc, const char* const* argv);
const char* usage_text();
// "Fogbound 0.1": the name and the project version, as --version prints it.
std::string version_line();

}  // namespace app
