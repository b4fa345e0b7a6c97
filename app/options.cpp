#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/number_text.h"
#include "fogbound_version.h"

namespace app {

const char* usage_text() {
    return "usage: fogbound [options]\n"
           "  --headless            run without a window at 1/60 s per frame, as fast as possible\n"
           "  --script FILE         run the JSON script of steps (headless or windowed); - reads one step a\n"
           "                        line from standard input as it comes, and {\"dump\": \"-\"} answers on\n"
           "                        standard output\n"
           "  --dump FILE           write the game state as JSON when the run ends\n"
           "  --seed N              seed the random generator (default: the clock)\n"
           "  --data-dir DIR        save file, stored settings and log folder\n"
           "  --settings FILE       per-build settings (created with fresh secrets if missing)\n"
           "  --content DIR         folder of the data tables and scene values\n"
           "  --scene Main|Game     first scene (default Main, the title screen)\n"
           "  --screenshot FILE     write a PNG of the window after --frames N frames, then quit\n"
           "  --frames N            frame count for --screenshot, or for a headless run without a script\n"
           "  --frame-times FILE    frame times to play, one dt in seconds per line, repeated (default "
           "1/60)\n"
           "  --realtime            pace headless frames to the wall clock (for runs that talk to servers)\n"
           "  --record FILE         write this session's input as a script that --script replays\n"
           "  --window WxH          window size in pixels, also the layout of a headless run (default "
           "1280x720)\n"
           "  --density D           pixels per layout unit (default: the display's, 1 on a desktop window)\n"
           "  --dev                 show the developer spawn field\n"
           "  --verbose             debug lines on the console\n"
           "  --version             the name and version\n"
           "  --help                this text\n";
}

std::string version_line() {
    return std::string(FOGBOUND_NAME) + " " + FOGBOUND_VERSION;
}

namespace {

bool parse_number(const char* text, std::uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && end != text;
}

// "1280x720": two whole numbers joined by x.
bool parse_window(const char* text, int& w, int& h) {
    const char* end = text + std::strlen(text);
    const char* x = std::find(text, end, 'x');
    if (x == end) return false;
    std::uint64_t a = 0, b = 0;
    auto [pa, ea] = std::from_chars(text, x, a);
    auto [pb, eb] = std::from_chars(x + 1, end, b);
    if (ea != std::errc() || pa != x || x == text || eb != std::errc() || pb != end || x + 1 == end)
        return false;
    if (a > 100000 || b > 100000) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool parse_density(const char* text, float& out) {
    const char* end = text + std::strlen(text);
    float d = 0;
    auto [ptr, ec] = eng::parse_float(text, end, d);
    if (ec != std::errc() || ptr != end || end == text || !std::isfinite(d) || d <= 0 || d > 16) return false;
    out = d;
    return true;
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
        } else if (a == "--script" || a == "--dump" || a == "--record" || a == "--screenshot" ||
                   a == "--data-dir" || a == "--settings" || a == "--content" || a == "--scene" ||
                   a == "--frame-times") {
            const char* v = value(a.c_str());
            if (!v) return r;
            std::string s = v;
            if (a == "--script")
                o.script = s;
            else if (a == "--dump")
                o.dump = s;
            else if (a == "--record")
                o.record = s;
            else if (a == "--screenshot")
                o.screenshot = s;
            else if (a == "--data-dir")
                o.data_dir = s;
            else if (a == "--settings")
                o.settings = s;
            else if (a == "--content")
                o.content_dir = s;
            else if (a == "--frame-times")
                o.frame_times = s;
            else
                o.scene = s;
        } else if (a == "--seed" || a == "--frames") {
            const char* v = value(a.c_str());
            if (!v) return r;
            std::uint64_t n = 0;
            if (!parse_number(v, n)) {
                r.error = a + " needs a whole number, not \"" + v + "\"";
                return r;
            }
            if (a == "--seed")
                o.seed = n;
            else
                o.frames = static_cast<int>(n);
        } else if (a == "--window") {
            const char* v = value(a.c_str());
            if (!v) return r;
            if (!parse_window(v, o.window_width, o.window_height) || o.window_width <= 0 ||
                o.window_height <= 0) {
                r.error = std::string("--window needs a size in pixels such as 1280x720, not \"") + v + "\"";
                return r;
            }
            if (o.window_width < kMinWindowSide || o.window_height < kMinWindowSide) {
                r.error = std::string("--window ") + v + " is smaller than the smallest window, " +
                          std::to_string(kMinWindowSide) + "x" + std::to_string(kMinWindowSide);
                return r;
            }
        } else if (a == "--density") {
            const char* v = value(a.c_str());
            if (!v) return r;
            if (!parse_density(v, o.density)) {
                r.error =
                    std::string("--density needs a positive number of pixels per unit up to 16, not \"") + v +
                    "\"";
                return r;
            }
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
