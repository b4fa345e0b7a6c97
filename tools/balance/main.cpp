// fogbound-balance: plays seeded games with bot strategies and writes what happened, for tuning the content.
#include <poll.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "game/core/game_controller.h"
#include "tools/balance/board.h"
#include "tools/balance/game_run.h"
#include "tools/balance/player.h"
#include "tools/balance/report.h"
#include "tools/balance/strategy.h"

namespace {

// Written by the signal handler and read by the collecting loop, the worker clean-up and the exit
// code. A plain bool would not do: volatile sig_atomic_t is the type the language lets a handler
// store to.
volatile sig_atomic_t interrupted = 0;
void on_interrupt(int) {
    interrupted = 1;
}

// Returns 2 so that main can write "return refuse(...)" at any point; this keeps a refusal apart
// from 0 for a full run and 130 for an interrupted one.
int refuse(const std::string& why) {
    std::fprintf(stderr, "fogbound-balance: %s\n", why.c_str());
    return 2;
}

// Strategies stay empty until the --strategy text is split after parsing, and jobs at 0 means one
// worker per hardware thread, settled later. An empty out is refused, as it has no default.
struct Options {
    std::vector<std::string> strategies;
    long long games = 10;
    int days = 40;
    unsigned long long seed = 1;
    int jobs = 0;
    std::string out;
    std::string content = FOGBOUND_DEFAULT_CONTENT;
    bool plots = true;
    int daily_revivals = -1, daily_free_coins = -1;  // -1: the advert network's own caps
};

const char* usage =
    "usage: fogbound-balance --strategy S[,S...]|all --games N --days D --seed S0 --jobs J --out DIR\n"
    "                        [--content DIR] [--no-plots] [--daily-revivals N] [--daily-free-coins N]\n"
    "strategies: tips greedy starve bloodmoon adverts random\n";

// Parses all of the text or fails: stoll stops at the first character that is not a digit, so
// "12x" leaves used at 2 against a size of 3. Empty, wordy or overflowing text makes it throw,
// which also counts as failure. Out may already be overwritten when the range check fails, so
// callers use it only after true.
bool whole(const std::string& text, long long lo, long long hi, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= lo && out <= hi;
    } catch (...) {
        return false;
    }
}

// The worker's CPU time, its save thread's included: on a busy machine wall time says more about the
// other processes than about the game.
double cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Joins the two parts of the clock: 2 s and 500,000,000 ns give 2.5.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One line of a worker's report: "G row", "D row", "M ids", "T tasks", "S game-seconds wall-seconds
// cpu-seconds", "E".
std::string encode(const balance::GameResult& r, double game_s, double wall_s, double cpu_s) {
    // Each line is a letter, a space and the payload, since decode cuts the first two characters
    // off. The pieces here and the cases there must change together.
    std::string out = "G " + balance::games_row(r) + "\n";
    for (const std::string& d : balance::day_rows(r)) out += "D " + d + "\n";
    out += "M";
    // Ids are parted by spaces and read back with >>, so an id must not hold white space itself.
    // With no ids the line is a bare "M", which decode reads as an empty list.
    for (const std::string& id : r.made) out += " " + id;
    out += "\nT";
    for (const std::string& t : r.tasks) out += " " + t;
    std::string detail = r.detail;
    // The reader splits on newlines, so one inside the detail would break the record; a detail
    // line of just "E" would even end it early.
    std::replace(detail.begin(), detail.end(), '\n', ' ');
    out += "\nX " + detail;
    out += "\nS " + std::to_string(game_s) + " " + std::to_string(wall_s) + " " + std::to_string(cpu_s) +
           "\nE\n";
    return out;
}

// One finished game as the parent holds it. The CSV rows stay as text and are written out
// unchanged, while result carries just the fields decode fills in; its frames, for one, stay 0.
struct Collected {
    balance::GameResult result;
    std::string games_row;
    std::vector<std::string> day_rows;
    double game_s = 0, wall_s = 0, cpu_s = 0;
};

// Rebuilds what the summary needs from a worker's lines; the rows themselves are kept as they came.
bool decode(const std::vector<std::string>& lines, Collected& c) {
    for (const std::string& l : lines) {
        if (l.size() < 1) continue;
        std::string rest = l.size() > 2 ? l.substr(2) : "";
        std::stringstream ss(rest);
        switch (l[0]) {
            case 'G': {
                c.games_row = rest;
                std::vector<std::string> f;
                for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
                // The games row must have at least the eleven columns read below by position, so a
                // change to the column order in games_row has to be made here too.
                if (f.size() < 11) return false;
                auto& r = c.result;
                r.seed = std::stoull(f[0]);
                r.strategy = f[1];
                r.days_survived = std::stoi(f[2]);
                r.end = f[3];
                r.villagers = std::stoi(f[4]);
                r.cards = std::stoi(f[5]);
                r.coins = std::stoi(f[6]);
                r.tasks_done = std::stoi(f[7]);
                r.blood_moon_beaten = f[8] == "1";
                r.lost_in_fights = std::stoi(f[9]);
                r.first_fight_loss_day = std::stoi(f[10]);
                break;
            }
            case 'D': {
                c.day_rows.push_back(rest);
                std::vector<int> n;
                std::vector<std::string> f;
                for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
                // A day row has twelve columns, of which the day and the two food counts are
                // taken, at positions 2 to 4. The other DayRow numbers stay 0 in the parent's
                // copy.
                if (f.size() < 12) return false;
                balance::DayRow d;
                d.day = std::stoi(f[2]);
                d.food_made = std::stoi(f[3]);
                d.food_eaten = std::stoi(f[4]);
                c.result.days.push_back(d);
                break;
            }
            case 'M':
                for (std::string x; ss >> x;) c.result.made.insert(x);
                break;
            case 'T':
                for (std::string x; ss >> x;) c.result.tasks.insert(x);
                break;
            case 'X':
                c.result.detail = rest;
                break;
            case 'S':
                ss >> c.game_s >> c.wall_s >> c.cpu_s;
                break;
            default:
                break;
        }
    }
    // A record without its "G" line has no strategy or seed to sort by and no row to write, so it
    // is turned down.
    return !c.games_row.empty();
}

// The parent's end of one child process. The buffer holds bytes after the last full line, lines
// holds the current game's lines until its "E", and fd goes back to -1 once the pipe is closed.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
    std::vector<std::string> lines;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string strategy_arg;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it. At the end of the list it returns false, so
        // the branch is not taken and a trailing "--games" falls through to the "incomplete
        // option" refusal.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--no-plots") {
            o.plots = false;
        } else if (a == "--strategy" && value(v)) {
            strategy_arg = v;
        } else if (a == "--games" && value(v)) {
            if (!whole(v, 1, 10'000'000, o.games))
                return refuse("--games needs a whole number above 0, not \"" + v + "\"");
        } else if (a == "--days" && value(v)) {
            if (!whole(v, 1, 100000, n))
                return refuse("--days needs a whole number above 0, not \"" + v + "\"");
            o.days = static_cast<int>(n);
        } else if (a == "--seed" && value(v)) {
            // The top of 2^62 leaves room to add the game index, at most 10,000,000, without
            // overflow.
            if (!whole(v, 0, (1LL << 62), n)) return refuse("--seed needs a whole number, not \"" + v + "\"");
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--jobs" && value(v)) {
            if (!whole(v, 1, 1024, n))
                return refuse("--jobs needs a whole number above 0, not \"" + v + "\"");
            o.jobs = static_cast<int>(n);
        } else if (a == "--out" && value(v)) {
            o.out = v;
        } else if (a == "--content" && value(v)) {
            o.content = v;
        } else if ((a == "--daily-revivals" || a == "--daily-free-coins") && value(v)) {
            // Zero is allowed here, unlike for the other counts: it asks for a cap of none, while
            // leaving the option out keeps -1 and the network's own cap.
            if (!whole(v, 0, 1000, n))
                return refuse(a + " needs a whole number from 0 to 1000, not \"" + v + "\"");
            (a == "--daily-revivals" ? o.daily_revivals : o.daily_free_coins) = static_cast<int>(n);
        } else {
            return refuse("unknown or incomplete option \"" + a + "\" (see --help)");
        }
    }
    if (strategy_arg.empty()) return refuse("--strategy is required (see --help)");
    if (o.out.empty()) return refuse("--out is required (see --help)");
    {
        std::stringstream ss(strategy_arg);
        for (std::string s; std::getline(ss, s, ',');) {
            if (s == "all") {
                // "all" expands in place, and the order of this list later decides the order of
                // the rows in the files.
                for (const std::string& n : balance::strategy_names()) o.strategies.push_back(n);
            } else if (std::find(balance::strategy_names().begin(), balance::strategy_names().end(), s) ==
                       balance::strategy_names().end()) {
                return refuse("unknown strategy \"" + s + "\"");
            } else {
                o.strategies.push_back(s);
            }
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    {
        // Tried before any game is played, so a long run cannot end with nowhere to put its
        // results. This also catches a failed create_directories, whose error code is not looked
        // at. The inner block closes the file before it is removed.
        std::ofstream probe(o.out + "/.write-test");
        if (!probe || !(probe << "x")) return refuse("cannot write to the output folder " + o.out);
    }
    std::filesystem::remove(o.out + "/.write-test", ec);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    if (o.jobs <= 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    spdlog::set_level(spdlog::level::off);
    std::string why;
    // Loaded before the workers are forked, so each inherits the checked content in its memory
    // instead of reading it again.
    std::optional<balance::RunSettings> loaded = balance::load_run_settings(o.content, o.days, &why);
    if (!loaded) return refuse("the content in " + o.content + " is broken: " + why);
    loaded->daily_revivals = o.daily_revivals;
    loaded->daily_free_coins = o.daily_free_coins;
    const balance::RunSettings& settings = *loaded;
    std::vector<std::string> makeable, tasks;
    {
        // What a game could make, read from the game's own tables.
        balance::Player probe(settings, 1, false);
        // A set, because several recipes can give the same card; it also leaves the ids sorted.
        // The probe player ends with this block, so its engine and data folder are gone before the
        // first fork.
        std::set<std::string> ids;
        for (const balance::Recipe& r : balance::read_recipes(probe.gc()))
            for (const auto& [id, chance] : r.results) ids.insert(id);
        makeable.assign(ids.begin(), ids.end());
        tasks = probe.gc().task_list;
    }

    struct Task {
        std::string strategy;
        unsigned long long seed;
    };
    // Strategies share the same seeds, so they can be compared game by game: --games 3 --seed 5
    // with two strategies queues 5, 6, 7 for the first and then 5, 6, 7 for the second.
    std::vector<Task> work;
    for (const std::string& s : o.strategies)
        for (long long g = 0; g < o.games; ++g)
            work.push_back({s, o.seed + static_cast<unsigned long long>(g)});
    // More workers than games would find the queue empty at once: 3 games with 8 jobs start 3
    // workers.
    const int jobs = std::min<int>(o.jobs, static_cast<int>(work.size()));

    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The index of the next game to play, shared by the workers.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return refuse(std::string("cannot share the game queue: ") + std::strerror(errno));
    // Built inside the shared mapping before the forks. An ordinary variable would be copied into
    // each child, and every worker would then play the whole list.
    auto* next_game = new (shared) std::atomic<size_t>(0);

    std::vector<Worker> workers(static_cast<size_t>(jobs));
    for (int w = 0; w < jobs; ++w) {
        // One pipe per worker, because a report can be longer than a pipe writes in one piece, and
        // reports from several workers in one pipe could mix.
        int fds[2];
        if (::pipe(fds) != 0) return refuse(std::string("cannot make a pipe: ") + std::strerror(errno));
        pid_t pid = ::fork();
        if (pid < 0) return refuse(std::string("cannot start a worker: ") + std::strerror(errno));
        if (pid == 0) {
            ::close(fds[0]);
            // The parent decides when to stop; it ends the workers itself.
            signal(SIGINT, SIG_IGN);
            // The child inherits the parent's handler, which would merely set a flag that the
            // child does not read. With the default action back, the parent's SIGTERM ends it and
            // the waitpid below returns.
            signal(SIGTERM, SIG_DFL);
            // Each worker takes the next game not yet taken: long games do not pile up on one worker
            // while the others sit idle at the end of the run.
            for (size_t t; (t = next_game->fetch_add(1)) < work.size();) {
                auto start = std::chrono::steady_clock::now();
                const double cpu_start = cpu_seconds();
                balance::GameResult r = balance::play_game(settings, work[t].strategy, work[t].seed);
                double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                double game_s = static_cast<double>(r.frames) * balance::kFrame;
                std::string msg = encode(r, game_s, wall, cpu_seconds() - cpu_start);
                // A write may take just part of the message, so the loop goes on from done. A
                // signal is retried; any other failure ends the worker, as nobody would receive
                // its games.
                for (size_t done = 0; done < msg.size();) {
                    ssize_t k = ::write(fds[1], msg.data() + done, msg.size() - done);
                    if (k < 0 && errno == EINTR) continue;
                    if (k <= 0) ::_exit(1);
                    done += static_cast<size_t>(k);
                }
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        workers[static_cast<size_t>(w)].pid = pid;
        workers[static_cast<size_t>(w)].fd = fds[0];
    }

    std::vector<Collected> collected;
    auto started = std::chrono::steady_clock::now();
    size_t open_pipes = workers.size();
    // A value no real count reaches, so the first pass prints the progress line even with 0 games
    // finished.
    size_t shown = static_cast<size_t>(-1);
    while (open_pipes > 0 && !interrupted) {
        std::vector<pollfd> fds;
        for (Worker& w : workers)
            if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
        // The half-second limit bounds the wait if a signal lands between the loop's test and this
        // call. After EINTR the revents are still zero, so no worker is read in that round.
        if (::poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) break;
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            bool ready = false;
            // A hang-up counts as ready too: the pipe may still hold data, and the reads drain it
            // before one returns 0.
            for (const pollfd& p : fds)
                if (p.fd == w.fd && (p.revents & (POLLIN | POLLHUP))) ready = true;
            if (!ready) continue;
            char buf[65536];
            ssize_t k = ::read(w.fd, buf, sizeof buf);
            if (k < 0 && errno == EINTR) continue;
            // Zero means the worker has gone: the parent closed its own copy of the write end
            // right after the fork, without which this end would not come.
            if (k <= 0) {
                ::close(w.fd);
                w.fd = -1;
                --open_pipes;
                continue;
            }
            w.buffer.append(buf, static_cast<size_t>(k));
            // A read can stop in the middle of a line. From "G a\nD b" the first line is moved out
            // and "D b" waits in the buffer for the rest.
            for (size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
                std::string line = w.buffer.substr(0, nl);
                w.buffer.erase(0, nl + 1);
                // Only a complete record is decoded, so a game cut off by an interrupt leaves no
                // half-filled row.
                if (line == "E") {
                    Collected c;
                    if (decode(w.lines, c)) collected.push_back(std::move(c));
                    w.lines.clear();
                } else {
                    w.lines.push_back(std::move(line));
                }
            }
        }
        if (collected.size() == shown) continue;
        shown = collected.size();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // With 30 of 100 games done in 10 s the rate is 3 games/s and the 70 left need about 23 s.
        // Both guards avoid dividing by zero at the start.
        double rate = secs > 0 ? static_cast<double>(collected.size()) / secs : 0;
        double left = rate > 0 ? static_cast<double>(work.size() - collected.size()) / rate : 0;
        std::fprintf(stderr, "\r%zu/%zu games, %.2f games/s, about %.0f s left   ", collected.size(),
                     work.size(), rate, left);
    }
    std::fprintf(stderr, "\n");
    for (Worker& w : workers) {
        // Must come before waitpid, or an interrupted run would wait for the workers to play out
        // the queue.
        if (interrupted) ::kill(w.pid, SIGTERM);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        if (w.fd >= 0) ::close(w.fd);
    }
    if (interrupted)
        std::fprintf(stderr, "fogbound-balance: interrupted; keeping the %zu games that finished\n",
                     collected.size());

    // Rows in the order of the strategies asked for, then by seed: the same run writes the same files.
    auto order = [&](const Collected& c) {
        // The strategy's place in the request comes first and the seed second; games finish in
        // whatever order the workers reach them.
        size_t s =
            std::find(o.strategies.begin(), o.strategies.end(), c.result.strategy) - o.strategies.begin();
        return std::make_pair(s, c.result.seed);
    };
    std::sort(collected.begin(), collected.end(),
              [&](const Collected& a, const Collected& b) { return order(a) < order(b); });
    std::ofstream games(o.out + "/games.csv"), days(o.out + "/days.csv"), speeds(o.out + "/speed.csv");
    games << balance::kGamesHeader << "\n";
    // Wall time differs from run to run, so it has a file of its own: games.csv stays the same bytes.
    speeds << "seed,strategy,game_seconds,wall_seconds,cpu_seconds,x_real_time\n";
    days << balance::kDaysHeader << "\n";
    std::vector<balance::GameResult> results;
    double game_s = 0, wall_s = 0;
    balance::Speed speed;
    for (const Collected& c : collected) {
        games << c.games_row << "\n";
        for (const std::string& d : c.day_rows) days << d << "\n";
        results.push_back(c.result);
        game_s += c.game_s;
        wall_s += c.wall_s;
        speed.wall_by_strategy[c.result.strategy] += c.wall_s;
        // Game seconds per wall second: 600 s of play in 4 s gives 150. A game with no measured
        // time counts as 0.
        double ratio = c.wall_s > 0 ? c.game_s / c.wall_s : 0;
        speed.wall.add(ratio, c.result);
        speed.cpu.add(c.cpu_s > 0 ? c.game_s / c.cpu_s : 0, c.result);
        speeds << c.result.seed << "," << c.result.strategy << "," << c.game_s << "," << c.wall_s << ","
               << c.cpu_s << "," << ratio << "\n";
    }
    // Total over total, so long games weigh more: 600 s games taking 4 s and 8 s give 1200 / 12 =
    // 100, not the mean of 150 and 75. Wall time is summed over games, so this is the speed per
    // worker, not that of the parallel run.
    speed.overall = wall_s > 0 ? game_s / wall_s : 0;
    speed.wall.finish();
    speed.cpu.finish();
    std::ofstream summary(o.out + "/summary.json");
    summary << balance::summary_json(results, makeable, tasks, speed);
    // Closing flushes what is still buffered, so a full disk shows up in the stream states tested
    // next.
    games.close();
    days.close();
    speeds.close();
    summary.close();
    if (!games || !days || !speeds || !summary) return refuse("cannot write the results into " + o.out);

    // The plots are an extra made from files already written, so a failure here prints a message
    // and leaves the exit code alone.
    if (o.plots && !collected.empty()) {
        std::string cmd = "/usr/bin/python3 '" FOGBOUND_BALANCE_PLOTS "' '" + o.out + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "fogbound-balance: the plots were not made\n");
    }
    // 130 is the shell's usual code for a stop by SIGINT (128 + 2), used here for SIGTERM as well;
    // the finished games have been written by then.
    return interrupted ? 130 : 0;
}
