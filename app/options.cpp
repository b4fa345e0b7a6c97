#include "app/options.h"

#include <charconv>
#include <cstring>

#include "fogbound_version.h"

namespace app {

const char* usage_text() {
    return "usage: fogbound [options]\n"
           "  --headless            run without a window at 1/60 s per frame, as fast as possible\n"
           "  --script FILE         run the JSON script of steps (headless or windowed)\n"
           "  --dump FILE           write the game state as JSON when the run ends\n"
           "  --seed N              seed the random generator (default: the clock)\n"
           "  --data-dir DIR        save file, stored settings and log folder\n"
           "  --settings FILE       per-build settings (created with fresh secrets if missing)\n"
           "  --content DIR         folder of the data tables and scene values\n"
           "  --scene Main|Game     first scene (default Main, the title screen)\n"
           "  --screenshot FILE     write a PNG of the window after --frames N frames, then quit\n"
           "  --frames N            frame count for --screenshot, or for a headless run without a script\n"
           "  --frame-times FILE    frame times to play, one dt in seconds per line, repeated (default 1/60)\n"
           "  --realtime            pace headless frames to the wall clock (for runs that talk to servers)\n"
           "  --record FILE         write this session's input as a script that --script replays\n"
           "  --dev                 show the developer spawn field\n"
           "  --verbose             debug lines on the console\n"
           "  --version             the name and version\n"
           "  --help                this text\n";
}

std::string version_line() { return std::string(FOGBOUND_NAME) + " " + FOGBOUND_VERSION; }

namespace {

bool parse_number(const char* text, std::uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && end != text;
}

}  // namespace

ParseResult parse_options(int argc, const char* const* argv) {
    ParseResult r;
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                r.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        } else if (a == "--version") {
            r.version = true;
            return r;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--dev") {
            o.dev_tools = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--script" || a == "--dump" || a == "--record" || a == "--screenshot" || a == "--data-dir" ||
                   a == "--settings" || a == "--content" || a == "--scene" || a == "--frame-times") {
            const char* v = value(a.c_str());
            if (!v) return r;
            std::string s = v;
            if (a == "--script") o.script = s;
            else if (a == "--dump") o.dump = s;
            else if (a == "--record") o.record = s;
            else if (a == "--screenshot") o.screenshot = s;
            else if (a == "--data-dir") o.data_dir = s;
            else if (a == "--settings") o.settings = s;
            else if (a == "--content") o.content_dir = s;
            else if (a == "--frame-times") o.frame_times = s;
            else o.scene = s;
        } else if (a == "--seed" || a == "--frames") {
            const char* v = value(a.c_str());
            if (!v) return r;
            std::uint64_t n = 0;
            if (!parse_number(v, n)) {
                r.error = a + " needs a whole number, not \"" + v + "\"";
                return r;
            }
            if (a == "--seed") o.seed = n;
            else o.frames = static_cast<int>(n);
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    if (o.scene != "Main" && o.scene != "Game") {
        r.error = "--scene must be Main or Game";
        return r;
    }
    r.options = o;
    return r;
}

}  // namespace app
