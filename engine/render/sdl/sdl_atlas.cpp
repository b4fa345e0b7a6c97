/*
 * Keeps the images in a memory surface and mirrors it into a texture on demand. add() writes only
 * to the surface and sets dirty_; texture() uploads when that flag is set, and remakes the texture
 * when there is none or the packer's generation has changed. Drawing code should therefore fetch
 * the texture after its additions.
 */
#include "engine/render/sdl/sdl_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace eng {

namespace {
constexpr int kPad = 2;
}

SdlAtlas::SdlAtlas(SDL_Renderer* renderer, int width, int height, int max_height)
    : renderer_(renderer), packer_(width, height, max_height, kPad) {
    pixels_ = SDL_CreateRGBSurfaceWithFormat(0, width, max_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (pixels_) SDL_FillRect(pixels_, nullptr, 0x00FFFFFFu);
}

SdlAtlas::~SdlAtlas() {
    // Must run while the renderer still exists, since SDL frees a renderer's textures along with
    // it.
    if (texture_) SDL_DestroyTexture(texture_);
    if (pixels_) SDL_FreeSurface(pixels_);
}

std::optional<AtlasRect> SdlAtlas::add(const ArgbImage& image) {
    if (!pixels_) return std::nullopt;
    // Reserve a one-pixel ring for the repeated edge inside the padding.
    auto slot = packer_.insert(image.w + 2, image.h + 2);
    if (!slot) return std::nullopt;
    auto* base = static_cast<std::uint8_t*>(pixels_->pixels);
    // Runs one pixel past each side and clamps back: in an image 4 wide, x = -1 reads column 0 and
    // x = 4 reads column 3. Linear filtering at the border then meets the image's own colour. The
    // image must be at least one pixel each way for the clamps to be valid.
    for (int y = -1; y <= image.h; ++y) {
        const int sy = std::clamp(y, 0, image.h - 1);
        auto* row =
            reinterpret_cast<std::uint32_t*>(base + static_cast<size_t>(slot->y + 1 + y) * pixels_->pitch);
        for (int x = -1; x <= image.w; ++x)
            row[slot->x + 1 + x] = image.at(std::clamp(x, 0, image.w - 1), sy);
    }
    dirty_ = true;
    return AtlasRect{slot->x + 1, slot->y + 1, image.w, image.h};
}

void SdlAtlas::rebuild() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
}

SDL_Texture* SdlAtlas::texture() {
    if (!pixels_) return nullptr;
    if (!texture_ || texture_generation_ != packer_.generation()) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     packer_.width(), packer_.height());
        if (!texture_) {
            log::error("atlas texture {}x{}: {}", packer_.width(), packer_.height(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        texture_generation_ = packer_.generation();
        // A new texture has no defined contents, so it needs a full upload even if nothing was
        // added.
        dirty_ = true;
    }
    if (dirty_) {
        // The surface is as tall as the atlas may grow; upload only the part in use.
        SDL_UpdateTexture(texture_, nullptr, pixels_->pixels, pixels_->pitch);
        dirty_ = false;
    }
    return texture_;
}

}  // namespace eng
