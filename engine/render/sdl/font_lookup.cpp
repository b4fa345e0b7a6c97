/*
 * Chooses a font file for each wanted face, or explains in one line why there is none. The matcher
 * and the file test are passed in, so the choice itself touches neither fontconfig nor the disk.
 */
#include "engine/render/sdl/font_lookup.h"

#include <strings.h>

namespace eng {

FontPick pick_font(const FontWant& want, const FontMatcher& match,
                   const std::function<bool(const std::string&)>& exists) {
    // The family is compared without regard to case, and the matched file must also exist;
    // otherwise the known paths are tried in order.
    if (auto m = match(want); m && strcasecmp(m->family.c_str(), want.family.c_str()) == 0 && exists(m->file))
        return {m->file, ""};
    for (const auto& path : want.known_paths)
        if (exists(path)) return {path, ""};
    std::string where;
    for (const auto& path : want.known_paths) where += (where.empty() ? "" : " or ") + path;
    std::string face = want.family + (want.style.empty() ? "" : " " + want.style);
    // The path stays empty and the problem names the face, the places tried and the package to
    // install.
    return {"", "no " + want.role + " font: looked for \"" + face + "\" through fontconfig and at " + where +
                    " (Debian package " + want.package + ")"};
}

std::vector<FontWant> wanted_fonts() {
    return {{"text",
             "DejaVu Sans",
             "Book",
             "fonts-dejavu-core",
             {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
            {"bold text",
             "DejaVu Sans",
             "Bold",
             "fonts-dejavu-core",
             {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}},
            {"emoji",
             "Noto Color Emoji",
             "",
             "fonts-noto-color-emoji",
             {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}}};
}

}  // namespace eng
