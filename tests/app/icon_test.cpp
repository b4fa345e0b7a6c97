#include "app/icon.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t opaque(const fog::SceneValues::Rgb& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b);
}

// The stack reads from the back card's strip to the front card's face, at the smallest theme size too.
TEST(IconTest, ShowsTheStackInTheGivenColoursOnATransparentGround) {
    const std::array<fog::SceneValues::Rgb, 3> cards{{{64, 44, 86}, {94, 98, 126}, {240, 200, 96}}};
    for (int size : {16, 48, 256}) {
        const auto icon = app::draw_icon(size, cards);
        ASSERT_EQ(icon.w, size);
        ASSERT_EQ(icon.px.size(), static_cast<std::size_t>(size) * size);
        EXPECT_EQ(icon.at(0, 0) >> 24, 0u) << size;
        EXPECT_EQ(icon.at(size - 1, 0) >> 24, 0u) << size;
        EXPECT_EQ(icon.at(size / 2 + size / 16, size * 2 / 3), opaque(cards[2]))
            << size << ": the front card";
        // The middle card's edge, left of the front card (a pixel or less wide at 16 px).
        if (size >= 48) {
            EXPECT_EQ(icon.at(size * 285 / 1000, size / 2), opaque(cards[1])) << size << ": the middle card";
        }
        const std::uint32_t back_strip = icon.at(size / 2 - size / 16, size * 7 / 100);
        EXPECT_EQ(back_strip >> 24, 0xFFu) << size;
        EXPECT_NE(back_strip, opaque(cards[0])) << size << ": the title strip is a shade darker";
    }
}

}  // namespace
