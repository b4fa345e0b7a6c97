#include "app/platform.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "app/locations.h"
#include "engine/files.h"
#include "engine/render/sdl/sdl_files.h"

namespace app {

namespace {

// The platform's own folder for the app: on Linux still $XDG_DATA_HOME/fogbound or ~/.local/share/fogbound,
// so the saves of earlier versions are found.
std::string default_data_dir() {
    if (auto pref = eng::sdl_pref_path("fogbound")) return *pref;
    throw std::runtime_error(
        "no data folder: the platform gives none (neither XDG_DATA_HOME nor HOME is set); give --data-dir "
        "DIR");
}

std::string default_content_dir() {
    const Located content = locate_shared(installed_layout(), "content");
    if (!content.path) throw std::runtime_error("no content folder; tried " + content.tried_text());
    return content.path->string();
}

}  // namespace

std::unique_ptr<Platform> make_platform(const Options& options) {
    auto p = std::make_unique<Platform>();
    p->data_dir = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    p->content_dir = options.content_dir.empty() ? default_content_dir() : options.content_dir;
    std::error_code ec;
    std::filesystem::create_directories(p->data_dir, ec);
    if (ec) throw std::runtime_error("cannot create the data folder " + p->data_dir + ": " + ec.message());
    if (!std::filesystem::is_directory(p->content_dir))
        throw std::runtime_error("no content folder at " + p->content_dir);
    p->assets = std::make_unique<eng::Assets>(p->content_dir, p->data_dir);
    p->prefs = std::make_unique<eng::Prefs>(p->data_dir + "/prefs.sqlite");
    // With a data folder given, everything the game keeps lives in it: nothing is read from or written to the
    // user's own folders, which need not exist.
    std::string settings = options.settings;
    if (settings.empty())
        settings =
            options.data_dir.empty() ? fog::BuildSettings::default_path() : p->data_dir + "/settings.json";
    // A build may ship its settings beside the content; the user's file overrides them key by key.
    std::optional<nlohmann::json> defaults;
    const std::string defaults_path = p->content_dir + "/settings.default.json";
    if (auto text = eng::read_file(defaults_path)) {
        defaults = nlohmann::json::parse(*text, nullptr, false);
        if (defaults->is_discarded() || !defaults->is_object())
            throw std::runtime_error("settings: " + defaults_path + " must hold one JSON object");
    }
    try {
        p->settings = fog::BuildSettings::load_over_defaults(settings, defaults);
    } catch (const std::runtime_error& e) {
        // A bad value may come from either file: name the build's too.
        if (!defaults) throw;
        throw std::runtime_error(std::string(e.what()) + " (the build's defaults: " + defaults_path + ")");
    }
    p->http = std::make_unique<eng::Http>(p->dispatcher);
    return p;
}

}  // namespace app
