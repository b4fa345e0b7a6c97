#include "app/locations.h"

#include <SDL.h>

namespace app {

namespace fs = std::filesystem;

namespace {

bool same_folder(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::weakly_canonical(a, ec).lexically_normal() == fs::weakly_canonical(b, ec).lexically_normal();
}

}  // namespace

fs::path program_dir() {
    if (char* base = SDL_GetBasePath()) {
        fs::path dir = fs::path(base).lexically_normal();
        SDL_free(base);
        // SDL ends the folder with a separator; drop it so messages read as plain folder names.
        return dir.has_filename() ? dir : dir.parent_path();
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

ShareLayout installed_layout() {
    return {program_dir(), FOGBOUND_SHARE_FROM_PROGRAM, FOGBOUND_BUILD_PROGRAM_DIR, FOGBOUND_BUILD_SHARE_DIR};
}

std::string Located::tried_text() const {
    std::string text;
    for (const auto& p : tried) text += (text.empty() ? "" : ", ") + p.string();
    return text;
}

Located locate_shared(const ShareLayout& layout, const std::string& name) {
    Located found;
    auto look = [&](const fs::path& candidate) {
        found.tried.push_back(candidate);
        std::error_code ec;
        if (fs::exists(candidate, ec)) found.path = candidate;
        return found.path.has_value();
    };
    if (!layout.program_dir.empty() &&
        look((layout.program_dir / layout.share_from_program / name).lexically_normal()))
        return found;
    if (same_folder(layout.program_dir, layout.build_program_dir))
        look((layout.build_share_dir / name).lexically_normal());
    return found;
}

}  // namespace app
