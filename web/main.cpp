// fogbound in a web page: the same game, engine and SDK as the desktop program, started by the page
// once its data has loaded and the data folder is back from IndexedDB (web/page/fogbound.js). The
// browser owns the loop, so each frame is one call from emscripten_set_main_loop.
#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/game_setup.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/platform.h"
#include "app/script_targets.h"
#include "app/sdk_publisher.h"
#include "app/window.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render/headless/headless_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sdl/font_lookup.h"
#include "engine/render/sdl/sdl_files.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/core/tables.h"
#include "game/flow/export_scene_info.h"
#include "game/scenes/game_scene.h"
#include "web/storage_sync.h"

namespace {

// Where the page puts things: the packed content and settings, and the IndexedDB-backed data folder.
constexpr const char* kContentDir = "/content";
constexpr const char* kSettingsFile = "/settings/web.json";
constexpr const char* kDataDir = "/data";

void show_error(const std::string& message) {
    std::fprintf(stderr, "fogbound: %s\n", message.c_str());
    EM_ASM({ Module.fogboundFatal(UTF8ToString($0)); }, message.c_str());
}

// Everything one run of the game owns, in the order the desktop program builds it.
class WebGame {
  public:
    bool start(bool persistent);
    void frame();
    std::string dump() { return app::make_dump(*engine_).dump(); }
    eng::Engine* engine() { return engine_.get(); }
    eng::Vec2 viewport() const { return window_->renderer().viewport(); }
    web::StorageSync* storage() { return storage_.get(); }

  private:
    std::unique_ptr<app::Platform> platform_;
    std::unique_ptr<app::Window> window_;
    std::unique_ptr<app::SdkPublisher> publisher_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<web::StorageSync> storage_;
    eng::Services services_;
    fog::SceneValues values_;
    std::optional<fog::ContentTables> content_;
    bool ended_ = false;
    bool first_frame_done_ = false;
};

bool WebGame::start(bool persistent) {
    app::Options opt;
    opt.data_dir = kDataDir;
    opt.content_dir = kContentDir;
    opt.settings = kSettingsFile;
    // The packed settings file is the page's own copy; only this program reads it.
    ::chmod(kSettingsFile, 0600);
    // Assets are read through SDL, as on desktop and phones.
    eng::set_file_reader(eng::sdl_read_file);
    try {
        platform_ = app::make_platform(opt);
    } catch (const std::exception& e) {
        show_error(e.what());
        return false;
    }
    eng::log::init(platform_->data_dir, false);
    std::string problem;
    content_ = app::load_checked_content(*platform_->assets, values_, &problem);
    if (!content_) {
        show_error("the packed content is broken: " + problem);
        return false;
    }
    eng::FoundFonts fonts = eng::find_fonts();
    if (!fonts.has_text) {
        show_error(fonts.problems.empty() ? std::string("no text font") : fonts.problems.front());
        return false;
    }
    try {
        // The window has the device's pixels (follow_page_size), so the interface is sized by their density.
        window_ = std::make_unique<app::Window>(
            "Fogbound", 1280, 720, std::move(fonts.fonts), app::draw_icon(64, app::icon_colours(values_)),
            static_cast<float>(std::max(1.0, emscripten_get_device_pixel_ratio())));
    } catch (const std::exception& e) {
        show_error(e.what());
        return false;
    }
    // Write-backs wait for the save worker, so they never copy a temporary file it is about to rename.
    web::StorageSync::Saves saves;
    saves.writing = [] {
        fog::ExportSceneInfoToXML* writer = fog::ExportSceneInfoToXML::instance;
        return writer && writer->saving();
    };
    saves.wait = [] {
        if (fog::ExportSceneInfoToXML* writer = fog::ExportSceneInfoToXML::instance) writer->Wait_Saves();
    };
    storage_ = std::make_unique<web::StorageSync>(kDataDir, persistent, std::move(saves));

    services_ = app::platform_services(*platform_, window_->audio());
    // "?seed=N" in the page's address plays a given game, as --seed does on desktop.
    const double asked = EM_ASM_DOUBLE({ return Module.fogboundSeed(); });
    const auto seed =
        asked >= 0 ? static_cast<std::uint64_t>(asked)
                   : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // Before the engine, so it outlives every scene.
    publisher_ = std::make_unique<app::SdkPublisher>(platform_->settings.sdk_config_text);
    engine_ = std::make_unique<eng::Engine>(services_, seed);
    engine_->set_renderer(&window_->renderer());

    app::start_publisher_services(*engine_, *platform_, seed);
    fog::SceneOptions scene_options;
    scene_options.publisher = publisher_.get();
    scene_options.content = &*content_;
    fog::register_scenes(*engine_, values_, scene_options);
    engine_->load_scene_now("Main");
    return true;
}

// The page's visible size in CSS pixels, which follows rotation, the browser's bars and a resized
// desktop window. The window gets the device's pixels, so a phone draws sharp; the game lays its screen
// out in proportion to the window and SDL maps pointer positions to window pixels, so nothing else
// changes. SDL itself sizes the window to CSS pixels on every resize event, so this runs each frame.
void follow_page_size() {
    const int width = EM_ASM_INT({ return Module.fogboundWantedSize()[0]; });
    const int height = EM_ASM_INT({ return Module.fogboundWantedSize()[1]; });
    SDL_Window* window = SDL_GL_GetCurrentWindow();  // the renderer's context belongs to the only window
    if (!window || width <= 0 || height <= 0) return;
    constexpr double kMaxSide = 4096;  // a backing store larger than this costs more than it shows
    double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    ratio = std::min({ratio, kMaxSide / width, kMaxSide / height});
    const int w = static_cast<int>(std::lround(width * ratio));
    const int h = static_cast<int>(std::lround(height * ratio));
    int now_w = 0, now_h = 0;
    SDL_GetWindowSize(window, &now_w, &now_h);
    if (now_w != w || now_h != h) SDL_SetWindowSize(window, w, h);
}

void WebGame::frame() {
    if (ended_) return;
    follow_page_size();
    if (engine_->quit_requested() || !window_->pump(*engine_, nullptr)) ended_ = true;
    if (ended_) {
        // A page cannot close itself; the game's last state goes back to storage and the loop stops.
        storage_->flush();
        emscripten_cancel_main_loop();
        EM_ASM({ Module.fogboundEnded(); });
        return;
    }
    engine_->frame(window_->frame_seconds());
    storage_->after_frame();
    if (!first_frame_done_) {
        first_frame_done_ = true;
        EM_ASM({ Module.fogboundFirstFrame(); });
    }
}

WebGame* g_game = nullptr;

}  // namespace

extern "C" {

// The state as --dump writes it, for the page's test hook; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* fogbound_dump_json() {
    static std::string text;
    text = g_game ? g_game->dump() : std::string("null");
    return text.c_str();
}

// Where things are on screen, in the window's pixels, for the page's test hooks: [x, y] or null.
EMSCRIPTEN_KEEPALIVE const char* fogbound_control_position(const char* name) {
    static std::string text;
    text = "null";
    eng::Scene* scene = g_game ? g_game->engine()->scene() : nullptr;
    if (eng::GameObject* obj = scene ? app::find_control(*scene, name) : nullptr) {
        eng::Vec2 p = eng::screen_position(*obj, g_game->viewport());
        text = nlohmann::json::array({p.x, p.y}).dump();
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* fogbound_world_to_screen(float x, float y, float z) {
    static std::string text;
    text = "null";
    eng::Scene* scene = g_game ? g_game->engine()->scene() : nullptr;
    if (eng::Camera* cam = scene ? scene->main_camera() : nullptr) {
        eng::Vec2 p = cam->world_to_screen({x, y, z});
        text = nlohmann::json::array({p.x, p.y}).dump();
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* fogbound_first_pack() {
    static std::string text;
    text = "null";
    eng::Scene* scene = g_game ? g_game->engine()->scene() : nullptr;
    if (auto at = scene ? app::first_pack_position(*scene) : std::nullopt)
        text = nlohmann::json::array({at->x, at->y, at->z}).dump();
    return text.c_str();
}

// The idle frame of the benchmark on desktop (bench_board_scale's BM_IdleGameFrame), in the page: n wood
// cards on a grid in the running game, then `frames` frames timed one by one; the median in ms. With
// `headless` the frames draw nothing, as in the desktop benchmark; otherwise they draw with WebGL. For
// measuring only: the cards stay in the game, which then saves them.
EMSCRIPTEN_KEEPALIVE double fogbound_bench_idle_frame(int n, int frames, int headless) {
    eng::Engine* engine = g_game ? g_game->engine() : nullptr;
    auto* gc = fog::GameController::instance;
    if (!engine || !gc || n < 0 || frames <= 0) return -1;
    for (int i = 0; i < n; ++i)
        app::spawn_card("71010000000001",
                        {static_cast<float>(i % 64) * 1.5f - 48, static_cast<float>(i / 64) * 1.8f - 60, 0});
    gc->min_x = gc->min_y = -300;
    gc->max_x = gc->max_y = 300;
    eng::HeadlessRenderer none;
    eng::Renderer* drawing = engine->renderer();
    if (headless) engine->set_renderer(&none);
    constexpr float kFrame = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) engine->frame(kFrame);  // arrivals finish
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const double t0 = emscripten_get_now();
        engine->frame(kFrame);
        ms.push_back(emscripten_get_now() - t0);
    }
    engine->set_renderer(drawing);
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

// The page calls this when it goes to the background.
EMSCRIPTEN_KEEPALIVE void fogbound_flush_storage() {
    if (g_game && g_game->storage()) g_game->storage()->flush();
}

// The page's write-back ended (ok 0: it failed).
EMSCRIPTEN_KEEPALIVE void fogbound_storage_synced(int ok) {
    if (g_game && g_game->storage()) g_game->storage()->finished(ok != 0);
}

// Write-backs that waited for a save to be written, for the browser test.
EMSCRIPTEN_KEEPALIVE int fogbound_storage_waits() {
    return g_game && g_game->storage() ? g_game->storage()->waits() : -1;
}

// A save handed to the save worker now, as the game scene's save routine does every 3 s while a day runs;
// the browser test saves many times in a row with it. False outside the game scene.
EMSCRIPTEN_KEEPALIVE int fogbound_save_now() {
    fog::ExportSceneInfoToXML* writer = fog::ExportSceneInfoToXML::instance;
    if (!writer) return 0;
    writer->Save_Later();
    return 1;
}

}  // extern "C"

int main() {
    const bool persistent = EM_ASM_INT({ return Module.fogboundStoragePersistent() ? 1 : 0; }) != 0;
    g_game = new WebGame();
    if (!g_game->start(persistent)) return 1;
    emscripten_set_main_loop([] { g_game->frame(); }, 0, 1);
    return 0;
}
