/*
 * Encodes pixel rows as PNG in memory and can store the result as a file. encode_png checks the
 * arguments and builds row pointers, encode_into drives libpng, and append collects the output;
 * write_png saves only a complete encoding.
 */
#include "engine/render/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace eng {
namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Memory output has nothing to flush, but a null callback would make libpng use its default, which
// treats the io pointer as a FILE.
void no_flush(png_structp) {}

// libpng reports errors by longjmp; everything with a destructor lives outside this frame.
bool encode_into(std::vector<std::uint8_t>& out, png_bytepp rows, int width, int height, int channels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first; a libpng error in the calls below comes back here with a nonzero
    // value, and the structs are freed. The same branch handles a null info.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::uint8_t* pixels,
                                     std::size_t stride) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return {};
    // A row of 100 RGBA pixels needs a stride of at least 400 bytes; a larger stride skips padding
    // between rows.
    if (stride < static_cast<std::size_t>(width) * channels) return {};
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + stride * y);
    std::vector<std::uint8_t> out;
    // After a failure out may hold part of a picture, so an empty vector is returned instead.
    if (!encode_into(out, rows.data(), width, height, channels)) return {};
    return out;
}

bool write_png(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels,
               std::size_t stride) {
    const auto png = encode_png(width, height, channels, pixels, stride);
    if (png.empty()) return false;
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose writes out buffered bytes, so a full disk may show only here. It runs even after a
    // short write, so the handle is not leaked.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed) {
        std::filesystem::rename(tmp, path, ec);
        if (!ec) return true;
    }
    // Reached after a failed write, close or rename.
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace eng
