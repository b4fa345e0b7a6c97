/*
 * Passes the window size and safe area to the scene's main camera, if it has one, and counts the
 * frame; a screenshot request is logged and refused.
 */
#include "engine/render/headless/headless_renderer.h"

#include "engine/log.h"
#include "engine/scene.h"

namespace eng {

void HeadlessRenderer::render(Scene& scene) {
    if (Camera* cam = scene.main_camera()) {
        cam->set_viewport(viewport());
        cam->set_safe_area(safe_area());
    }
    ++frames_;
}

bool HeadlessRenderer::screenshot(const std::string& png_path) {
    log::warn("no screenshot '{}': the headless renderer draws nothing", png_path);
    return false;
}

}  // namespace eng
