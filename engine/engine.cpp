#include "engine/engine.h"

#include <stdexcept>

#include "engine/camera.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/renderer.h"

namespace eng {

Engine::Engine(Services services, std::uint64_t seed) : services_(services), seed_(seed) {
    services_.engine = this;
}

Engine::~Engine() {
    scene_.reset();
}

void Engine::register_scene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

void Engine::load_scene(const std::string& name) {
    if (!builders_.count(name)) throw std::invalid_argument("unknown scene '" + name + "'");
    pending_load_ = name;
}

void Engine::load_scene_now(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) throw std::invalid_argument("unknown scene '" + name + "'");
    if (in_frame_) {
        // Freeing the scene under its own frame would pull the objects out from under the caller.
        pending_load_ = name;
        return;
    }
    pending_load_.reset();
    // The old scene goes first: both scenes' singletons must never be alive at once.
    scene_.reset();
    scene_ = std::make_unique<Scene>(name, services_, next_seed());
    log::info("scene '{}' loaded", name);
    it->second(*scene_);
}

void Engine::set_comfort(const Comfort& c) {
    comfort_ = c;
    if (services_.prefs) store_comfort(*services_.prefs, c);
    if (comfort_applier_) comfort_applier_(c);
}

void Engine::add_frame_hook(std::function<void(float)> hook) {
    // Appending to hooks_ while one runs could move the running hook out from under itself.
    (in_frame_ ? new_hooks_ : hooks_).push_back(std::move(hook));
}

void Engine::frame(float dt) {
    in_frame_ = true;
    if (services_.dispatcher) services_.dispatcher->run_pending();
    if (scene_) {
        if (renderer_) {
            set_screen_density(renderer_->density());
            if (Camera* cam = scene_->main_camera()) {
                cam->set_viewport(renderer_->viewport());
                cam->set_safe_area(renderer_->safe_area());
            }
        }
        scene_->frame(dt);
    }
    for (auto& hook : hooks_) hook(dt);
    in_frame_ = false;
    if (!new_hooks_.empty()) {
        for (auto& h : new_hooks_) hooks_.push_back(std::move(h));
        new_hooks_.clear();
    }
    if (pending_load_) load_scene_now(*pending_load_);
    if (renderer_ && scene_) renderer_->render(*scene_);
}

}  // namespace eng
