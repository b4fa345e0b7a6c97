#include "app/window.h"

#include <algorithm>
#include <thread>

#include "app/recorder.h"
#include "app/script.h"
#include "app/script_targets.h"
#include "game/ui/ui.h"

namespace app {

Window::Window(const std::string& title, int width, int height, eng::SdlRendererFonts fonts,
               const eng::ArgbImage& icon, float density)
    : platform_(title, width, height, true, std::move(fonts)) {
    platform_.renderer().set_density(density > 0 ? density : platform_.display_density());
    // SDL copies the pixels, so the surface only borrows them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.px.data()), icon.w, icon.h, 32, icon.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(platform_.window(), surface);
        SDL_FreeSurface(surface);
    }
}

namespace {

// Keys stand for the controls a player could press instead, so a recorded session replays them as clicks.
const char* control_for(eng::Scene& scene, eng::Key key) {
    switch (key) {
        case eng::Key::Space:
            if (find_control(scene, "Game_Continue")) return "Game_Continue";
            if (find_control(scene, "Game_Stop")) return "Game_Stop";
            return nullptr;
        case eng::Key::Speed:
            return find_control(scene, "Game_Quick") ? "Game_Quick" : nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

bool Window::pump(eng::Engine& engine, Recorder* recorder) {
    eng::Scene* scene = engine.scene();
    if (!scene) return true;
    bool alive = platform_.pump(scene->input());
    eng::Camera* cam = scene->main_camera();
    if (cam) cam->set_viewport(platform_.viewport());
    const eng::InputBatch& batch = platform_.last_input();
    if (recorder && cam)
        for (const eng::Touch& t : batch.touches) recorder->touch(t.phase, cam->screen_to_world(t.position));
    if (recorder) {
        // The game answers these itself; a replay hands them over the same way.
        for (eng::AppEvent a : batch.app)
            if (a != eng::AppEvent::TexturesLost && a != eng::AppEvent::LowMemory)
                recorder->step("app", app_event_name(a));
        for (eng::Key k : batch.keys)
            if (k == eng::Key::Escape) recorder->step("key", "escape");
    }
    for (eng::Key k : batch.keys) {
        if (k == eng::Key::Fullscreen) {  // F11 or Alt+Enter, whatever shows
            eng::Comfort c = engine.comfort();
            c.fullscreen = !c.fullscreen;
            engine.set_comfort(c);
            continue;
        }
        if (scene->frozen()) break;  // keys stand for board controls, and the board waits for the advert
        const char* name = control_for(*scene, k);
        if (!name) continue;
        if (eng::GameObject* obj = find_control(*scene, name))
            if (auto* control = obj->get<fog::Control>(); control && control->on_click) {
                if (recorder) recorder->click(name);
                control->on_click();
            }
    }
    return alive;
}

void Window::pace() {
    if (platform_.vsync()) return;
    using namespace std::chrono;
    const auto period =
        duration_cast<steady_clock::duration>(duration<double>(1.0 / platform_.refresh_rate()));
    const auto now = steady_clock::now();
    next_ += period;
    // After a stall, start counting again from now rather than rushing frames to catch up.
    if (next_ < now - period) next_ = now;
    std::this_thread::sleep_until(next_);
}

float Window::frame_seconds() {
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.001f, 0.1f);
}

}  // namespace app
