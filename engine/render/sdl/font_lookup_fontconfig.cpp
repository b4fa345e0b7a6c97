/*
 * Queries fontconfig once for each wanted font and hands that query, with a plain file check, to
 * pick_font(), which settles on a path or a problem. The config is loaded once per call and lent
 * to the lambda, so it must stay alive until the loop has ended. A null config is allowed: each
 * query then answers nothing.
 */
#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "engine/render/sdl/font_lookup.h"

// The desktop's font lookup: fontconfig first, then the paths of the Debian packages.
namespace eng {

namespace {

std::optional<FontMatch> ask_fontconfig(FcConfig* config, const FontWant& want) {
    if (!config) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(want.family.c_str()));
    if (!want.style.empty())
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(want.style.c_str()));
    // FcFontMatch expects both substitutions to have run: the config's rules first, then defaults
    // for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::optional<FontMatch> answer;
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    // Both strings point into match, so they are valid only until it is destroyed below and must
    // not be freed themselves.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        answer = FontMatch{reinterpret_cast<const char*>(family), reinterpret_cast<const char*>(file)};
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return answer;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

FoundFonts find_fonts() {
    FoundFonts found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    const FontMatcher ask = [config](const FontWant& want) { return ask_fontconfig(config, want); };
    const auto wants = wanted_fonts();
    // Same order as wanted_fonts(), so a want added there needs a slot here.
    std::string* slots[] = {&found.fonts.regular, &found.fonts.bold, &found.fonts.emoji};
    for (std::size_t i = 0; i < wants.size(); ++i) {
        FontPick pick = pick_font(wants[i], ask, file_exists);
        *slots[i] = pick.path;
        if (!pick.problem.empty()) found.problems.push_back(pick.problem);
    }
    if (config) FcConfigDestroy(config);
    found.has_text = !found.fonts.regular.empty();
    return found;
}

}  // namespace eng
