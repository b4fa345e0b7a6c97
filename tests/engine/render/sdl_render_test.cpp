#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/render/components.h"
#include "engine/render/sdl/sdl_platform.h"
#include "engine/scene.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A 320 x 180 window on SDL's dummy video driver with the software renderer: 18 pixels per world unit, and a
// quarter of a pixel per screen unit, so screen objects look as on a 1280 x 720 window shrunk four times.
// The driver is forced so the run does not depend on a display (and loads no GL stack).
class SdlRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        try {
            platform = std::make_unique<eng::SdlPlatform>("Fogbound test", 320, 180, false);
            platform->renderer().set_density(0.25f);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no SDL window on the dummy video driver: " << e.what();
        }
        auto& cam_obj = scene.create("Main Camera");
        cam_obj.transform().set_local_position({0, 0, -50});
        auto& cam = cam_obj.add<eng::Camera>();
        cam.ortho_size = 5;
        cam.background = {0, 0, 0, 1};
        scene.set_main_camera(&cam);
    }
    // The density is the process's: leave the next test the desktop's.
    void TearDown() override { eng::set_screen_density(1); }

    eng::SpriteRenderer& sprite(const std::string& picture, eng::Vec3 pos, eng::Vec2 size, eng::Color c,
                                eng::Transform* parent = nullptr) {
        auto& obj = scene.create(picture, parent);
        obj.transform().set_local_position(pos);
        auto& s = obj.add<eng::SpriteRenderer>();
        s.picture = picture;
        s.size = size;
        s.color = c;
        return s;
    }

    void draw() {
        platform->renderer().render(scene);
        ASSERT_TRUE(platform->renderer().read_pixels(pixels, w, h));
    }
    Rgb at(int x, int y) const {
        const auto* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<eng::SdlPlatform> platform;
    eng::Scene scene{"Test", eng::Services{}, 1};
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
};

::testing::AssertionResult looks(Rgb c, Rgb want) {
    if (std::abs(c.r - want.r) <= 3 && std::abs(c.g - want.g) <= 3 && std::abs(c.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << c.r << ", " << c.g << ", " << c.b << "), wanted ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(SdlRenderTest, WorldByDepthScreenOnTopAndInheritedScale) {
    // Made nearest first, so walk order alone would draw them the wrong way round.
    sprite("shape:rect", {1, 0, 0}, {2, 2}, {0, 1, 0, 1});
    sprite("shape:rect", {0, 0, 1}, {4, 4}, {1, 0, 0, 1});
    sprite("shape:rect", {1, 0, 2}, {2, 2}, {0, 0, 1, 1});
    // Scale 2 doubles the child's offset and size: centre -8 + 2 * 1 = -6, width 2, so x from -7 to -5.
    auto& parent = scene.create("parent");
    parent.transform().set_local_position({-8, 0, 0});
    parent.transform().set_local_scale({2, 2, 1});
    sprite("shape:rect", {1, 0, 0}, {1, 1}, {1, 1, 1, 0.5f}, &parent.transform());
    // A world sprite nearer than everything, under a screen control in the top right corner.
    sprite("shape:rect", {8, 4, -10}, {2, 2}, {1, 1, 0, 1});
    auto& control = scene.create("control");
    auto& rect = control.add<eng::ScreenRect>();
    rect.anchor = {1, 1};
    control.transform().set_local_position({-20, -20, 0});
    auto& cs = control.add<eng::SpriteRenderer>();
    cs.picture = "shape:rect";
    cs.size = {40, 40};
    cs.color = {1, 1, 1, 1};
    auto& hidden = scene.create("hidden");
    hidden.set_active(false);
    sprite("shape:rect", {0, 0, -20}, {10, 10}, {1, 0, 1, 1}, &hidden.transform());

    draw();
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 180);
    EXPECT_TRUE(looks(at(178, 90), {0, 255, 0}));     // nearest wins over the red and the blue
    EXPECT_TRUE(looks(at(145, 90), {255, 0, 0}));     // only the red covers this
    EXPECT_TRUE(looks(at(5, 5), {0, 0, 0}));          // background
    EXPECT_TRUE(looks(at(52, 90), {128, 128, 128}));  // half-transparent white at pixels 34 to 70
    EXPECT_TRUE(looks(at(30, 90), {0, 0, 0}));
    EXPECT_TRUE(looks(at(315, 5), {255, 255, 255}));  // the screen control over the yellow world sprite
    EXPECT_TRUE(looks(at(300, 20), {255, 255, 0}));   // the yellow outside the control
}

TEST_F(SdlRenderTest, OffsetPicturesMoveAndSortWithTheirObjectsScale) {
    // One object at x -4 scaled 2 carries two pictures: its own in place, and one offset (2, 1) units, so
    // drawn at (0, 2) with twice its size, and 2 units nearer, so over the yellow one in between.
    auto& card = scene.create("card");
    card.transform().set_local_position({-4, 0, 0});
    card.transform().set_local_scale({2, 2, 1});
    auto picture = [&](eng::Color c) -> eng::SpriteRenderer& {
        auto& s = card.add<eng::SpriteRenderer>();
        s.picture = "shape:rect";
        s.size = {1, 1};
        s.color = c;
        return s;
    };
    picture({1, 0, 0, 1});
    picture({0, 1, 0, 1}).offset = {2, 1, -2};
    sprite("shape:rect", {0, 2, -1}, {1, 1}, {1, 1, 0, 1});

    draw();
    EXPECT_TRUE(looks(at(88, 90), {255, 0, 0}));  // the object's own picture at x -4, 36 pixels wide
    EXPECT_TRUE(looks(at(120, 90), {0, 0, 0}));   // nothing between the two
    EXPECT_TRUE(
        looks(at(160, 54), {0, 255, 0}));  // the offset one at (0, 2), over the yellow nearer than the object
    EXPECT_TRUE(looks(at(176, 54), {0, 255, 0}));  // 36 pixels wide: its scale is the object's
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0}));    // and not at the object's height
}

TEST_F(SdlRenderTest, ScreenshotMatchesTheLastFrame) {
    sprite("shape:round", {0, 0, 0}, {3, 4}, {0.9f, 0.8f, 0.6f, 1});
    sprite("shape:circle", {-4, 0, 0}, {2, 2}, {0.2f, 0.4f, 1, 1});
    draw();
    const auto dir = std::filesystem::temp_directory_path() / ("fog_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "frame.png").string();
    ASSERT_TRUE(platform->renderer().screenshot(path));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str())) << img.message;
    img.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, decoded.data(), 0, nullptr)) << img.message;
    EXPECT_EQ(decoded, pixels);
    // Rounded corners: the card's corner pixel is background, its middle and edge centres are the card.
    EXPECT_TRUE(looks(at(160, 90), {230, 204, 153}));
    EXPECT_TRUE(looks(at(160 - 26, 90), {230, 204, 153}));
    EXPECT_TRUE(looks(at(160 - 27 + 1, 90 - 36 + 1), {0, 0, 0}));
    EXPECT_TRUE(looks(at(88, 90), {51, 102, 255}));
    EXPECT_TRUE(looks(at(88 - 17, 90 - 17), {0, 0, 0}));  // the circle's bounding-box corner
    std::filesystem::remove_all(dir);
}

TEST_F(SdlRenderTest, SteadyFramesRenderNoTextAndCardsShareOneTexture) {
    for (int i = 0; i < 20; ++i) {
        const float x = -7.5f + (i % 10) * 1.6f, y = i < 10 ? 2 : -2;
        sprite("shape:shadow", {x + 0.05f, y - 0.08f, 0.2f}, {1.5f, 2.0f}, {0, 0, 0, 0.4f});
        sprite("shape:round", {x, y, 0.1f}, {1.4f, 1.9f}, {0.95f, 0.9f, 0.8f, 1});
        sprite("shape:frame", {x, y, 0.05f}, {1.4f, 1.9f}, {0.3f, 0.25f, 0.2f, 1});
        sprite(i % 2 ? "emoji:1F33E" : "emoji:1F9D1-200D-1F33E", {x, y, 0}, {1, 1}, {1, 1, 1, 1});
    }
    draw();
    EXPECT_EQ(platform->renderer().texture_switches(), 1) << "every shape and picture comes from the atlas";

    auto& obj = scene.create("label");
    obj.transform().set_local_position({0, -4, -1});
    auto& label = obj.add<eng::TextLabel>();
    label.set_text("Berry bush");
    label.size = 0.6f;
    label.color = {1, 1, 1, 1};
    draw();
    const auto after_first = platform->renderer().text_renders();
    EXPECT_EQ(after_first, 1u);
    for (int i = 0; i < 5; ++i) draw();
    EXPECT_EQ(platform->renderer().text_renders(), after_first) << "a steady frame renders no text";
    label.color = {1, 0, 0, 1};  // colour is applied when drawing, not rendered in
    draw();
    EXPECT_EQ(platform->renderer().text_renders(), after_first);
    label.set_text("Rock");
    draw();
    EXPECT_EQ(platform->renderer().text_renders(), after_first + 1);
    // Some of the label's pixels are red now.
    int red = 0;
    for (int x = 120; x < 200; ++x)
        for (int y = 155; y < 175; ++y)
            if (at(x, y).r > 200 && at(x, y).g < 60) ++red;
    EXPECT_GT(red, 10);
}

// After the renderer lost its textures, the next frame draws the same from the kept atlas pixels and texts
// rendered again; running low on memory drops the rendered texts until they are drawn again.
TEST_F(SdlRenderTest, LostTexturesAreRebuiltAndLowMemoryDropsTexts) {
    sprite("shape:round", {-3, 0, 0}, {3, 3}, {0, 0.5f, 1, 1});
    auto& obj = scene.create("label");
    obj.transform().set_local_position({3, 0, 0});
    auto& label = obj.add<eng::TextLabel>();
    label.set_text("Tent");
    label.size = 1.2f;
    label.color = {1, 1, 1, 1};
    draw();
    const std::vector<std::uint8_t> before = pixels;
    const auto renders = platform->renderer().text_renders();

    platform->renderer().rebuild_textures();
    draw();
    EXPECT_EQ(pixels, before);
    EXPECT_EQ(platform->renderer().text_renders(), renders + 1);

    EXPECT_GT(platform->renderer().cached_texts(), 0u);
    platform->renderer().drop_text_cache();
    EXPECT_EQ(platform->renderer().cached_texts(), 0u);
    draw();
    EXPECT_EQ(pixels, before);
    EXPECT_EQ(platform->renderer().cached_texts(), 1u);
}

TEST_F(SdlRenderTest, EmojiPicturesAreInColour) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"))
        GTEST_SKIP() << "the colour emoji font is not installed";
    sprite("emoji:1F33E", {0, 0, 0}, {4, 4}, {1, 1, 1, 1});
    draw();
    int coloured = 0;
    for (int y = 54; y < 126; ++y)
        for (int x = 124; x < 196; ++x) {
            const Rgb c = at(x, y);
            if (std::abs(c.r - c.g) > 40 || std::abs(c.g - c.b) > 40) ++coloured;
        }
    EXPECT_GT(coloured, 300) << "the sheaf should be drawn in colour";
}

TEST_F(SdlRenderTest, ShowFlagPopsInAndHidesItsSubtree) {
    auto& notice = scene.create("notice");
    notice.add<eng::ScreenRect>().size = {400, 300};
    auto& body = scene.create("body", &notice.transform());
    auto& anim = body.add<eng::Animator>();
    anim.set_bool("Show", false);
    auto& s = body.add<eng::SpriteRenderer>();
    s.picture = "shape:rect";
    s.size = {400, 300};
    s.color = {1, 1, 1, 1};
    draw();
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0})) << "a notice whose Show is clear is hidden";
    anim.set_bool("Show", true);
    for (int i = 0; i < 30; ++i) {
        scene.frame(1 / 60.0f);
        draw();
    }
    EXPECT_TRUE(looks(at(160, 90), {255, 255, 255}));
    anim.set_bool("Show", false);
    draw();
    EXPECT_TRUE(looks(at(160, 90), {255, 255, 255})) << "hiding plays out over a few frames";
    for (int i = 0; i < 30; ++i) {
        scene.frame(1 / 60.0f);
        draw();
    }
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0}));

    // Opened in the frame it first appears: it still pops in rather than appearing at once.
    auto& fresh = scene.create("fresh");
    fresh.add<eng::ScreenRect>().size = {400, 300};
    fresh.add<eng::Animator>().set_bool("Show", true);
    auto& fs = fresh.add<eng::SpriteRenderer>();
    fs.picture = "shape:rect";
    fs.size = {400, 300};
    fs.color = {1, 0, 0, 1};
    draw();
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0}));
    for (int i = 0; i < 30; ++i) {
        scene.frame(1 / 60.0f);
        draw();
    }
    EXPECT_TRUE(looks(at(160, 90), {255, 0, 0}));
}

TEST_F(SdlRenderTest, FillImageDrawsItsBackThenTheFilledPart) {
    auto& obj = scene.create("bar");
    auto& bar = obj.add<eng::FillImage>();
    bar.size = {8, 2};  // 144 x 36 pixels from x 88 to 232
    bar.color = {1, 0, 0, 1};
    bar.back = {0, 0, 1, 1};
    bar.set_fill_amount(0.25f);
    draw();
    EXPECT_TRUE(looks(at(100, 90), {255, 0, 0}));
    EXPECT_TRUE(looks(at(130, 90), {0, 0, 255}));
    EXPECT_TRUE(looks(at(225, 90), {0, 0, 255}));
    EXPECT_TRUE(looks(at(80, 90), {0, 0, 0}));
    bar.set_fill_amount(3);  // clamps to full
    draw();
    EXPECT_TRUE(looks(at(225, 90), {255, 0, 0}));
}

TEST_F(SdlRenderTest, DownFlagSlidesAPanelInFromAboveAndOut) {
    auto& panel = scene.create("describe");
    panel.add<eng::ScreenRect>().size = {400, 200};
    auto& anim = panel.add<eng::Animator>();
    anim.set_bool("Down", false);
    auto& s = panel.add<eng::SpriteRenderer>();
    s.picture = "shape:rect";
    s.size = {400, 200};  // 100 x 50 pixels around the centre
    s.color = {1, 1, 1, 1};
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            scene.frame(1 / 60.0f);
            draw();
        }
    };
    draw();
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0})) << "out of view while Down is clear";
    anim.set_bool("Down", true);
    step(6);
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0})) << "still on its way down";
    EXPECT_TRUE(looks(at(160, 40), {255, 255, 255})) << "coming from above";
    step(20);
    EXPECT_TRUE(looks(at(160, 90), {255, 255, 255}));
    EXPECT_TRUE(looks(at(160, 60), {0, 0, 0}));
    anim.set_bool("Down", false);
    step(30);
    EXPECT_TRUE(looks(at(160, 90), {0, 0, 0}));
}

TEST_F(SdlRenderTest, ScreenshotBeforeAnyFrameFails) {
    const auto path = (std::filesystem::temp_directory_path() / "fog_never.png").string();
    EXPECT_FALSE(platform->renderer().screenshot(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
