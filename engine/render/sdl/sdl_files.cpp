/*
 * Wraps SDL's file, folder and font calls so that failure comes back as an empty optional or a
 * null pointer, and what SDL allocates or opens for a call is released on the way.
 */
#include "engine/render/sdl/sdl_files.h"

#include <SDL.h>

namespace eng {

namespace {

std::optional<std::string> without_slash(char* path) {
    if (!path) return std::nullopt;
    // Copied before SDL's own allocation is freed. A lone "/" keeps its slash.
    std::string p = path;
    SDL_free(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

std::optional<std::string> sdl_read_file(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return std::nullopt;
    std::string out;
    const Sint64 size = SDL_RWsize(rw);
    // The size is negative when SDL cannot tell it; the loop then simply reads until nothing
    // comes.
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char buf[16384];
    for (;;) {
        const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
        if (n == 0) break;
        out.append(buf, n);
    }
    SDL_RWclose(rw);
    // A short read of a known size means a read error, not the end of the file.
    if (size > 0 && static_cast<Sint64>(out.size()) != size) return std::nullopt;
    return out;
}

std::optional<std::string> sdl_pref_path(const std::string& app) {
    return without_slash(SDL_GetPrefPath("", app.c_str()));
}

std::optional<std::string> sdl_base_path() {
    return without_slash(SDL_GetBasePath());
}

TTF_Font* sdl_open_font(const std::string& path, int size) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        TTF_SetError("%s", SDL_GetError());
        return nullptr;
    }
    // The 1 hands rw over to SDL_ttf, which closes it even when opening fails, so it must not be
    // closed here.
    return TTF_OpenFontRW(rw, 1, size);
}

}  // namespace eng
