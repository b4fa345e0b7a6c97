// Kills a real game at random moments while it plays and saves, and checks every restart.
//
//   kill_campaign [--runs N] [--long] [--seed S]   the campaign (25 runs; --long: 1,000)
//   kill_campaign --child DIR                      one game in DIR: continue, play, save, until killed
//
// The child reports on stdout: "R <progress> <cards> <notice>" once the board is restored or laid out,
// "F <progress>" after every frame and "W <progress>" each time a save has landed (the progress read back
// from the file). It plays at eight times the speed of the clock, so a save's write takes a realistic share
// of a save interval. The campaign kills it, then starts the next child on the same folder: that child must
// restore a board no older than the last save that landed and no newer than the last frame, so it loses at
// most the interval since that save and the write in flight. Every fifth restart the save is first replaced
// by a cut copy, as a careless writer would leave it: then the previous save must come back, with its notice.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/core/card.h"
#include "game/core/content_check.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/flow/export_scene_info.h"
#include "game/flow/save_file.h"
#include "game/progress/card_array.h"
#include "game/progress/progress_lookup.h"
#include "game/scenes/game_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSaveInterval = 3.0f;
// Day progress advances in 0.05 s steps: allow one step on top of the interval.
constexpr float kSlack = 0.051f;

void say(const std::string& line) {
    std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

int child(const std::string& dir) {
    eng::Assets assets(std::string(FOGBOUND_SOURCE_DIR) + "/content", dir);
    eng::Prefs prefs(dir + "/prefs.sqlite");
    eng::SilentAudio audio;
    eng::Dispatcher dispatcher;
    std::vector<std::string> problems;
    std::optional<fog::SceneValues> values;
    const auto content = fog::load_content(assets, &values, &problems);
    if (!content || !values) return 3;
    // One day longer than the long campaign plays (1,000 runs of up to 12 s of play each): progress alone
    // orders the saves, and a day's end would start it again from zero.
    values->day_length = 36000;
    eng::Services s;
    s.assets = &assets;
    s.prefs = &prefs;
    s.audio = &audio;
    s.dispatcher = &dispatcher;
    eng::Engine engine(s, 1);
    fog::SceneOptions options;
    options.content = &*content;
    fog::register_scenes(engine, *values, options);
    engine.load_scene_now("Game");
    fog::GameController& gc = *fog::GameController::instance;
    eng::Scene& scene = *engine.scene();
    std::string notice;
    if (auto* w = fog::ExportSceneInfoToXML::instance; w && w->notice && w->notice->active_self())
        notice = w->notice_text->text();
    say("R " + std::to_string(gc.current_load_value) + " " + std::to_string(gc.all_card_list.size()) + " " +
        notice);
    if (gc.all_card_list.empty()) {
        // A new game: the starter pack makes way for a villager, whose day starts at once.
        for (fog::CardArray* p : fog::board_packs(scene)) scene.destroy(p->game_object());
        eng::GameObject& obj = scene.instantiate(gc.card, {0, 0, 0});
        fog::Card& c = *obj.get<fog::Card>();
        c.Init("10050111505102", "0");
        gc.Add_Card_To_All(c);
        gc.is_day_start = true;
    }
    std::mt19937 gen(static_cast<unsigned>(::getpid()));
    fog::ExportSceneInfoToXML& writer = *fog::ExportSceneInfoToXML::instance;
    int writes = writer.writes();
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0;; ++frame) {
        // The board keeps changing, so a stale save would show in the card count too.
        if (frame % 90 == 0 && gc.all_card_list.size() < 60) {
            eng::Vec3 at{static_cast<float>(gen() % 100) / 10 - 5, static_cast<float>(gen() % 40) / 10 - 3,
                         0};
            eng::GameObject& obj = scene.instantiate(gc.card, at);
            fog::Card& c = *obj.get<fog::Card>();
            c.Init("71010000000001", "0");
            gc.Add_Card_To_All(c);
        }
        engine.frame(kFrame);
        say("F " + std::to_string(gc.current_load_value));
        if (int w = writer.writes(); w != writes) {
            writes = w;
            std::string why;
            if (auto landed = fog::read_save_file(dir + "/my.xml", nullptr, &why))
                say("W " + std::to_string(landed->current_time));
            else
                say("X " + why);
        }
        next += std::chrono::microseconds(2083);  // 1/480 s: eight times the clock
        std::this_thread::sleep_until(next);
    }
}

struct Report {
    bool restored = false;
    float progress = 0;
    size_t cards = 0;
    std::string notice;
    float last = -1;     // progress of the last frame reported
    float landed = -1;   // progress of the last save that landed
    std::string broken;  // a landed save that did not read back
};

Report parse(const std::string& out) {
    Report r;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (in.eof()) break;  // the last line may be cut by the kill
        if (line.rfind("R ", 0) == 0) {
            std::istringstream f(line.substr(2));
            f >> r.progress >> r.cards;
            std::getline(f, r.notice);
            if (!r.notice.empty() && r.notice[0] == ' ') r.notice.erase(0, 1);
            r.restored = true;
            r.last = r.progress;
        } else if (line.rfind("F ", 0) == 0) {
            r.last = std::stof(line.substr(2));
        } else if (line.rfind("W ", 0) == 0) {
            r.landed = std::stof(line.substr(2));
        } else if (line.rfind("X ", 0) == 0) {
            r.broken = line.substr(2);
        }
    }
    return r;
}

// Runs one child for `ms` milliseconds, kills it and returns what it said.
std::string run_child(const char* self, const std::string& dir, int ms) {
    int fds[2];
    if (::pipe(fds) != 0) return "";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(self, self, "--child", dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Drain the pipe while the child plays, so it never blocks on a full pipe.
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buf[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fds[0], &set);
        timeval tv{0, 2000};
        if (::select(fds[0] + 1, &set, nullptr, nullptr, &tv) > 0) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
            // Keep only the tail: the first line and the last frames are all that is checked.
            if (out.size() > (1 << 20)) {
                size_t first_end = out.find('\n') + 1;
                out = out.substr(0, first_end) + out.substr(out.size() - (1 << 16));
                out.insert(first_end, "\n");
            }
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    return out;
}

int campaign(const char* self, int runs, unsigned seed) {
    auto dir = std::filesystem::temp_directory_path() / ("fogbound_kills_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::mt19937 gen(seed);
    int failures = 0, cut = 0, restarts = 0;
    int slow = 0;  // restarts that lost more than one interval: the write in flight had not landed
    float worst_loss = 0;
    Report previous;
    bool pending_cut = false;  // a save was cut and no child has restored since
    for (int run = 0; run < runs; ++run) {
        bool cut_save = pending_cut;
        bool fresh_cut = false;  // cut before this child, not before one killed before it restored
        if (!pending_cut && run > 1 && run % 5 == 0 && std::filesystem::exists(dir / "my.xml.bak") &&
            std::filesystem::exists(dir / "my.xml")) {
            cut_save = true;
            fresh_cut = true;
            // A new, cut file under the name: the backup is a link to an older file and must stay whole.
            std::ifstream in(dir / "my.xml", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(dir / "cut.xml", std::ios::binary) << text.substr(0, text.size() / 2);
            std::filesystem::rename(dir / "cut.xml", dir / "my.xml");
            ++cut;
        }
        // From a moment before the first frame to well past a few save intervals.
        // From a moment before the first frame to about four save intervals of play.
        int ms = 5 + static_cast<int>(gen() % 1500);
        Report r = parse(run_child(self, dir.string(), ms));
        auto bad = [&](const std::string& why) {
            std::fprintf(stderr, "run %d (killed after %d ms): %s\n", run, ms, why.c_str());
            ++failures;
        };
        if (!r.restored) {
            // Killed before it even restored: the next child finds what this one found.
            pending_cut = cut_save;
            continue;
        }
        pending_cut = false;
        if (previous.restored && previous.last >= 0) {
            ++restarts;
            if (cut_save && fresh_cut) {
                if (r.notice != "The last save was damaged; the one before it was restored.")
                    bad("a cut save came back without its notice: \"" + r.notice + "\"");
                if (r.cards == 0) bad("a cut save with a good backup started a new game");
            } else if (cut_save) {
                // A child killed after restoring the cut save but before it said so may have written the
                // backup back already: either way the board comes back.
                if (r.cards == 0) bad("a cut save with a good backup started a new game");
            } else {
                float loss = previous.last - r.progress;
                worst_loss = std::max(worst_loss, loss);
                if (loss > kSaveInterval + kSlack) ++slow;
                if (r.cards == 0 && previous.cards > 0) bad("the board was lost");
                if (!r.notice.empty()) bad("a sound save came with the notice \"" + r.notice + "\"");
                if (!previous.broken.empty()) bad("a save that landed did not read back: " + previous.broken);
                if (r.progress < previous.landed - kSlack)
                    bad("restored " + std::to_string(r.progress) + ", older than the save that landed at " +
                        std::to_string(previous.landed));
                if (loss < -kSlack) bad("restored a board newer than the last frame played");
            }
        }
        previous = r;
    }
    std::filesystem::remove_all(dir);
    std::printf(
        "%d runs, %d restarts checked, %d cut saves, worst loss %.2f s of play, %d lost more than one "
        "interval (a write still in flight), %d failures\n",
        runs, restarts, cut, worst_loss, slow, failures);
    return failures == 0 && restarts > runs / 3 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 25;
    unsigned seed = 11;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--child" && i + 1 < argc) return child(argv[i + 1]);
        if (a == "--long")
            runs = 1000;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: kill_campaign [--runs N] [--long] [--seed S] | --child DIR\n");
            return 2;
        }
    }
    return campaign(argv[0], runs, seed);
}
