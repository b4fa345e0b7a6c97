#pragma once
#include <optional>
#include <vector>

namespace eng {

struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Shelf packing for one texture atlas. The width is fixed; the height doubles up to max_height when a
// rectangle does not fit, and insert() reports none once even that is full. `padding` pixels of gap
// separate neighbours so linear filtering never samples another picture.
class AtlasPacker {
  public:
    AtlasPacker(int width, int height, int max_height, int padding = 2);

    std::optional<AtlasRect> insert(int w, int h);

    int width() const { return width_; }
    int height() const { return height_; }
    // Counts height changes, so the owner knows when its texture must be remade at the new size.
    int generation() const { return generation_; }

  private:
    struct Shelf {
        int y, height, used;
    };
    std::optional<AtlasRect> place(int w, int h);

    int width_, height_, max_height_, padding_;
    int generation_ = 0;
    int next_y_ = 0;
    std::vector<Shelf> shelves_;
};

}  // namespace eng
