#include "app/icon.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

struct Paint {
    float r, g, b, a;  // straight alpha, 0..1
};

// Porter-Duff "over" onto a straight-alpha pixel.
void blend(std::uint32_t& px, const Paint& p, float coverage) {
    const float sa = p.a * coverage;
    if (sa <= 0) return;
    const float da = static_cast<float>(px >> 24) / 255.0f;
    const float out_a = sa + da * (1 - sa);
    auto channel = [&](int shift, float src) {
        const float dst = static_cast<float>((px >> shift) & 0xFF) / 255.0f;
        return (src * sa + dst * da * (1 - sa)) / out_a;
    };
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    px =
        byte(out_a) << 24 | byte(channel(16, p.r)) << 16 | byte(channel(8, p.g)) << 8 | byte(channel(0, p.b));
}

// Coverage of a pixel by a rounded rectangle, from its signed distance: antialiased at any size.
float round_rect_cover(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    const float qx = std::max(std::abs(x - cx) - (hw - radius), 0.0f);
    const float qy = std::max(std::abs(y - cy) - (hh - radius), 0.0f);
    const float inside = std::min(std::max(std::abs(x - cx) - hw, std::abs(y - cy) - hh), 0.0f);
    const float d = std::hypot(qx, qy) + inside - radius;
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

Paint paint(const fog::SceneValues::Rgb& c, float shade = 1, float alpha = 1) {
    return {c.r / 255.0f * shade, c.g / 255.0f * shade, c.b / 255.0f * shade, alpha};
}

}  // namespace

std::array<fog::SceneValues::Rgb, 3> icon_colours(const fog::SceneValues& values) {
    // Location, wood and villager: the back of the stack to its front.
    return {values.card_bg[8], values.card_bg[4], values.card_bg[0]};
}

eng::ArgbImage draw_icon(int size, const std::array<fog::SceneValues::Rgb, 3>& cards) {
    eng::ArgbImage img;
    img.w = img.h = size;
    img.px.assign(static_cast<std::size_t>(size) * size, 0);
    const float s = static_cast<float>(size);
    const float hh = 0.29f * s, hw = 0.23f * s, radius = 0.05f * s;  // the cards' own proportions
    const float strip = 0.17f * s;  // how much of each card below shows, as cards stack on the board
    const float outline = std::max(1.0f, 0.025f * s);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            std::uint32_t& out = img.px[static_cast<std::size_t>(y) * size + x];
            for (int i = 0; i < 3; ++i) {
                const float cx = 0.5f * s + (i - 1) * 0.06f * s;
                const float cy = 0.04f * s + hh + i * strip;
                // A dark rim around each card keeps the stack readable at 16 px.
                blend(out, {0.09f, 0.1f, 0.09f, 1},
                      round_rect_cover(px, py, cx, cy, hw + outline, hh + outline, radius + outline));
                blend(out, paint(cards[i]), round_rect_cover(px, py, cx, cy, hw, hh, radius));
                // The card's title strip, a shade darker, as the board shows a stacked card.
                const float top = cy - hh;
                if (py < top + strip * 0.75f)
                    blend(out, paint(cards[i], 0.78f), round_rect_cover(px, py, cx, cy, hw, hh, radius));
            }
            // Fog drifting over the bottom of the stack.
            const float fog_line = 0.80f * s + 0.035f * s * std::sin(px / s * 9.0f);
            const float fog = std::clamp((py - fog_line) / (0.06f * s) + 0.5f, 0.0f, 1.0f);
            blend(out, {0.86f, 0.88f, 0.9f, 0.82f},
                  fog * round_rect_cover(px, py, 0.5f * s, 0.5f * s, 0.48f * s, 0.48f * s, 0.12f * s));
        }
    return img;
}

}  // namespace app
