#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// 8-bit RGB (channels 3) or RGBA (channels 4) rows, top row first, `stride` bytes apart, encoded by libpng.
// Empty for a size, channel count or pixel pointer it cannot use.
std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::uint8_t* pixels,
                                     std::size_t stride);
// Writes through a temporary file and a rename, so a failed write never leaves half a picture.
bool write_png(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels,
               std::size_t stride);

}  // namespace eng
