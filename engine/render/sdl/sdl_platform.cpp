/*
 * Brings up SDL, the window, the SDL renderer, the scene renderer and the sound in that order, and
 * takes them down in reverse. Each pump() measures the window against the renderer's output, runs
 * the waiting SDL events through the input translator, reacts to lost textures and low memory, and
 * only then hands the batch to the game's Input. A quit event is remembered in quit_, so later
 * pumps keep returning false.
 */
#include "engine/render/sdl/sdl_platform.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/render/sdl/font_lookup.h"

namespace eng {

SdlPlatform::SdlPlatform(const std::string& title, int width, int height, bool vsync,
                         std::optional<SdlRendererFonts> fonts) {
    if (!fonts) {
        FoundFonts found = find_fonts();
        for (const auto& problem : found.problems) log::error("{}", problem);
        fonts = std::move(found.fonts);
    }
    // Touch screens report fingers; the mouse copies SDL would make of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Without capture, dragging out of the window reports a leave, which cancels the drag.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // SDL reads this hint when a texture is created, so it is set before the scene renderer makes
    // its own.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A phone's Back key comes to the game (it closes the top panel or pauses) instead of ending the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) {
        // Copied before the cleanup calls, which may change SDL's error text. A constructor that
        // throws gets no destructor call, so what was made so far is released here by hand.
        const std::string err = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("SDL window: " + err);
    }
    const Uint32 vsync_flag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync_flag);
    if (!sdl_renderer_) {
        log::info("no accelerated renderer ({}); drawing in software", SDL_GetError());
        sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl_renderer_) {
        const std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("SDL renderer: " + err);
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl_renderer_, &info) == 0) {
        // The flags tell what the driver granted, not what was asked for.
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        log::info("renderer: {}{}", info.name, vsync_ ? " with vsync" : ", frames paced by the clock");
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_renderer_, std::move(*fonts));
    audio_ = std::make_unique<SdlAudio>();
}

int SdlPlatform::refresh_rate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL reports a rate of 0 when it is unknown, hence the test above zero.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void SdlPlatform::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warn("cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
}

SdlPlatform::~SdlPlatform() {
    // The scene renderer holds textures of sdl_renderer_, so it goes before the SDL renderer does.
    audio_.reset();
    renderer_.reset();
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

float SdlPlatform::display_density() const {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    // For example, 480 dots per inch give a density of 3.
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        return ddpi / 160;
#endif
    // Desktop monitors report a dots-per-inch that says little about viewing distance: one pixel per unit.
    return 1;
}

bool SdlPlatform::pump(Input& input) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 window_size{static_cast<float>(ww), static_cast<float>(wh)};
    const Vec2 pixels = renderer_->viewport();
    // A window 1280 units wide with 2560 pixels of output gives 2. A window of zero size falls
    // back to 1 rather than dividing by zero.
    const Vec2 scale{ww > 0 ? pixels.x / ww : 1.0f, wh > 0 ? pixels.y / wh : 1.0f};

    input_.begin();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_.handle(e, window_size, scale);
    input_.end();
    for (AppEvent a : input_.batch().app) {
        if (a == AppEvent::TexturesLost) renderer_->rebuild_textures();
        if (a == AppEvent::LowMemory) renderer_->drop_text_cache();
    }
    input_.apply(input);
    if (input_.batch().quit) quit_ = true;
    return !quit_;
}

}  // namespace eng
