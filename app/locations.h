#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The folder the running program sits in: SDL's base path, else /proc/self/exe; empty when neither answers.
std::filesystem::path program_dir();

// Where a program finds what it ships with. Installed, that is the share folder at a fixed place relative
// to the program; run from the folder the build put it in, the build tree stands in for it. An installed
// program never falls back to the build tree, so it cannot pick up a stale source checkout by accident.
struct ShareLayout {
    std::filesystem::path program_dir;
    std::filesystem::path share_from_program;  // e.g. ../share/games/fogbound
    std::filesystem::path build_program_dir;   // where this build writes the program; empty: none
    std::filesystem::path build_share_dir;     // the build tree's stand-in for the share folder
};

// The layout this binary was configured with, around the running program's own folder.
ShareLayout installed_layout();

struct Located {
    std::optional<std::filesystem::path> path;
    std::vector<std::filesystem::path> tried;  // in the order looked at
    std::string tried_text() const;            // "A, B"
};

// `name` is a folder or file inside the share folder: "content", "content/settings.default.json".
Located locate_shared(const ShareLayout& layout, const std::string& name);

}  // namespace app
