#pragma once
#include <SDL.h>

#include <optional>

#include "engine/render/sdl/atlas_packer.h"
#include "engine/render/sdl/raster_shapes.h"

namespace eng {

// One texture holding every shape and picture, so a board of cards draws from a single texture. A copy of
// the pixels stays in memory: growing the atlas remakes the texture from it, and additions are uploaded
// once, before the next draw.
class SdlAtlas {
  public:
    SdlAtlas(SDL_Renderer* renderer, int width, int height, int max_height);
    ~SdlAtlas();
    SdlAtlas(const SdlAtlas&) = delete;
    SdlAtlas& operator=(const SdlAtlas&) = delete;

    // Copies the image in with its edge pixels repeated into the padding; none when the atlas is full.
    std::optional<AtlasRect> add(const ArgbImage& image);
    // The texture with every addition so far; null if it could not be made.
    SDL_Texture* texture();
    // Forgets the texture (after the renderer lost it); the next texture() makes it again from the pixels.
    void rebuild();
    int width() const { return packer_.width(); }
    int height() const { return packer_.height(); }

  private:
    SDL_Renderer* renderer_;
    AtlasPacker packer_;
    SDL_Surface* pixels_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_generation_ = -1;
    bool dirty_ = false;
};

}  // namespace eng
