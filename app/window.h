#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/render/sdl/raster_shapes.h"
#include "engine/render/sdl/sdl_platform.h"

namespace app {

class Recorder;

// The desktop window: SDL platform, keys bound to screen controls, frame timing.
class Window {
  public:
    // density 0 takes the display's own (1 on a desktop).
    Window(const std::string& title, int width, int height, eng::SdlRendererFonts fonts,
           const eng::ArgbImage& icon, float density = 0);
    // Moves this frame's input into the current scene; false once the window was closed.
    bool pump(eng::Engine& engine, Recorder* recorder);
    eng::Renderer& renderer() { return platform_.renderer(); }
    eng::Audio& audio() { return platform_.audio(); }
    // Wall-clock time since the last frame, clamped so a stall never jumps the game far ahead.
    float frame_seconds();
    // Without vsync nothing holds a frame back: sleep out the rest of a display refresh, so an idle game
    // does not spin a core. With vsync presenting already waits.
    void pace();
    void set_fullscreen(bool on) { platform_.set_fullscreen(on); }

  private:
    eng::SdlPlatform platform_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace app
