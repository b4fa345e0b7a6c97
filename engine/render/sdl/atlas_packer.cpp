/*
 * Packs rectangles left to right on horizontal shelves. insert retries place, growing the height
 * between attempts; shelves already opened keep their positions, so earlier rectangles stay valid.
 */
#include "engine/render/sdl/atlas_packer.h"

namespace eng {

AtlasPacker::AtlasPacker(int width, int height, int max_height, int padding)
    : width_(width),
      height_(height),
      max_height_(max_height < height ? height : max_height),
      padding_(padding) {}

std::optional<AtlasRect> AtlasPacker::place(int w, int h) {
    const int pw = w + padding_, ph = h + padding_;
    // A shelf takes the rectangle when it is tall enough but not wastefully so.
    for (auto& s : shelves_) {
        // Heights include padding: a shelf of 40 takes 30 to 40, and a lower rectangle opens its
        // own shelf if there is room.
        if (ph <= s.height && ph * 4 >= s.height * 3 && s.used + pw <= width_) {
            AtlasRect r{s.used, s.y, w, h};
            s.used += pw;
            return r;
        }
    }
    if (pw > width_ || next_y_ + ph > height_) return std::nullopt;
    shelves_.push_back({next_y_, ph, pw});
    AtlasRect r{0, next_y_, w, h};
    next_y_ += ph;
    return r;
}

std::optional<AtlasRect> AtlasPacker::insert(int w, int h) {
    // Too wide is refused up front, because growth adds only height.
    if (w <= 0 || h <= 0 || w + padding_ > width_) return std::nullopt;
    while (true) {
        if (auto r = place(w, h)) return r;
        if (height_ >= max_height_) return std::nullopt;
        height_ = height_ * 2 > max_height_ ? max_height_ : height_ * 2;
        ++generation_;
    }
}

}  // namespace eng
