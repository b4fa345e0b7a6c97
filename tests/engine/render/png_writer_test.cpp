/*
 * Checks the PNG encoder by decoding its output with libpng and comparing pixels, and the file
 * writer by comparing the file with a fresh encode of the same pixels. Bad arguments must give an
 * empty result, and a failed write must return false. A shared gradient supplies the pictures.
 */
#include "engine/render/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Needs w and h of at least 2, since it divides by w - 1 and h - 1, and ch of 3 or 4. Rows are
// packed without padding.
std::vector<std::uint8_t> gradient(int w, int h, int ch) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * ch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &px[(static_cast<size_t>(y) * w + x) * ch];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);  // busy channel: not every filter wins
            if (ch == 4) p[3] = static_cast<std::uint8_t>(255 - x);
        }
    return px;
}

TEST(EncodePng, RejectsBadArguments) {
    const std::uint8_t px[16] = {};
    EXPECT_TRUE(eng::encode_png(0, 1, 4, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, -1, 4, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, 1, 2, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, 1, 4, nullptr, 4).empty());
    // Two pixels of 4 channels take 8 bytes, so a stride of 7 is one byte short.
    EXPECT_TRUE(eng::encode_png(2, 1, 4, px, 7).empty()) << "rows closer together than a row is long";
}

TEST(EncodePng, DecodesToThePixelsGiven) {
    for (int ch : {3, 4}) {
        const int w = 61, h = 29;
        // A padded stride, as read back from a texture.
        const size_t stride = static_cast<size_t>(w) * ch + 5;
        const auto tight = gradient(w, h, ch);
        // The padding holds 0xEE, so an encoder that took the stride for the row length would put
        // those bytes in the picture and fail the comparison. With 3 channels a row is 183 bytes
        // and the stride 188.
        std::vector<std::uint8_t> padded(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            std::memcpy(&padded[stride * y], &tight[static_cast<size_t>(y) * w * ch],
                        static_cast<size_t>(w) * ch);
        const auto png = eng::encode_png(w, h, ch, padded.data(), stride);

        png_image img{};
        // libpng refuses the read unless the version is set first.
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << img.message;
        // Set after the header is read, which fills in the file's own format, and before
        // PNG_IMAGE_SIZE, which depends on it.
        img.format = ch == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(img));
        // A row stride of 0 asks for packed rows, so the result compares directly with the
        // unpadded gradient.
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, decoded.data(), 0, nullptr)) << img.message;
        EXPECT_EQ(img.width, static_cast<unsigned>(w));
        EXPECT_EQ(img.height, static_cast<unsigned>(h));
        EXPECT_EQ(decoded, tight) << "channels " << ch;
    }
}

TEST(WritePng, WritesFileOrFailsCleanly) {
    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("fog_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto px = gradient(8, 8, 3);
    const auto path = (dir / "shot.png").string();
    ASSERT_TRUE(eng::write_png(path, 8, 8, 3, px.data(), 24));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(file, eng::encode_png(8, 8, 3, px.data(), 24));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The parent directory does not exist, so the file cannot be created.
    EXPECT_FALSE(eng::write_png((dir / "missing" / "shot.png").string(), 8, 8, 3, px.data(), 24));
    std::filesystem::remove_all(dir);
}

}  // namespace
