/*
 * Checks how a font file is chosen from a wanted face. Most cases drive pick_font with two
 * callbacks, one giving the fontconfig answer and one saying which files exist, so they need no
 * installed fonts. A fontconfig answer counts only if its family matches and its file exists;
 * otherwise the known paths are tried in order. The last test runs the real find_fonts instead and
 * so depends on the machine.
 */
#include "engine/render/sdl/font_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

using eng::FontMatch;
using eng::FontWant;

const FontWant kWant{
    "emoji", "Noto Color Emoji", "", "fonts-noto-color-emoji", {"/known/a.ttf", "/known/b.ttf"}};

TEST(FontLookupTest, TakesFontconfigOnlyForTheFamilyAskedFor) {
    struct Case {
        const char* what;
        std::optional<FontMatch> answer;
        std::set<std::string> files;  // what exists on disk
        std::string expect;           // empty: nothing found
    };
    // In the substitute case the DejaVu file exists, yet its family is not the one wanted, so the
    // known paths are tried; a.ttf is absent there and b.ttf wins.
    const Case cases[] = {
        {"the family asked for",
         FontMatch{"Noto Color Emoji", "/fc/emoji.ttf"},
         {"/fc/emoji.ttf", "/known/a.ttf"},
         "/fc/emoji.ttf"},
        {"the family in other letter case",
         FontMatch{"noto color emoji", "/fc/emoji.ttf"},
         {"/fc/emoji.ttf"},
         "/fc/emoji.ttf"},
        {"a substitute face",
         FontMatch{"DejaVu Sans", "/fc/dejavu.ttf"},
         {"/fc/dejavu.ttf", "/known/b.ttf"},
         "/known/b.ttf"},
        {"a file that is gone",
         FontMatch{"Noto Color Emoji", "/fc/gone.ttf"},
         {"/known/a.ttf"},
         "/known/a.ttf"},
        {"no fontconfig answer", std::nullopt, {"/known/a.ttf", "/known/b.ttf"}, "/known/a.ttf"},
        {"nothing anywhere", FontMatch{"DejaVu Sans", "/fc/dejavu.ttf"}, {"/fc/dejavu.ttf"}, ""},
    };
    for (const auto& c : cases) {
        const auto pick = eng::pick_font(
            kWant, [&](const FontWant&) { return c.answer; },
            [&](const std::string& path) { return c.files.count(path) > 0; });
        EXPECT_EQ(pick.path, c.expect) << c.what;
        // A pick carries either a path or a problem: the problem must be empty exactly when a path
        // is expected.
        EXPECT_EQ(pick.problem.empty(), !c.expect.empty()) << c.what;
    }
}

TEST(FontLookupTest, NothingFoundNamesTheFaceThePlacesAndThePackage) {
    const auto pick = eng::pick_font(
        kWant, [](const FontWant&) { return std::nullopt; }, [](const std::string&) { return false; });
    EXPECT_EQ(pick.problem,
              "no emoji font: looked for \"Noto Color Emoji\" through fontconfig and at /known/a.ttf or "
              "/known/b.ttf (Debian package fonts-noto-color-emoji)");
}

// The game's Depends name these packages; on a machine set up by ./dev all three faces are there.
TEST(FontLookupTest, FindsTheThreeFacesOnThisMachine) {
    const auto found = eng::find_fonts();
    for (const auto& problem : found.problems) ADD_FAILURE() << problem;
    EXPECT_TRUE(found.has_text);
    for (const auto* path : {&found.fonts.regular, &found.fonts.bold, &found.fonts.emoji})
        EXPECT_TRUE(std::filesystem::is_regular_file(*path)) << *path;
    // One file serving as both faces would pass the existence checks above, so the two paths are
    // compared as well.
    EXPECT_NE(found.fonts.regular, found.fonts.bold);
}

}  // namespace
