#include <filesystem>

#include "engine/render/sdl/font_lookup.h"

// In a web page there is no fontconfig: the page packs the faces where their Debian packages put them.
namespace eng {

FoundFonts find_fonts() {
    FoundFonts found;
    const FontMatcher none = [](const FontWant&) { return std::optional<FontMatch>(); };
    const auto exists = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    const auto wants = wanted_fonts();
    std::string* slots[] = {&found.fonts.regular, &found.fonts.bold, &found.fonts.emoji};
    for (std::size_t i = 0; i < wants.size(); ++i) {
        FontPick pick = pick_font(wants[i], none, exists);
        *slots[i] = pick.path;
        if (!pick.problem.empty()) found.problems.push_back(pick.problem);
    }
    found.has_text = !found.fonts.regular.empty();
    return found;
}

}  // namespace eng
