/*
 * Measures how long the SDL renderer takes to draw a board of card-like objects, and how long one
 * rendered frame takes to encode as PNG. Each benchmark builds a Board, which opens a
 * software-rendered window on SDL's dummy video driver, lays out a grid of cards under an
 * orthographic camera and draws one frame before timing starts. The render benchmarks differ only
 * in window size, camera ortho_size and card count, so comparing them separates pixel cost from
 * per-object cost.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "engine/camera.h"
#include "engine/render/components.h"
#include "engine/render/png_writer.h"
#include "engine/render/sdl/sdl_platform.h"
#include "engine/scene.h"

namespace {

// A card as the game builds one: shadow, body, frame, header, picture, name label and timer bar.
void make_card(eng::Scene& scene, int i, float x, float y) {
    auto& card = scene.create("card");
    // Depth steps by 0.01 per card and wraps after 50, the number of columns Board uses. A card's
    // parts span just 0.004, so the layers of neighbours in a row never interleave: card 0 spans
    // 0.003 to -0.001 and card 1 spans -0.007 to -0.011.
    card.transform().set_local_position({x, y, -0.01f * (i % 50)});
    auto part = [&](const char* picture, eng::Vec3 lp, eng::Vec2 size, eng::Color c) {
        auto& o = scene.create(picture, &card.transform());
        o.transform().set_local_position(lp);
        auto& s = o.add<eng::SpriteRenderer>();
        s.picture = picture;
        s.size = size;
        s.color = c;
    };
    static const char* pictures[] = {"emoji:1F33E", "emoji:1F9D1", "emoji:1FAB5", "emoji:1F333",
                                     "emoji:1FAA8"};
    part("shape:shadow", {0.06f, -0.1f, 0.003f}, {1.6f, 2.1f}, {0, 0, 0, 0.45f});
    part("shape:round", {0, 0, 0.002f}, {1.4f, 1.9f}, {0.92f, 0.88f, 0.78f, 1});
    part("shape:frame", {0, 0, 0.001f}, {1.4f, 1.9f}, {0.45f, 0.38f, 0.27f, 1});
    part(pictures[i % 5], {0, -0.1f, 0}, {0.9f, 0.9f}, {1, 1, 1, 1});
    auto& l = scene.create("name", &card.transform());
    l.transform().set_local_position({0, 0.65f, -0.001f});
    auto& label = l.add<eng::TextLabel>();
    // Cards 0, 3, 6 and so on get the second text, so the whole board uses two distinct label
    // strings.
    label.set_text(i % 3 ? "Berry bush" : "Villager");
    label.size = 0.26f;
    auto& b = scene.create("bar", &card.transform());
    b.transform().set_local_position({0, -1.15f, -0.001f});
    b.add<eng::FillImage>().set_fill_amount(0.5f);
}

// The scene is declared after the platform, so it is destroyed first, while the platform still
// exists.
struct Board {
    std::unique_ptr<eng::SdlPlatform> platform;
    eng::Scene scene{"Bench", eng::Services{}, 1};
    Board(int cards, int width, int height, float ortho) {
        // SDL reads these variables when it initialises, so they must be set before the platform
        // is created. With them no display or sound device is needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform = std::make_unique<eng::SdlPlatform>("bench", width, height, false);
        auto& cam_obj = scene.create("cam");
        cam_obj.transform().set_local_position({0, 0, -50});
        auto& cam = cam_obj.add<eng::Camera>();
        cam.ortho_size = ortho;
        scene.set_main_camera(&cam);
        // Rounds up so that a partly filled last row counts: 250 cards give 5 rows, 2000 give 40.
        // Full rows run from x = -42.5 to 40.8, roughly centred on the camera.
        const int cols = 50, rows = (cards + cols - 1) / cols;
        for (int i = 0; i < cards; ++i)
            make_card(scene, i, (i % cols - cols / 2) * 1.7f, (i / cols - rows / 2) * 2.3f);
        platform->renderer().render(scene);  // first frame makes the pictures and labels
    }
};

// Every card on screen in a full-size window: dominated by the software rasteriser.
void BM_RenderBoardVisible(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)), 1280, 720, 50);
    for (auto _ : state) board.platform->renderer().render(board.scene);
    state.counters["draws"] = static_cast<double>(board.platform->renderer().draw_count());
    state.counters["text_renders"] = static_cast<double>(board.platform->renderer().text_renders());
}
BENCHMARK(BM_RenderBoardVisible)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// A normal zoom: a few dozen cards on screen, the rest culled. Mostly the walk, sort and culling.
void BM_RenderBoardZoomed(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)), 1280, 720, 5);
    for (auto _ : state) board.platform->renderer().render(board.scene);
    state.counters["draws"] = static_cast<double>(board.platform->renderer().draw_count());
}
BENCHMARK(BM_RenderBoardZoomed)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The backend's own per-frame cost: every card drawn, but into a 64 x 36 window where pixels are cheap.
void BM_RenderBoardTinyWindow(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)), 64, 36, 50);
    for (auto _ : state) board.platform->renderer().render(board.scene);
    state.counters["draws"] = static_cast<double>(board.platform->renderer().draw_count());
}
BENCHMARK(BM_RenderBoardTinyWindow)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_EncodeScreenshotPng(benchmark::State& state) {
    Board board(200, 1280, 720, 20);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    // The pixels come from the frame the Board constructor drew. They are read once, outside the
    // loop, so the timing covers the encoding alone.
    board.platform->renderer().read_pixels(rgb, w, h);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = eng::encode_png(w, h, 3, rgb.data(), static_cast<size_t>(w) * 3).size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
