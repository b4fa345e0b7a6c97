/*
 * Turns the command line into one run of a DevServer. Options are read first, and a bad one ends
 * the program with exit code 2 before settings are touched. The main thread then blocks the stop
 * signals, loads the settings, starts the server and sleeps in sigwait while the server's own
 * threads answer requests. A signal leads to an orderly stop and exit code 0, an exception on the
 * way to exit code 1.
 */
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "tools/devserver/dev_server.h"

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: fogbound-devserver [--settings FILE] [--port N] [--events FILE] [--batches FILE] [--down]\n"
        "                          [--web DIR]\n"
        "  --settings FILE  the game's settings file (default: the game's default; created if absent)\n"
        "  --port N         port on 127.0.0.1 (default 8765; 0 picks a free one)\n"
        "  --events FILE    append one JSON line per verified report\n"
        "  --batches FILE   append one JSON line per analytics post\n"
        "  --down           login replies tell the game to quit\n"
        "  --web DIR        also serve the web build in DIR at / (./dev web builds build/web)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string settings_path;
    int port = fog::BuildSettings::kDefaultDevPort;
    fog::DevServer::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the value it returns, so the loop's own step then passes it: with
        // "--port 9000" at 1 and 2, parsing goes on at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fogbound-devserver: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--settings")
            settings_path = value();
        else if (a == "--port") {
            std::string v = value();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "80x" leaves `*end` at 'x'. An
            // empty value leaves `*end` at zero and needs its own test; a number too big for long
            // comes back as LONG_MAX and fails the range.
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "fogbound-devserver: bad port \"%s\"\n", v.c_str());
                return 2;
            }
            port = static_cast<int>(p);
        } else if (a == "--events")
            options.events_file = value();
        else if (a == "--batches")
            options.batches_file = value();
        else if (a == "--down")
            options.down = true;
        else if (a == "--web")
            options.web_root = value();
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "fogbound-devserver: unknown option \"%s\"\n", a.c_str());
            usage();
            return 2;
        }
    }

    // Signals are taken by sigwait below, so block them before any server thread exists.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // New threads inherit this mask, so none of them is ended by these signals. One that arrives
    // during start-up stays pending and makes sigwait return at once.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        if (settings_path.empty()) settings_path = fog::BuildSettings::default_path();
        auto settings = fog::BuildSettings::load_or_create(settings_path);
        fog::DevServer server(settings, options);
        int bound = server.start(port);
        std::printf("fogbound-devserver listening on http://127.0.0.1:%d (settings %s)\n", bound,
                    settings_path.c_str());
        if (!options.web_root.empty()) std::printf("web build at http://127.0.0.1:%d/\n", bound);
        std::printf("port %d\n", bound);
        // Output to a pipe is held in a buffer; without the flush a script waiting for the port
        // would see nothing while this thread sleeps.
        std::fflush(stdout);
        int sig = 0;
        sigwait(&stop_signals, &sig);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fogbound-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
