#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/render/sdl/label_cache.h"

namespace eng {

// Renders white text into textures with DejaVu Sans (regular and bold); one font object per weight,
// resized per request.
class SdlTextRasterizer final : public TextRasterizer {
  public:
    SdlTextRasterizer(SDL_Renderer* renderer, const std::string& regular_path, const std::string& bold_path);
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    bool ok() const { return regular_ != nullptr; }
    TextImage rasterize(const TextKey& key) override;
    void release(TextImage& image) override;

  private:
    SDL_Renderer* renderer_;
    TTF_Font* regular_ = nullptr;
    TTF_Font* bold_ = nullptr;
};

}  // namespace eng
