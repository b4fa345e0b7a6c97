#pragma once
#include "engine/render/renderer.h"

namespace eng {

// The renderer of runs without a window: draws nothing, keeps the main camera at the window size it was
// given (1280 x 720 unless told) so that layouts and pointer positions convert as on such a window, and
// cannot take screenshots.
class HeadlessRenderer final : public Renderer {
  public:
    HeadlessRenderer() = default;
    HeadlessRenderer(Vec2 viewport, float density) : viewport_(viewport), density_(density) {}
    void render(Scene& scene) override;
    Vec2 viewport() const override { return viewport_; }
    float density() const override { return density_; }
    bool screenshot(const std::string& png_path) override;
    long frames() const { return frames_; }

  private:
    Vec2 viewport_{1280, 720};
    float density_ = 1;
    long frames_ = 0;
};

}  // namespace eng
