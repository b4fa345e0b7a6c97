#pragma once
#include <string>

#include "engine/math.h"
#include "engine/render/screen.h"

namespace eng {

class Scene;

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void render(Scene& scene) = 0;
    virtual Vec2 viewport() const = 0;
    // Window pixels per density-independent unit.
    virtual float density() const { return 1; }
    // The part of the window that no notch, rounded corner or system bar covers, in window pixels.
    virtual ScreenBox safe_area() const {
        Vec2 v = viewport();
        return {0, 0, v.x, v.y};
    }
    // Writes what the last render showed to a PNG file; false (and a log line) when it cannot.
    virtual bool screenshot(const std::string& png_path) = 0;
    // The player's text size (1, 1.25, 1.5) for labels on screen objects, and whether the looks of animator
    // flags (pops, slides, bounces) are left out.
    virtual void set_text_scale(float scale) { text_scale_ = scale; }
    virtual void set_reduced_motion(bool reduced) { reduced_motion_ = reduced; }
    float text_scale() const { return text_scale_; }
    bool reduced_motion() const { return reduced_motion_; }

  protected:
    float text_scale_ = 1.0f;
    bool reduced_motion_ = false;
};

}  // namespace eng
