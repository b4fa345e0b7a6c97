/*
 * Loads up to two faces once, then turns each text key into a surface in main memory, uploads it
 * as a texture and hands that out in a TextImage. The images are the caller's to give back through
 * release(); the destructor closes only the fonts. Size and alignment stay set on a shared font,
 * so rasterize() sets both before each render.
 */
#include "engine/render/sdl/sdl_text.h"

#include "engine/log.h"
#include "engine/render/sdl/sdl_files.h"

namespace eng {

SdlTextRasterizer::SdlTextRasterizer(SDL_Renderer* renderer, const std::string& regular_path,
                                     const std::string& bold_path)
    : renderer_(renderer) {
    regular_ = sdl_open_font(regular_path, 24);
    if (!regular_) log::error("text font {}: {}", regular_path, TTF_GetError());
    bold_ = sdl_open_font(bold_path, 24);
    if (!bold_) log::warn("bold font {}: {}; bold labels use the regular face", bold_path, TTF_GetError());
}

SdlTextRasterizer::~SdlTextRasterizer() {
    if (regular_) TTF_CloseFont(regular_);
    if (bold_) TTF_CloseFont(bold_);
}

TextImage SdlTextRasterizer::rasterize(const TextKey& key) {
    // A bold key falls back to the regular face, but a plain key never takes the bold one: without
    // a regular face it gets an empty image.
    TTF_Font* font = key.bold && bold_ ? bold_ : regular_;
    if (!font || key.text.empty()) return {};
    TTF_SetFontSize(font, key.px);
    TTF_SetFontWrappedAlign(font, key.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
    // Wrap length 0 still breaks lines at '\n'.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, key.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(key.wrap));
    if (!surface) {
        log::warn("text \"{}\" at {} px: {}", key.text, key.px, TTF_GetError());
        return {};
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    // The size must be read before the surface is freed.
    TextImage image{tex, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!tex) return {};
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return image;
}

// Clearing the image makes a second release of it do nothing.
void SdlTextRasterizer::release(TextImage& image) {
    if (image.handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(image.handle));
    image = {};
}

}  // namespace eng
