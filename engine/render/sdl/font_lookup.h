#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/sdl/sdl_renderer.h"

namespace eng {

// One face the renderer wants: asked of fontconfig by family and style, else taken from the place the
// Debian font package puts it.
struct FontWant {
    std::string role;     // "text", "bold text", "emoji"
    std::string family;   // "DejaVu Sans"
    std::string style;    // "Book", "Bold"; empty for any
    std::string package;  // the Debian package that ships it
    std::vector<std::string> known_paths;
};

// What fontconfig answered for a family and style: the family it actually chose and its file.
struct FontMatch {
    std::string family;
    std::string file;
};
using FontMatcher = std::function<std::optional<FontMatch>(const FontWant&)>;

struct FontPick {
    std::string path;     // empty when nothing was found
    std::string problem;  // then: one line naming what was looked for
};

// fontconfig's answer counts only when it is the family asked for: it substitutes another face for a
// missing one, and a substitute for the emoji font draws no pictures.
FontPick pick_font(const FontWant& want, const FontMatcher& match,
                   const std::function<bool(const std::string&)>& exists);

// The three faces the renderer draws with.
std::vector<FontWant> wanted_fonts();

struct FoundFonts {
    SdlRendererFonts fonts;
    std::vector<std::string> problems;  // one line per face not found
    bool has_text = false;              // the text face was found: without it nothing can be read
};
FoundFonts find_fonts();

}  // namespace eng
