#pragma once
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/input.h"
#include "engine/render/sdl/sdl_audio.h"
#include "engine/render/sdl/sdl_input.h"
#include "engine/render/sdl/sdl_renderer.h"

namespace eng {

// The desktop window and what comes with it: a resizable window, an SDL renderer (the first accelerated
// one, else software; SDL_RENDER_DRIVER=software picks it under Xvfb), the scene renderer, sound and the
// event pump. Without fonts given, it looks them up itself (find_fonts). Throws std::runtime_error when no
// window or renderer can be made.
//
//   eng::SdlPlatform platform("Fogbound", 1280, 720, true);
//   engine.set_renderer(&platform.renderer());      // services.audio = &platform.audio();
//   while (platform.pump(scene.input())) engine.frame(1 / 60.f);
class SdlPlatform {
  public:
    explicit SdlPlatform(const std::string& title = "Fogbound", int width = 1280, int height = 720,
                         bool vsync = true, std::optional<SdlRendererFonts> fonts = std::nullopt);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Moves this frame's events into input; false once the window was closed.
    bool pump(Input& input);
    const InputBatch& last_input() const { return input_.batch(); }

    SdlRenderer& renderer() { return *renderer_; }
    SdlAudio& audio() { return *audio_; }
    SDL_Window* window() const { return window_; }
    Vec2 viewport() const { return renderer_->viewport(); }
    // Whether presenting waits for the display (no vsync under a software renderer or a virtual display).
    bool vsync() const { return vsync_; }
    // The refresh rate of the window's display in Hz; 60 when the display does not say.
    int refresh_rate() const;
    // Fullscreen at the desktop's resolution, or back to the window.
    void set_fullscreen(bool on);
    // Pixels per layout unit the display asks for: 1 on a desktop, the display's dots per inch over 160 on
    // a phone or tablet.
    float display_density() const;

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlAudio> audio_;
    SdlInputTranslator input_;
    bool quit_ = false;
    bool vsync_ = false;
};

}  // namespace eng
