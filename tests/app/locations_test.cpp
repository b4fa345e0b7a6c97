#include "app/locations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A fake install (root/games beside root/share/games/fogbound) and a fake build tree with its sources.
class LocationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps suites of other build folders, run at the same time, out of this one.
        root = fs::temp_directory_path() /
               ("fogbound-locations-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "games");
        fs::create_directories(root / "build/app");
        fs::create_directories(root / "src/content");
        layout = {root / "games", "../share/games/fogbound", root / "build/app", root / "src"};
    }
    void TearDown() override { fs::remove_all(root); }
    void install_content() { fs::create_directories(root / "share/games/fogbound/content"); }

    fs::path root;
    app::ShareLayout layout;
};

TEST_F(LocationsTest, InstalledProgramFindsItsShareFolderAndNeverTheBuildTree) {
    install_content();
    auto found = app::locate_shared(layout, "content");
    ASSERT_TRUE(found.path);
    EXPECT_EQ(*found.path, root / "share/games/fogbound/content");

    // Installed, with the content gone: the source tree is not looked at, and the message says where it
    // looked.
    fs::remove_all(root / "share");
    found = app::locate_shared(layout, "content");
    EXPECT_FALSE(found.path);
    ASSERT_EQ(found.tried.size(), 1u);
    EXPECT_EQ(found.tried_text(), (root / "share/games/fogbound/content").string());
}

TEST_F(LocationsTest, ABuildWithoutBuildPathsOnlyLooksBesideTheProgram) {
    layout.program_dir = root / "build/app";
    layout.build_program_dir.clear();
    layout.build_share_dir.clear();
    const auto found = app::locate_shared(layout, "content");
    EXPECT_FALSE(found.path);
    EXPECT_EQ(found.tried.size(), 1u);
}

TEST_F(LocationsTest, ProgramInItsBuildFolderFallsBackToTheBuildTree) {
    layout.program_dir = root / "build/app";
    auto found = app::locate_shared(layout, "content");
    ASSERT_TRUE(found.path);
    EXPECT_EQ(*found.path, root / "src/content");
    EXPECT_EQ(found.tried.size(), 2u);

    // The same folder spelt another way is still the build folder.
    layout.program_dir = root / "build/app/../app";
    EXPECT_TRUE(app::locate_shared(layout, "content").path);

    // A share folder beside the build folder wins over the build tree, as it would installed.
    fs::create_directories(root / "build/share/games/fogbound/content");
    EXPECT_EQ(*app::locate_shared(layout, "content").path, root / "build/share/games/fogbound/content");
}

TEST_F(LocationsTest, NothingAnywhereNamesEveryPlaceLookedAt) {
    layout.program_dir = root / "build/app";
    fs::remove_all(root / "src/content");
    const auto found = app::locate_shared(layout, "content");
    EXPECT_FALSE(found.path);
    EXPECT_EQ(found.tried_text(), (root / "build/share/games/fogbound/content").string() + ", " +
                                      (root / "src/content").string());
}

TEST(ProgramDirTest, IsTheFolderOfThisTestProgram) {
    const fs::path dir = app::program_dir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::exists(dir / "app_tests")) << dir;
    EXPECT_TRUE(dir.has_filename()) << "no trailing separator: " << dir;
}

}  // namespace
