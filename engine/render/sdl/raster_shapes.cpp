/*
 * Draws antialiased white shapes into ARGB images, shrinks images, and turns lists of hex code
 * points into UTF-8. The shape makers work alike: each pixel centre gets a signed distance to the
 * shape's edge, negative inside, and that distance becomes the alpha while RGB stays white. The
 * functions share no state, so they can be called in any order.
 */
#include "engine/render/sdl/raster_shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace eng {
namespace {

std::uint32_t white(float alpha) {
    const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return (a << 24) | 0x00FFFFFFu;
}

// Signed distance from pixel centre (x, y) to a rounded square of side `size` inset by `inset`.
float round_rect_distance(int x, int y, int size, float inset, float radius) {
    // Folds the pixel into one quadrant and measures from the centre of the corner arc. With size
    // 10, inset 0 and radius 3, pixel (0, 5) has qx 2.5 and qy -1.5, so the distance is 2.5 - 3 =
    // -0.5, just inside. Pixel (0, 0) has 2.5 for both, so it is 3.54 - 3 = 0.54, outside the arc.
    const float half = size * 0.5f - inset;
    const float px = std::abs(x + 0.5f - size * 0.5f), py = std::abs(y + 0.5f - size * 0.5f);
    const float qx = px - (half - radius), qy = py - (half - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

ArgbImage blank(int w, int h) {
    ArgbImage img;
    img.w = w;
    img.h = h;
    img.px.assign(static_cast<size_t>(w) * h, 0x00FFFFFFu);
    return img;
}

}  // namespace

// Coverage is 0.5 - distance, a ramp one pixel wide across the edge: -0.5 is opaque, 0 is half
// covered and 0.5 is clear.
ShapeImage make_round_rect(int size, int radius) {
    ShapeImage s{blank(size, size), radius + 1};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            s.image.px[static_cast<size_t>(y) * size + x] =
                white(0.5f - round_rect_distance(x, y, size, 0, radius));
    return s;
}

ShapeImage make_frame(int size, int radius, int thickness) {
    ShapeImage s{blank(size, size), radius + 1};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = round_rect_distance(x, y, size, 0, radius);
            // One ramp fades at the outer edge, the other thickness pixels further in, and the
            // smaller wins. With thickness 2, d = -1 gives 1.5 for both and is opaque; d = -3
            // gives 3.5 and -0.5, so the middle stays clear.
            const float outer = 0.5f - d, inner = 0.5f + d + thickness;
            s.image.px[static_cast<size_t>(y) * size + x] = white(std::min(outer, inner));
        }
    return s;
}

ShapeImage make_shadow(int size, int radius, int blur) {
    ShapeImage s{blank(size, size), radius + blur + 1};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The shape is inset by blur to leave room for the fade within the image. With blur 8,
            // t is 1 at d = -4 and reaches 0 at d = 8. The fade divides by blur, so blur must be
            // above zero.
            const float d = round_rect_distance(x, y, size, static_cast<float>(blur), radius);
            // Smoothstep from half the blur inside the inner shape's edge out to the whole blur beyond it.
            const float t = std::clamp(1.0f - (d + blur * 0.5f) / (blur * 1.5f), 0.0f, 1.0f);
            s.image.px[static_cast<size_t>(y) * size + x] = white(t * t * (3 - 2 * t));
        }
    return s;
}

ArgbImage make_disc(int size) {
    ArgbImage img = blank(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The radius is one pixel short of half the side, so the edge fades out before the
            // border: at size 10, pixel (0, 5) lies 4.53 from the centre against a radius of 4 and
            // gets alpha 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) - (r - 1);
            img.px[static_cast<size_t>(y) * size + x] = white(0.5f - d);
        }
    return img;
}

ArgbImage downscale(const ArgbImage& src, int w, int h) {
    ArgbImage out = blank(w, h);
    if (src.w <= 0 || src.h <= 0 || w <= 0 || h <= 0) return out;
    // Each output pixel covers sx by sy source pixels, and partly covered ones count by their
    // overlap. Shrinking a width of 5 to 2 gives sx = 2.5, so output column 0 takes source columns
    // 0 and 1 whole and half of column 2.
    const double sx = static_cast<double>(src.w) / w, sy = static_cast<double>(src.h) / h;
    for (int y = 0; y < h; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double a = 0, r = 0, g = 0, b = 0, area = 0;
            for (int yy = static_cast<int>(y0); yy < std::min(src.h, static_cast<int>(std::ceil(y1))); ++yy) {
                const double wy = std::min<double>(yy + 1, y1) - std::max<double>(yy, y0);
                for (int xx = static_cast<int>(x0); xx < std::min(src.w, static_cast<int>(std::ceil(x1)));
                     ++xx) {
                    const double wgt = wy * (std::min<double>(xx + 1, x1) - std::max<double>(xx, x0));
                    const std::uint32_t p = src.at(xx, yy);
                    const double pa = (p >> 24) / 255.0;
                    a += pa * wgt;
                    r += ((p >> 16) & 0xFF) * pa * wgt;
                    g += ((p >> 8) & 0xFF) * pa * wgt;
                    b += (p & 0xFF) * pa * wgt;
                    area += wgt;
                }
            }
            std::uint32_t value = 0;
            // The colour sums are weighted by alpha, so dividing by a restores the plain colour.
            // Opaque red beside clear white averages to pure red at alpha 128, not to pink. When a
            // is almost zero there is nothing to divide by, and the pixel stays 0 for the pass
            // below.
            if (a > 1e-6) {
                auto chan = [&](double c) {
                    return static_cast<std::uint32_t>(std::clamp(std::lround(c / a), 0L, 255L));
                };
                const auto alpha =
                    static_cast<std::uint32_t>(std::clamp(std::lround(a / area * 255.0), 0L, 255L));
                value = (alpha << 24) | (chan(r) << 16) | (chan(g) << 8) | chan(b);
            }
            out.px[static_cast<size_t>(y) * w + x] = value;
        }
    }
    // Give fully transparent pixels a visible neighbour's colour (alpha stays zero).
    const ArgbImage copy = out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = out.px[static_cast<size_t>(y) * w + x];
            if (p >> 24) continue;
            // Only pixels whose RGB is still zero look for a colour. The inner break leaves just
            // one row, so a black neighbour lets the search go on to the next row.
            for (int dy = -1; dy <= 1 && !(p & 0x00FFFFFFu); ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::uint32_t n = copy.at(nx, ny);
                    if (n >> 24) {
                        p = n & 0x00FFFFFFu;
                        break;
                    }
                }
        }
    return out;
}

std::optional<std::string> codepoints_to_utf8(std::string_view list) {
    std::string out;
    while (!list.empty()) {
        const auto dash = list.find('-');
        const std::string_view part = list.substr(0, dash);
        std::uint32_t cp = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), cp, 16);
        // from_chars stops at the first non-hex character without an error, so the end is checked
        // too: "1F4G" would otherwise pass as 1F4. The empty check catches doubled dashes.
        if (part.empty() || part.size() > 6 || ec != std::errc{} || end != part.data() + part.size())
            return std::nullopt;
        // Surrogates have no valid UTF-8 form, and zero would put a NUL inside the string.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) return std::nullopt;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Four bytes carry 3 + 6 + 6 + 6 bits: 1F468 becomes F0 9F 91 A8.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        if (dash == std::string_view::npos) break;
        list.remove_prefix(dash + 1);
        if (list.empty()) return std::nullopt;  // a trailing dash
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace eng
