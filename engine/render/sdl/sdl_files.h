#pragma once
#include <SDL_ttf.h>

#include <optional>
#include <string>

namespace eng {

// Files through SDL, the same on every platform SDL runs on: plain files on a desktop, the package's own
// assets on a phone.
//
//   eng::set_file_reader(eng::sdl_read_file);   // once at start, before any asset is read
std::optional<std::string> sdl_read_file(const std::string& path);

// The per-user folder this app may write to (created if missing), without the trailing slash: on Linux
// $XDG_DATA_HOME/<app>, else ~/.local/share/<app>; on a phone the app's private storage. None when the
// platform has none (no HOME and no XDG_DATA_HOME).
std::optional<std::string> sdl_pref_path(const std::string& app);

// The folder the program was started from, without the trailing slash; none when unknown.
std::optional<std::string> sdl_base_path();

// A font file opened through SDL's file reading; null (and TTF_GetError) when it cannot be.
TTF_Font* sdl_open_font(const std::string& path, int size);

}  // namespace eng
