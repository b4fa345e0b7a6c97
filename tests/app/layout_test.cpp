// The real program, headless, at the window sizes players bring: what the dump says is on screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Box {
    double x, y, w, h;
};

Box box_of(const json& r) {
    return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Box& outer, const Box& in) {
    const double slack = 0.5;
    return in.x >= outer.x - slack && in.y >= outer.y - slack && in.x + in.w <= outer.x + outer.w + slack &&
           in.y + in.h <= outer.y + outer.h + slack;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A fresh folder per run, removed when the test ends; the process id keeps suites run side by side apart.
struct RunDir {
    fs::path dir;
    explicit RunDir(const std::string& name)
        : dir(fs::temp_directory_path() / ("fogbound_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~RunDir() { fs::remove_all(dir); }
    // Runs the program with args in this folder; returns its exit status.
    int run(const std::string& args, const std::string& env = "") const {
        const std::string cmd = "cd " + quoted(dir) + " && " + env + " " + quoted(FOGBOUND_BINARY) + " " +
                                args + " > " + quoted(dir / "out.txt") + " 2> " + quoted(dir / "err.txt");
        const int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    json dump(const std::string& name) const { return json::parse(read(name)); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
};

struct Size {
    const char* window;
    double density;
};

class LayoutTest : public ::testing::TestWithParam<Size> {};

// Opens the starter pack (a task banner shows), picks the first berry (a tip shows, and a card lies on the
// board's lowest row), opens and closes the book, and plays a day to its end, dumping at each point.
constexpr const char* kPlay = R"([
  {"scene": "Game"}, {"frames": 5}, {"tap_pack": 7}, {"seconds": 2}, {"dump": "pack.json"},
  {"stack": {"card": "10050111505102", "onto": "43010000000003"}}, {"seconds": 11},
  {"spawn": "71010000000001", "at": [0, -3.3]}, {"seconds": 1}, {"dump": "tip.json"},
  {"click": "Click_Task_Show"}, {"seconds": 1}, {"dump": "book.json"},
  {"click": "Click_Task_Hide"}, {"seconds": 1},
  {"seconds": 125}, {"dump": "day_end.json"}, {"click": "Human_Eat"}, {"seconds": 3}, {"dump": "fed.json"}
])";

TEST_P(LayoutTest, EveryControlFitsTheSafeAreaAndNoCardRestsUnderTheInterface) {
    const Size size = GetParam();
    std::string tag = size.window;
    RunDir run("layout_" + tag);
    run.write("play.json", kPlay);
    ASSERT_EQ(
        run.run("--headless --seed 3 --script play.json --data-dir data --settings settings.json --window " +
                tag + " --density " + std::to_string(size.density)),
        0)
        << run.read("err.txt");

    for (const char* point : {"pack.json", "tip.json", "book.json", "day_end.json", "fed.json"}) {
        SCOPED_TRACE(point);
        const json d = run.dump(point);
        const json& screen = d["screen"];
        const int w = std::stoi(tag.substr(0, tag.find('x'))), h = std::stoi(tag.substr(tag.find('x') + 1));
        EXPECT_EQ(screen["width"].get<double>(), w);
        EXPECT_EQ(screen["height"].get<double>(), h);
        EXPECT_DOUBLE_EQ(screen["density"].get<double>(), size.density);
        const Box safe = box_of(screen["safe_area"]);
        const double target = 48 * size.density - 0.5;

        std::vector<std::pair<std::string, Box>> shown;
        for (const json& c : d["controls"])
            if (c["shown"].get<bool>()) shown.emplace_back(c["name"].get<std::string>(), box_of(c["rect"]));
        ASSERT_GE(shown.size(), 4u);
        const Box view = box_of(screen["board_view"]);
        std::vector<Box> strip, tips;
        for (const auto& [name, b] : shown) {
            EXPECT_TRUE(inside(safe, b)) << name << " runs past the safe area";
            // Counters, the tip strip, the banner and the badge are read, not pressed.
            const bool counter = name.size() > 5 && name.substr(name.size() - 5) == "_Chip";
            const bool coach = name == "Tip_Strip" || name == "Task_Banner" || name == "Task_Badge";
            if (!counter && !coach) {
                EXPECT_TRUE(b.w >= target && b.h >= target) << name << " is " << b.w << "x" << b.h;
            }
            if (name.rfind("Buy_Btn_", 0) == 0 || name == "Sell_Area") strip.push_back(b);
            // The tip and the banner belong to the interface: never over the board, where a card may lie.
            if (name == "Tip_Strip" || name == "Task_Banner") {
                tips.push_back(b);
                EXPECT_FALSE(overlap(b, view)) << name << " lies over the board view";
            }
        }
        // The badge marks the book button from inside its corner.
        auto rect_of = [&](const std::string& name) -> const Box* {
            for (const auto& [n, b] : shown)
                if (n == name) return &b;
            return nullptr;
        };
        // Under a notice the button takes no press, but it and its badge still show.
        if (const Box* badge = rect_of("Task_Badge")) {
            std::optional<Box> book;
            for (const json& c : d["controls"])
                if (c["name"] == "Click_Task_Show") book = box_of(c["rect"]);
            ASSERT_TRUE(book) << "a badge without its button";
            EXPECT_TRUE(inside(*book, *badge)) << "the badge reaches past the book button";
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const bool own_button =
                    (shown[i].first == "Task_Badge" && shown[j].first == "Click_Task_Show") ||
                    (shown[j].first == "Task_Badge" && shown[i].first == "Click_Task_Show");
                if (own_button) continue;
                EXPECT_FALSE(overlap(shown[i].second, shown[j].second))
                    << shown[i].first << " overlaps " << shown[j].first;
            }

        // Cards rest on the board between the bands, clear of the shop strip and the sell area too.
        std::vector<Box> bands;
        for (const json& b : screen["bands"]) bands.push_back(box_of(b));
        EXPECT_FALSE(bands.empty());
        ASSERT_FALSE(d["cards"].empty());
        // Closer in than the widest zoom the board runs on past the window's sides, never past its top or
        // bottom.
        const bool pans = d["camera"]["size"].get<double>() < d["camera"]["widest"].get<double>() - 1e-3;
        for (const json& c : d["cards"]) {
            const Box r = box_of(c["rect"]);
            if (pans) {
                EXPECT_TRUE(inside(safe, {safe.x, r.y, safe.w, r.h})) << c["id"] << " is off screen";
            } else {
                EXPECT_TRUE(inside(safe, r)) << c["id"] << " is off screen";
            }
            for (const Box& b : bands) EXPECT_FALSE(overlap(r, b)) << c["id"] << " lies under a band";
            for (const Box& b : strip) EXPECT_FALSE(overlap(r, b)) << c["id"] << " lies under the strip";
            for (const Box& b : tips) EXPECT_FALSE(overlap(r, b)) << c["id"] << " lies under the tip";
        }
        // The whole strip is in the first view: every drop target in reach without zooming out.
        for (const Box& b : strip) EXPECT_TRUE(inside(view, b)) << "a shop item lies outside the board view";
    }
    // Upright, the first view comes closer than the whole board: cards big enough to read and press.
    const json first = run.dump("pack.json");
    const double card_h = box_of(first["cards"][0]["rect"]).h / size.density;
    if (first["screen"]["width"].get<double>() < first["screen"]["height"].get<double>()) {
        EXPECT_LT(first["camera"]["size"].get<double>(), first["camera"]["widest"].get<double>());
        EXPECT_GE(card_h, 80) << "cards at the first view";
    } else {
        EXPECT_DOUBLE_EQ(first["camera"]["size"].get<double>(), first["camera"]["widest"].get<double>());
    }
    // With the book open its button is covered, and so is the badge that marks it.
    const json book_open = run.dump("book.json");
    for (const json& c : book_open["controls"]) EXPECT_NE(c["name"].get<std::string>(), "Task_Badge");
    // The banner, the tip and the book's rows were on screen where they were checked.
    auto shown_in = [&](const char* point, const std::string& prefix) {
        int n = 0;
        const json d = run.dump(point);
        for (const json& c : d["controls"])
            n += c["name"].get<std::string>().rfind(prefix, 0) == 0 && c["shown"].get<bool>();
        return n;
    };
    EXPECT_EQ(shown_in("pack.json", "Task_Banner"), 1);
    EXPECT_EQ(shown_in("tip.json", "Tip_Strip"), 1);
    EXPECT_GE(shown_in("book.json", "Task_Row_"), 4);
    // The whole play happened: the book opened and the day ended.
    EXPECT_TRUE(run.dump("day_end.json")["notices"]["notice_day_end"].get<bool>());
    const json book = run.dump("book.json");
    bool tab_shown = false;
    for (const json& c : book["controls"])
        if (c["name"].get<std::string>() == "Click_Task_Hide") tab_shown = c["shown"].get<bool>();
    EXPECT_TRUE(tab_shown) << book["controls"].dump();
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest,
                         ::testing::Values(Size{"540x960", 1}, Size{"720x1280", 1}, Size{"1080x2400", 2.625},
                                           Size{"1024x768", 1}, Size{"1280x720", 1}, Size{"1920x1080", 1},
                                           Size{"2560x1080", 1}),
                         [](const auto& info) {
                             std::string n = info.param.window;
                             return "w" + n.replace(n.find('x'), 1, "_");
                         });

TEST(WindowOptionTest, BadSizesAndDensitiesAreRefusedWithOneLine) {
    RunDir run("window_option");
    for (const char* args : {"--window 0x720", "--window 300x800", "--window wide", "--window 800x-600",
                             "--density 0", "--density -2", "--density much"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run.run(std::string("--headless --frames 1 --data-dir data --settings s.json ") + args), 2);
        const std::string err = run.read("err.txt");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::string(args).substr(0, 9)), std::string::npos) << err;
    }
}

}  // namespace

namespace {

// With a data folder given, the game needs neither HOME nor any XDG folder, and writes nowhere else.
TEST(PlatformTest, StartsWithoutHomeAndKeepsEverythingInTheDataFolder) {
    RunDir run("homeless");
    fs::create_directories(run.dir / "cwd");
    run.write(
        "play.json",
        R"([{"scene": "Game"}, {"frames": 5}, {"tap_pack": 3}, {"seconds": 7}, {"dump": "../state.json"}])");
    const std::string bare = "cd cwd && env -i PATH=/usr/bin:/bin";
    ASSERT_EQ(run.run("--headless --seed 3 --script ../play.json --data-dir ../data", bare), 0)
        << run.read("err.txt");
    EXPECT_TRUE(fs::is_empty(run.dir / "cwd")) << "the game wrote into the folder it was started from";
    for (const char* kept : {"settings.json", "prefs.sqlite", "my.xml", "fogbound.log"})
        EXPECT_TRUE(fs::exists(run.dir / "data" / kept)) << kept;
    EXPECT_EQ(run.dump("state.json")["scene"], "Game");

    // Without one, and with nothing to find it from, the game says what to do.
    EXPECT_EQ(run.run("--headless --frames 2", bare), 1);
    EXPECT_NE(run.read("err.txt").find("--data-dir"), std::string::npos) << run.read("err.txt");
    EXPECT_TRUE(fs::is_empty(run.dir / "cwd"));
}

// Background pauses and saves at once; foreground resumes as it was; a pause the player chose stays.
TEST(PlatformTest, BackgroundPausesAndSavesForegroundResumes) {
    RunDir run("lifecycle");
    run.write("play.json", R"([
      {"scene": "Game"}, {"frames": 5}, {"tap_pack": 7}, {"seconds": 4}, {"dump": "running.json"},
      {"app": "background"}, {"frames": 1}, {"dump": "away.json"}, {"seconds": 5}, {"dump": "still_away.json"},
      {"app": "foreground"}, {"frames": 1}, {"dump": "back.json"}
    ])");
    ASSERT_EQ(run.run("--headless --seed 3 --script play.json --data-dir data --settings settings.json"), 0)
        << run.read("err.txt");
    // The rest plays on from the same start; the first run's save is looked at before it goes.
    run.write("more.json", R"([
      {"scene": "Game"}, {"frames": 5}, {"tap_pack": 7}, {"seconds": 4},
      {"key": "escape"}, {"frames": 1}, {"dump": "paused.json"},
      {"app": "background"}, {"frames": 1}, {"app": "foreground"}, {"frames": 1}, {"dump": "paused_back.json"},
      {"key": "escape"}, {"frames": 1}, {"dump": "resumed.json"},
      {"app": "focus_lost"}, {"frames": 1}, {"dump": "unfocused.json"}
    ])");
    auto state = [&](const char* name) {
        const json d = run.dump(name);
        return std::make_tuple(d["is_day_start"].get<bool>(), d["notices"]["Pause_Mask"].get<bool>(),
                               d["current_load_value"].get<double>());
    };
    auto [run0, mask0, t0] = state("running.json");
    EXPECT_TRUE(run0);
    EXPECT_FALSE(mask0);
    auto [run1, mask1, t1] = state("away.json");
    EXPECT_FALSE(run1);
    EXPECT_TRUE(mask1);
    // The save holds the moment the app went away, not the last 3-second save before it.
    const std::string save = run.read("data/my.xml");
    const auto at = save.find("<current_time>");
    ASSERT_NE(at, std::string::npos) << "no save written";
    EXPECT_NEAR(std::stod(save.substr(at + 14)), t1, 1e-3);
    EXPECT_DOUBLE_EQ(std::get<2>(state("still_away.json")), t1);  // no game time passes in the background
    auto [run3, mask3, t3] = state("back.json");
    EXPECT_TRUE(run3);
    EXPECT_FALSE(mask3);
    EXPECT_NEAR(t3, t1, 0.06);

    fs::remove_all(run.dir / "data");
    ASSERT_EQ(run.run("--headless --seed 3 --script more.json --data-dir data --settings settings.json"), 0)
        << run.read("err.txt");

    // Escape opens the pause screen; the app going away and back leaves it paused; Escape resumes.
    EXPECT_EQ(state("paused.json"), state("paused_back.json"));
    EXPECT_TRUE(std::get<1>(state("paused_back.json")));
    EXPECT_TRUE(std::get<0>(state("resumed.json")));
    EXPECT_FALSE(std::get<1>(state("resumed.json")));
    EXPECT_TRUE(std::get<1>(state("unfocused.json")));
}

// Escape (a phone's Back) closes the book first, then the pause screen it would otherwise open.
TEST(PlatformTest, EscapeClosesTheBookBeforePausing) {
    RunDir run("escape");
    run.write("play.json", R"([
      {"scene": "Game"}, {"frames": 5}, {"tap_pack": 7}, {"seconds": 1}, {"click": "Click_Task_Show"},
      {"seconds": 1}, {"key": "escape"}, {"seconds": 1}, {"dump": "closed.json"}
    ])");
    ASSERT_EQ(run.run("--headless --seed 3 --script play.json --data-dir data --settings settings.json"), 0)
        << run.read("err.txt");
    const json d = run.dump("closed.json");
    EXPECT_TRUE(d["is_day_start"].get<bool>());
    EXPECT_FALSE(d["notices"]["Pause_Mask"].get<bool>());
    bool book_control = false;
    for (const json& c : d["controls"]) book_control |= c["name"].get<std::string>() == "Click_Task_Hide";
    EXPECT_FALSE(book_control);
}

}  // namespace
