#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/components.h"

namespace eng {

// What one rendered text looks like: white glyphs, so any colour can be applied when drawing.
struct TextKey {
    std::string text;
    int px = 0;    // raster glyph size in pixels
    int wrap = 0;  // wrap width in raster pixels, 0 = one line
    bool bold = false;
    TextAlign align = TextAlign::Center;
    bool operator==(const TextKey&) const = default;
};

struct TextImage {
    void* handle = nullptr;  // owned by the rasterizer
    int w = 0, h = 0;
};

// Turns text into an image; the SDL backend makes textures, tests count calls.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    virtual TextImage rasterize(const TextKey& key) = 0;
    virtual void release(TextImage& image) = 0;
};

// Glyphs are rasterised at a size from a short ladder and scaled to the exact size when drawn, so zooming
// the camera re-renders a label only when it crosses a step. The result is >= px and < 1.13 * px + 1.
int text_raster_size(float px);

// Caches rendered texts by what they look like, and remembers per label what it showed last time, so a
// label whose revision has not changed costs one pointer lookup and renders nothing.
class LabelCache {
  public:
    explicit LabelCache(TextRasterizer& rasterizer, int keep_frames = 300);
    ~LabelCache();
    LabelCache(const LabelCache&) = delete;
    LabelCache& operator=(const LabelCache&) = delete;

    // The image for the label as it is now; null for empty text or when rasterising failed.
    const TextImage* get(const TextLabel& label, int px, int wrap);
    // Frees texts and per-label records not used for keep_frames frames or whose label is gone.
    void end_frame();
    void clear();

    std::uint64_t renders() const { return renders_; }
    std::size_t size() const { return entries_.size(); }

  private:
    struct KeyHash {
        std::size_t operator()(const TextKey& k) const;
    };
    struct Entry {
        TextImage image;
        std::uint64_t last_used = 0;
    };
    struct Slot {
        std::weak_ptr<Lifetime> life;
        std::uint32_t revision = 0;
        int px = 0, wrap = 0;
        bool bold = false;
        TextAlign align = TextAlign::Center;
        Entry* entry = nullptr;
        std::uint64_t last_used = 0;
    };

    TextRasterizer& rasterizer_;
    int keep_frames_;
    std::uint64_t frame_ = 0;
    std::uint64_t renders_ = 0;
    std::unordered_map<TextKey, Entry, KeyHash> entries_;
    std::unordered_map<const TextLabel*, Slot> slots_;
};

}  // namespace eng
