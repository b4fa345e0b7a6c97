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
};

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
