#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Checksums in their running form: pass the previous result to continue over more data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

// A zlib stream (RFC 1950) holding one fixed-Huffman deflate block with LZ77 matches.
std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t size);

// 8-bit RGB (channels 3) or RGBA (channels 4) rows, top row first, `stride` bytes apart.
std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::uint8_t* pixels,
                                     std::size_t stride);
// Writes through a temporary file and a rename, so a failed write never leaves half a picture.
bool write_png(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels,
               std::size_t stride);

}  // namespace eng
