#pragma once
#include <string>

#include "engine/math.h"

namespace eng {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Scene& scene) = 0;
    virtual Vec2 viewport() const = 0;
    // Writes what the last render showed to a PNG file; false (and a log line) when it cannot.
    virtual bool screenshot(const std::string& png_path) = 0;
};

}  // namespace eng
