// The whole program behind main(): the game in a window, or headless for tests, scripts and balance runs.
#include "app/game_app.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "app/comfort_setup.h"
#include "app/dump.h"
#include "app/frame_times.h"
#include "app/game_setup.h"
#include "app/icon.h"
#include "app/options.h"
#include "app/platform.h"
#include "app/recorder.h"
#include "app/script.h"
#include "app/script_stream.h"
#include "app/sdk_publisher.h"
#include "app/sound_tally.h"
#include "app/window.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render/headless/headless_renderer.h"
#include "engine/render/sdl/font_lookup.h"
#include "engine/render/sdl/sdl_files.h"
#include "game/core/game_controller.h"
#include "game/core/scene_values.h"
#include "game/core/tables.h"
#include "game/scenes/game_scene.h"
#include "sdk/ads/house_ads.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "fogbound: %s\n", message.c_str());
    return code;
}

}  // namespace

int app::run_game(int argc, char** argv) {
    app::ParseResult parsed = app::parse_options(argc, argv);
    if (parsed.help) {
        std::fputs(app::usage_text(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::printf("%s\n", app::version_line().c_str());
        return 0;
    }
    if (!parsed.options) return fail(2, parsed.error + " (fogbound --help lists the options)");
    app::Options opt = *parsed.options;
    const bool windowed = !opt.headless;

    std::optional<app::Script> script;
    std::unique_ptr<app::StepStream> stream;
    if (opt.script == "-") {
        script.emplace();
        stream = std::make_unique<app::StepStream>(std::cin);
    } else if (!opt.script.empty()) {
        std::string error;
        script = app::load_script(opt.script, &error);
        if (!script) return fail(2, error);
    }

    // Every asset is read through SDL, as a phone reads the files packed inside the app.
    eng::set_file_reader(eng::sdl_read_file);

    // Standard output may carry dumps for a driving program: what is said before the log starts goes to
    // standard error too.
    spdlog::set_default_logger(spdlog::stderr_color_mt("fogbound-start"));
    std::optional<app::FrameTimes> frame_times;
    if (!opt.frame_times.empty()) {
        std::string error;
        frame_times = app::load_frame_times(opt.frame_times, &error);
        if (!frame_times) return fail(2, error);
    }

    std::unique_ptr<app::Platform> platform;
    try {
        platform = app::make_platform(opt);
    } catch (const std::exception& e) {
        return fail(1, e.what());
    }
    eng::log::init(platform->data_dir, opt.verbose);
    eng::log::info("content: {}", platform->content_dir);

    fog::SceneValues values;
    const std::optional<fog::ContentTables> content = app::load_checked_content(*platform->assets, values);
    if (!content) return fail(1, "the content in " + platform->content_dir + " is broken");

    std::unique_ptr<app::Window> window;
    if (windowed) {
        // Fonts only matter where something is drawn; without the text face nothing could be read.
        eng::FoundFonts fonts = eng::find_fonts();
        for (const auto& problem : fonts.problems) std::fprintf(stderr, "fogbound: %s\n", problem.c_str());
        if (!fonts.has_text) return 1;
        eng::log::info("fonts: text {}, bold {}, emoji {}", fonts.fonts.regular, fonts.fonts.bold,
                       fonts.fonts.emoji);
        try {
            window = std::make_unique<app::Window>(
                "Fogbound", opt.window_width, opt.window_height, std::move(fonts.fonts),
                app::draw_icon(64, app::icon_colours(values)), opt.density);
        } catch (const std::exception& e) {
            return fail(1, e.what());
        }
    }
    eng::HeadlessRenderer headless_renderer(
        {static_cast<float>(opt.window_width), static_cast<float>(opt.window_height)},
        opt.density > 0 ? opt.density : 1);
    eng::SilentAudio silent_audio;

    app::SoundTally sound_tally(window ? window->audio() : static_cast<eng::Audio&>(silent_audio));
    app::SoundTally::current = &sound_tally;
    eng::Services services = app::platform_services(*platform, sound_tally);

    std::uint64_t seed =
        opt.seed ? *opt.seed
                 : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // Before the engine, so it outlives every scene.
    app::SdkPublisher publisher(platform->settings.sdk_config_text);
    eng::Engine engine(services, seed);
    engine.set_renderer(window ? &window->renderer() : static_cast<eng::Renderer*>(&headless_renderer));

    // Publisher services: the game-server client and the SDK host, both on the engine's frame clock.
    app::start_publisher_services(engine, *platform, seed);

    // Comfort settings apply at once, now and whenever the settings screen changes them.
    std::function<void(bool)> fullscreen;
    if (window) fullscreen = [&window](bool on) { window->set_fullscreen(on); };
    app::setup_comfort(engine, platform->prefs.get(), *services.audio, fullscreen);

    fog::SceneOptions scene_options;
    scene_options.dev_tools = opt.dev_tools;
    scene_options.publisher = &publisher;
    scene_options.content = &*content;
    fog::register_scenes(engine, values, scene_options);
    engine.load_scene_now(opt.scene);

    double elapsed = 0;  // frame time played so far
    std::optional<app::ScriptRunner> runner;
    if (script) {
        app::ScriptHooks hooks;
        hooks.dump = [&engine](const std::string& path) {
            if (path != "-") return app::write_dump(engine, path);
            // One line a dump on standard output: what a program driving the game through --script - reads.
            std::cout << app::make_dump(engine).dump() << std::endl;
            return static_cast<bool>(std::cout);
        };
        hooks.state = [&engine] { return app::make_dump(engine); };
        hooks.screenshot = [&engine](const std::string& path) {
            return engine.renderer() && engine.renderer()->screenshot(path);
        };
        hooks.advert = [](bool rewarded) {
            return ZindoNameSpace::HouseAds::instance().finish_current(rewarded);
        };
        hooks.elapsed = [&elapsed] { return elapsed; };
        runner.emplace(std::move(*script), std::move(hooks));
        if (stream) runner->set_source([&stream](bool block) { return stream->next(block); }, !windowed);
    }
    std::unique_ptr<app::Recorder> recorder;
    if (!opt.record.empty()) recorder = std::make_unique<app::Recorder>(opt.record);

    int exit_code = 0;
    int frame = 0;
    auto next_frame = std::chrono::steady_clock::now();
    while (!engine.quit_requested()) {
        if (window && !window->pump(engine, recorder.get())) break;
        if (runner && !runner->before_frame(engine)) {
            if (!runner->error().empty())
                exit_code = fail(runner->expectation_failed() ? 3 : 2, runner->error());
            if (!runner->error().empty() || !window || !opt.screenshot.empty()) break;
            runner.reset();
        }
        float dt = kFixedFrame;
        if (frame_times)
            dt = frame_times->take();
        else if (window)
            dt = window->frame_seconds();
        engine.frame(dt);
        elapsed += dt;
        if (recorder) recorder->end_frame();
        ++frame;

        if (!opt.screenshot.empty() && frame >= (opt.frames > 0 ? opt.frames : 1) && !runner) break;
        if (!window && !runner && !script && opt.frames >= 0 && frame >= opt.frames) break;
        if (!window && !runner && opt.script.empty() && opt.frames < 0 && opt.screenshot.empty()) {
            // A headless run without a script or a frame count has nothing to do but play a minute.
            if (frame >= 3600) break;
        }
        // A run with recorded frame times plays them as fast as it can; a window otherwise keeps to its
        // display.
        if (window && !frame_times) window->pace();
        if (opt.realtime && !window) {
            next_frame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next_frame);
        }
    }

    if (!opt.screenshot.empty() && exit_code == 0) {
        if (!engine.renderer() || !engine.renderer()->screenshot(opt.screenshot))
            exit_code = fail(1, "cannot write the screenshot " + opt.screenshot);
    }
    if (!opt.dump.empty() && !app::write_dump(engine, opt.dump))
        exit_code = fail(1, "cannot write " + opt.dump);
    if (recorder) recorder->finish();

    // Reports still on their way get a moment to land; quitting never waits longer than a second.
    app::stop_publisher_services(*platform, std::chrono::seconds(1));
    return exit_code;
}
