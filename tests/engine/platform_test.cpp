/*
 * Checks the seeded random generator, text lookup by name, the stored device id, the log file and
 * audio playback through a scene. The file-based tests share a fixture that builds a temporary
 * tree for each test and removes it afterwards. It creates only the content folder, so the code
 * under test has to make the data folder itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

TEST(RandomTest, IntRangeExcludesTheUpperBoundAndRealRangeStaysInside) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.int_range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);  // every value of [-2, 3) comes up
    // An empty or reversed range yields its lower bound instead of failing.
    EXPECT_EQ(r.int_range(4, 4), 4);
    EXPECT_EQ(r.int_range(5, 1), 5);
    EXPECT_EQ(r.int_range(1, 2), 1);
    for (int i = 0; i < 2000; ++i) {
        float v = r.real_range(0.5f, 1.5f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 1.5f);
    }
    EXPECT_EQ(r.real_range(2, 2), 2);
    // One value wide at the bottom of int, where computing anything below the lower bound would
    // overflow.
    EXPECT_EQ(r.int_range(std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1),
              std::numeric_limits<int>::min());
}

TEST(RandomTest, SeedsReplayTheSameDraws) {
    Random a(2024), b(2024), c(2025);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 20; ++i) {
        da.push_back(a.int_range(1, 101));
        db.push_back(b.int_range(1, 101));
        dc.push_back(c.int_range(1, 101));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    // Reseeding has to discard the state left by twenty draws, so a now matches a fresh generator.
    a.seed(7);
    Random d(7);
    EXPECT_EQ(a.real_range(0, 1), d.real_range(0, 1));
    // Pinned so that a change of generator or range mapping, which would change every seeded game, shows.
    Random pinned(1);
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(pinned.int_range(1, 101));
    EXPECT_EQ(first, (std::vector<int>{29, 63, 31, 47, 85}));
}

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("fogbound_assets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed in the name can repeat between runs, so leftovers of a run that ended before
        // TearDown are cleared first.
        fs::remove_all(root);
        fs::create_directories(root / "content");
        std::ofstream(root / "content" / "Rule.json") << R"({"a":"b"})";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(AssetsTest, TextByNameAndMissingOrUnsafeNames) {
    Assets assets((root / "content").string(), (root / "data").string());
    EXPECT_EQ(assets.text("Rule"), std::optional<std::string>(R"({"a":"b"})"));
    EXPECT_EQ(assets.text("English"), std::nullopt);
    // With .json added this path leads to the existing Rule.json, so an empty result means the
    // name was refused, not that the file was absent.
    EXPECT_EQ(assets.text("../content/Rule"), std::nullopt);
    EXPECT_EQ(assets.text(""), std::nullopt);
    EXPECT_FALSE(assets.version_text().empty());
}

TEST_F(AssetsTest, DeviceIdIsMadeOnceAndKeptInTheDataFolder) {
    std::string first = Assets((root / "content").string(), (root / "data").string()).device_id();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_TRUE(fs::exists(root / "data" / "device_id"));
    EXPECT_EQ(Assets((root / "content").string(), (root / "data").string()).device_id(), first);
    // The temporary stream closes at the end of the statement, so the bad id is on disk before the
    // next Assets is built.
    std::ofstream(root / "data" / "device_id") << "garbage";
    std::string remade = Assets((root / "content").string(), (root / "data").string()).device_id();
    EXPECT_EQ(remade.size(), 32u);
    EXPECT_NE(remade, first);
}

TEST_F(AssetsTest, LogWritesItsFileInTheDataFolder) {
    // The default logger is shared by the whole process, so it is kept here and put back before
    // the folder is deleted.
    auto previous = spdlog::default_logger();
    log::init((root / "data").string(), true);
    log::debug("debug line {}", 1);
    log::warn("warn line {}", 2);
    // Flushing comes before the swap: afterwards default_logger() is the old logger, and buffered
    // lines could be missing from the file read below.
    spdlog::default_logger()->flush();
    spdlog::set_default_logger(previous);
    std::ifstream in(root / "data" / "fogbound.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("debug line 1"), std::string::npos);
    EXPECT_NE(text.find("warn line 2"), std::string::npos);
}

TEST(AudioTest, SourcePlaysThroughTheScenesAudioService) {
    SilentAudio audio;
    Services services;
    services.audio = &audio;
    Scene scene("Test", services, 1);
    AudioSource& src = scene.create("speaker").add<AudioSource>();
    src.play("pick");
    EXPECT_EQ(audio.plays, 1);
    EXPECT_EQ(audio.last, "pick");
    Scene bare("Bare", Services{}, 1);
    bare.create("speaker").add<AudioSource>().play("drop");  // no audio service: nothing happens
}

}  // namespace
}  // namespace eng::test
