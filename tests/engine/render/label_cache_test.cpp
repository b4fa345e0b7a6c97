/*
 * Checks when the label cache draws text anew and when it lets images go. A fake rasterizer
 * records each key it is asked for and counts the images still held, so the tests can tell a cache
 * hit from a render and spot an image that was not released. The labels live in a real scene, and
 * frames pass for the cache only through end_frame. The last test covers the rounding of text
 * sizes, which keeps zooming from rendering at every size.
 */
#include "engine/render/sdl/label_cache.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/scene.h"

namespace {

class CountingRasterizer : public eng::TextRasterizer {
  public:
    eng::TextImage rasterize(const eng::TextKey& key) override {
        keys.push_back(key);
        ++live;
        // The handle is a heap int, so each image is a real allocation that must come back through
        // release. The size is only plausible: "kept" at 16 px is 4 * 16 / 2 = 32 wide and 16
        // high.
        return {new int(0), static_cast<int>(key.text.size()) * key.px / 2, key.px};
    }
    void release(eng::TextImage& image) override {
        delete static_cast<int*>(image.handle);
        image = {};
        --live;
    }
    std::vector<eng::TextKey> keys;
    int live = 0;
};

// Each test makes its cache as a local, so the cache is destroyed before the rasterizer it refers
// to.
struct LabelCacheTest : ::testing::Test {
    eng::Scene scene{"Test", eng::Services{}, 1};
    CountingRasterizer raster;
    eng::TextLabel& label(const std::string& text) {
        auto& l = scene.create("label").add<eng::TextLabel>();
        l.set_text(text);
        return l;
    }
};

TEST_F(LabelCacheTest, RendersOncePerLookAndAgainOnlyWhenTheTextChanges) {
    eng::LabelCache cache(raster);
    auto& a = label("Berry");
    auto& b = label("Berry");
    const auto* first = cache.get(a, 20, 0);
    ASSERT_NE(first, nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(cache.get(a, 20, 0), first);
        cache.end_frame();
    }
    EXPECT_EQ(cache.get(b, 20, 0), first) << "two labels with the same look share one image";
    EXPECT_EQ(cache.renders(), 1u);

    a.set_text("Berry");  // unchanged text keeps the revision
    cache.get(a, 20, 0);
    EXPECT_EQ(cache.renders(), 1u);

    a.set_text("Berry bush");
    const auto* changed = cache.get(a, 20, 0);
    EXPECT_EQ(cache.renders(), 2u);
    EXPECT_EQ(raster.keys.back().text, "Berry bush");
    EXPECT_NE(changed, first);
    EXPECT_EQ(cache.get(b, 20, 0), first) << "the other label keeps its own text";

    // Each part of the look is part of the key.
    cache.get(a, 24, 0);
    cache.get(a, 24, 100);
    a.bold = true;
    cache.get(a, 24, 100);
    a.align = eng::TextAlign::Left;
    cache.get(a, 24, 100);
    // Two renders from before, plus one each for size 24, the third argument 100, bold and left
    // alignment.
    EXPECT_EQ(cache.renders(), 6u);
    b.align = eng::TextAlign::Right;
    cache.get(b, 20, 0);
    EXPECT_EQ(cache.renders(), 6u) << "alignment cannot change a single line";
    EXPECT_EQ(cache.get(label(""), 20, 0), nullptr);
    EXPECT_EQ(cache.renders(), 6u);
}

TEST_F(LabelCacheTest, ForgetsUnusedTextsAndDestroyedLabels) {
    eng::LabelCache cache(raster, 120);
    auto& kept = label("kept");
    auto& dropped = label("dropped");
    cache.get(kept, 16, 0);
    cache.get(dropped, 16, 0);
    ASSERT_EQ(raster.live, 2);
    // The 400 frames run well past the 120 given to the cache; only the label asked for in every
    // frame keeps its image.
    for (int frame = 0; frame < 400; ++frame) {
        cache.get(kept, 16, 0);
        cache.end_frame();
    }
    EXPECT_EQ(raster.live, 1) << "an image unused for long is released";
    EXPECT_EQ(cache.size(), 1u);
    cache.get(dropped, 16, 0);
    EXPECT_EQ(cache.renders(), 3u) << "and made again when needed";

    scene.destroy(dropped.game_object());
    scene.frame(1 / 60.0f);
    // The new label may land in the memory of the destroyed one, so the cache must render its text
    // and not return an image remembered for the old label.
    auto& newcomer = label("newcomer");
    cache.get(newcomer, 16, 0);
    EXPECT_EQ(raster.keys.back().text, "newcomer");
    cache.clear();
    EXPECT_EQ(raster.live, 0);
}

TEST(TextRasterSize, CoversTheSizeWithFewSteps) {
    std::set<int> steps;
    int last = 0;
    for (float px = 1; px < 300; px += 0.25f) {
        const int r = eng::text_raster_size(px);
        EXPECT_GE(r, px);
        // The added 1 leaves room for rounding up to whole pixels at small sizes: 1.25 px needs 2,
        // which is above 1.13 * 1.25 = 1.41 but below 2.41.
        EXPECT_LT(r, 1.13f * px + 1) << px;
        EXPECT_GE(r, last) << "sizes must not go down as text grows";
        last = r;
        steps.insert(r);
    }
    // A smooth zoom from 1 to 300 px crosses at most this many sizes, so it re-renders rarely.
    EXPECT_LT(steps.size(), 70u);
    EXPECT_EQ(eng::text_raster_size(0), 1);
    EXPECT_EQ(eng::text_raster_size(-3), 1);
}

}  // namespace
