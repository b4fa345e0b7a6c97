#pragma once
#include "engine/render/renderer.h"

namespace eng {

// The renderer of runs without a window: draws nothing, keeps the main camera at the reference viewport
// so that pointer positions convert as on a 1280 x 720 window, and cannot take screenshots.
class HeadlessRenderer final : public Renderer {
  public:
    void render(Scene& scene) override;
    Vec2 viewport() const override { return {1280, 720}; }
    bool screenshot(const std::string& png_path) override;
    long frames() const { return frames_; }

  private:
    long frames_ = 0;
};

}  // namespace eng
