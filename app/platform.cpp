#include "app/platform.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/locations.h"

namespace app {

namespace {

std::string default_data_dir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/fogbound";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/fogbound";
    return "fogbound-data";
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
    p->settings = fog::BuildSettings::load_or_create(
        options.settings.empty() ? fog::BuildSettings::default_path() : options.settings);
    p->http = std::make_unique<eng::Http>(p->dispatcher);
    return p;
}

}  // namespace app
