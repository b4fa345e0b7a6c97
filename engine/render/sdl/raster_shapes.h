#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Pixels as 0xAARRGGBB words, rows top first (SDL's ARGB8888 on the machine's byte order).
struct ArgbImage {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// White shapes with antialiased edges; colour comes from the draw's colour mod. The rounded ones are drawn
// as nine slices, so their corners keep their shape at any size: `slice` pixels from each edge are corner.
struct ShapeImage {
    ArgbImage image;
    int slice = 0;
};
ShapeImage make_round_rect(int size, int radius);
ShapeImage make_frame(int size, int radius, int thickness);
ShapeImage make_shadow(int size, int radius, int blur);
ArgbImage make_disc(int size);

// Area-averaged shrink with premultiplied alpha, so edges do not darken. Transparent pixels take the colour
// of a neighbour so that linear filtering at an edge never blends toward black.
ArgbImage downscale(const ArgbImage& src, int w, int h);

// "1F468-200D-1F33E" -> the UTF-8 of those code points; none for a malformed or out-of-range list.
std::optional<std::string> codepoints_to_utf8(std::string_view hex_list);

}  // namespace eng
