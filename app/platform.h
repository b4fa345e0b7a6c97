#pragma once
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/assets.h"
#include "engine/dispatch.h"
#include "engine/http.h"
#include "engine/prefs.h"
#include "sdk/settings/build_settings.h"

namespace app {

// The platform services of one run, made from the command line and the settings file.
struct Platform {
    std::string data_dir;
    std::string content_dir;
    std::unique_ptr<eng::Assets> assets;
    std::unique_ptr<eng::Prefs> prefs;
    eng::Dispatcher dispatcher;
    std::unique_ptr<eng::Http> http;
    fog::BuildSettings settings;
};

// Folders default to the user's data and config folders; throws std::runtime_error with a clear message.
std::unique_ptr<Platform> make_platform(const Options& options);

}  // namespace app
