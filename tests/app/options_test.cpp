/*
 * Checks how command line arguments become options and how a frame times text becomes a list of
 * frame lengths. Option cases go through one helper that supplies the program name, then look at
 * the returned result: the options on success, a message on failure, or the help flag. Frame times
 * cases call their parser directly and read the values back one at a time.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include "app/frame_times.h"

namespace {

// The list is taken by value so the program name can go in front as argv[0]. The array has no null
// pointer at its end, so the parser has to go by the count, and the array is gone once this
// returns.
app::ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "fogbound");
    return app::parse_options(static_cast<int>(args.size()), args.data());
}

TEST(OptionsTest, ReadsEveryOption) {
    auto r = parse({"--headless", "--script",     "s.json",  "--dump",        "d.json",  "--seed",
                    "42",         "--data-dir",   "dd",      "--settings",    "st.json", "--content",
                    "c",          "--screenshot", "p.png",   "--frames",      "120",     "--realtime",
                    "--record",   "r.json",       "--scene", "Game",          "--dev",   "--window",
                    "1080x2400",  "--density",    "2.625",   "--frame-times", "ft.txt"});
    // An assert rather than an expect, because the next line dereferences the options.
    ASSERT_TRUE(r.options) << r.error;
    const app::Options& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.realtime);
    EXPECT_TRUE(o.dev_tools);
    EXPECT_EQ(o.script, "s.json");
    EXPECT_EQ(o.dump, "d.json");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.data_dir, "dd");
    EXPECT_EQ(o.settings, "st.json");
    EXPECT_EQ(o.content_dir, "c");
    EXPECT_EQ(o.screenshot, "p.png");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.record, "r.json");
    EXPECT_EQ(o.scene, "Game");
    EXPECT_EQ(o.window_width, 1080);
    EXPECT_EQ(o.window_height, 2400);
    EXPECT_FLOAT_EQ(o.density, 2.625f);
    EXPECT_EQ(o.frame_times, "ft.txt");
}

TEST(OptionsTest, RejectsWhatItCannotUse) {
    // Each entry is one command line that must fail. 319x800 and 800x319 test the lower bound on
    // either side, while 800x600x2 and 1.5x start with a usable number and must fail on what
    // follows it. A lone --script or --density lacks its value.
    for (auto args : std::vector<std::vector<const char*>>{{"--seed", "x12"},
                                                           {"--frames", "-3"},
                                                           {"--script"},
                                                           {"--bogus"},
                                                           {"--scene", "Other"},
                                                           {"--window", "0x720"},
                                                           {"--window", "-640x480"},
                                                           {"--window", "640"},
                                                           {"--window", "640x"},
                                                           {"--window", "axb"},
                                                           {"--window", "319x800"},
                                                           {"--window", "800x319"},
                                                           {"--window", "800x600x2"},
                                                           {"--density", "0"},
                                                           {"--density", "-1"},
                                                           {"--density", "two"},
                                                           {"--density", "nan"},
                                                           {"--density", "1.5x"},
                                                           {"--density"}}) {
        auto r = parse(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty()) << args[0];
        // The message has to stay on one line.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
    EXPECT_TRUE(parse({"--help"}).help);
}

}  // namespace

TEST(FrameTimesTest, ReadsPositiveSecondsAndNamesTheFirstBadLine) {
    std::string error;
    // The comment line, the blank line, and the spaces and carriage return around 0.1 are skipped,
    // which leaves two values.
    auto ft = app::parse_frame_times("# 144 Hz with a hitch\n0.00694\n\n 0.1 \r\n", &error);
    ASSERT_TRUE(ft) << error;
    EXPECT_EQ(ft->dts, (std::vector<float>{0.00694f, 0.1f}));
    EXPECT_FLOAT_EQ(ft->take(), 0.00694f);
    EXPECT_FLOAT_EQ(ft->take(), 0.1f);
    EXPECT_FLOAT_EQ(ft->take(), 0.00694f);  // the sequence repeats

    const std::pair<const char*, const char*> bad[] = {
        {"0.016\n0\n", "line 2"}, {"0.016\n-0.01\n", "line 2"}, {"\n0.016x\n", "line 2"},
        {"fast\n", "line 1"},     {"0.016\nnan\n", "line 2"},   {"# nothing\n", "no frame times"}};
    for (auto [text, says] : bad) {
        EXPECT_FALSE(app::parse_frame_times(text, &error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << text << " gave: " << error;
    }
}
