/*
 * Feeds rectangles to a packer whose atlas keeps its width and grows in height up to a limit,
 * checking that placements stay inside, keep their padding and end in a refusal once nothing fits.
 */
#include "engine/render/sdl/atlas_packer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Padding widens the test, so a gap of exactly pad passes: with pad 2 and y ranges that meet, a
// rectangle ending at x = 10 clears one starting at 12 but not one at 11.
bool overlap(const eng::AtlasRect& a, const eng::AtlasRect& b, int pad) {
    return a.x < b.x + b.w + pad && b.x < a.x + a.w + pad && a.y < b.y + b.h + pad && b.y < a.y + a.h + pad;
}

TEST(AtlasPacker, MixedSizesNeverOverlapAndStayInside) {
    eng::AtlasPacker packer(512, 64, 1024, 2);
    std::mt19937 rng(3);
    std::vector<eng::AtlasRect> placed;
    int grown_at = -1;
    for (int i = 0; i < 400; ++i) {
        const int w = 8 + static_cast<int>(rng() % 120), h = 8 + static_cast<int>(rng() % 120);
        const int before = packer.generation();
        auto r = packer.insert(w, h);
        if (!r) break;
        if (packer.generation() != before && grown_at < 0) grown_at = i;
        EXPECT_EQ(r->w, w);
        EXPECT_EQ(r->h, h);
        EXPECT_GE(r->x, 0);
        EXPECT_GE(r->y, 0);
        EXPECT_LE(r->x + r->w, packer.width());
        EXPECT_LE(r->y + r->h, packer.height());
        for (const auto& p : placed) ASSERT_FALSE(overlap(*r, p, 2)) << "rect " << i;
        placed.push_back(*r);
    }
    // Strictly above 0: the first rectangle has to fit the starting height, and -1 would mean no
    // growth at all.
    EXPECT_GT(grown_at, 0) << "a 64 px high atlas must grow";
    EXPECT_EQ(packer.height(), 1024);
    EXPECT_GT(placed.size(), 30u);
}

TEST(AtlasPacker, ReportsFullAtMaximumAndRejectsMisfits) {
    eng::AtlasPacker packer(256, 128, 256, 0);
    int count = 0;
    while (packer.insert(64, 64)) ++count;
    EXPECT_EQ(count, 16);  // 4 x 4 cells fill 256 x 256 exactly
    EXPECT_FALSE(packer.insert(1, 1));
    eng::AtlasPacker small(64, 64, 64, 2);
    EXPECT_FALSE(small.insert(63, 8)) << "wider than the atlas with its padding";
    EXPECT_FALSE(small.insert(0, 8));
    EXPECT_FALSE(small.insert(8, 100)) << "taller than the largest height";
    // Refusals must leave the packer usable.
    EXPECT_TRUE(small.insert(8, 8));
}

}  // namespace
