#include "engine/render/sdl/label_cache.h"

#include <cmath>

namespace eng {

int text_raster_size(float px) {
    if (!(px > 0)) return 1;
    if (px <= 16) return static_cast<int>(std::ceil(px));
    // Steps of 12% above 16 px: 16, 18, 21, 24, 27, ...
    float step = 16;
    while (step < px) step = std::ceil(step * 1.12f);
    return static_cast<int>(step);
}

std::size_t LabelCache::KeyHash::operator()(const TextKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.px));
    mix(static_cast<std::size_t>(k.wrap));
    mix(k.bold ? 1 : 0);
    mix(static_cast<std::size_t>(k.align));
    return h;
}

LabelCache::LabelCache(TextRasterizer& rasterizer, int keep_frames)
    : rasterizer_(rasterizer), keep_frames_(keep_frames) {}

LabelCache::~LabelCache() {
    clear();
}

void LabelCache::clear() {
    for (auto& [key, e] : entries_) rasterizer_.release(e.image);
    entries_.clear();
    slots_.clear();
}

const TextImage* LabelCache::get(const TextLabel& label, int px, int wrap) {
    if (label.text().empty()) return nullptr;
    const auto& life = label.game_object().lifetime();
    auto [it, fresh] = slots_.try_emplace(&label);
    Slot& slot = it->second;
    // The same address may belong to a new label after the old one's object was destroyed.
    const bool same_label =
        !fresh && !slot.life.owner_before(life) && !life.owner_before(slot.life) && !slot.life.expired();
    if (!same_label || slot.revision != label.revision() || slot.px != px || slot.wrap != wrap ||
        slot.bold != label.bold || slot.align != label.align || !slot.entry) {
        // Alignment only moves lines against each other, so one-line texts share a key whatever it is.
        const bool one_line = wrap == 0 && label.text().find('\n') == std::string::npos;
        TextKey key{label.text(), px, wrap, label.bold, one_line ? TextAlign::Center : label.align};
        auto [eit, made] = entries_.try_emplace(std::move(key));
        if (made) {
            eit->second.image = rasterizer_.rasterize(eit->first);
            ++renders_;
        }
        slot = Slot{life, label.revision(), px, wrap, label.bold, label.align, &eit->second, 0};
    }
    slot.last_used = frame_;
    slot.entry->last_used = frame_;
    return slot.entry->image.handle ? &slot.entry->image : nullptr;
}

void LabelCache::end_frame() {
    ++frame_;
    // Sweep once a second or so; a slot is never older than the entry it points at, so both go together.
    if (frame_ % 60 != 0) return;
    const std::uint64_t cutoff =
        frame_ > static_cast<std::uint64_t>(keep_frames_) ? frame_ - keep_frames_ : 0;
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.last_used < cutoff || it->second.life.expired())
            it = slots_.erase(it);
        else
            ++it;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.last_used < cutoff) {
            rasterizer_.release(it->second.image);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
