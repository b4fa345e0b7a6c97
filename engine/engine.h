#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/comfort.h"
#include "engine/scene.h"

namespace eng {

class Renderer;

// Holds the current scene and loads scenes by name. A load asked for during a frame happens after that
// frame. Frame hooks run every frame after the scene's own loop (process-wide hosts, such as the SDK's,
// that live across scene loads).
class Engine {
  public:
    using SceneBuilder = std::function<void(Scene&)>;

    Engine(Services services, std::uint64_t seed);
    ~Engine();

    void register_scene(std::string name, SceneBuilder builder);
    void load_scene(const std::string& name);  // deferred to the end of the current frame
    // Outside a frame only; asked for during one, it waits for the frame's end like load_scene.
    void load_scene_now(const std::string& name);
    Scene* scene() const { return scene_.get(); }
    const Services& services() const { return services_; }

    void add_frame_hook(std::function<void(float)> hook);
    void set_renderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }

    // dispatcher work, the scene's frame, frame hooks, a pending scene load, then render.
    void frame(float dt);

    // Comfort settings: the program reads them from the stored settings at start; set_comfort stores a
    // change and hands it at once to the applier the program installed (sound, window, text size).
    const Comfort& comfort() const { return comfort_; }
    void set_comfort(const Comfort& c);
    void set_comfort_applier(std::function<void(const Comfort&)> applier) {
        comfort_applier_ = std::move(applier);
    }

    void quit() { quit_ = true; }
    bool quit_requested() const { return quit_; }
    void set_target_frame_rate(int fps) { target_fps_ = fps; }
    int target_frame_rate() const { return target_fps_; }
    std::uint64_t next_seed() { return seed_++; }

  private:
    Services services_;
    std::uint64_t seed_;
    std::unordered_map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pending_load_;
    std::vector<std::function<void(float)>> hooks_;
    std::vector<std::function<void(float)>> new_hooks_;  // added while hooks run; they start next frame
    Renderer* renderer_ = nullptr;
    bool quit_ = false;
    bool in_frame_ = false;
    int target_fps_ = 60;
    Comfort comfort_;
    std::function<void(const Comfort&)> comfort_applier_;
};

}  // namespace eng
