#include "engine/render/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#ifdef FOGBOUND_HAVE_LIBPNG
#include <png.h>
#include <zlib.h>
#endif

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::uint32_t be32(const std::vector<std::uint8_t>& v, size_t at) {
    return (std::uint32_t(v[at]) << 24) | (std::uint32_t(v[at + 1]) << 16) | (std::uint32_t(v[at + 2]) << 8) |
           v[at + 3];
}

TEST(Checksums, KnownAnswers) {
    struct Case {
        std::string text;
        std::uint32_t crc, adler;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"a", 0xE8B7BE43u, 0x00620062u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
    };
    for (const auto& c : cases) {
        const auto b = bytes(c.text);
        EXPECT_EQ(eng::crc32(b.data(), b.size()), c.crc) << c.text;
        EXPECT_EQ(eng::adler32(b.data(), b.size()), c.adler) << c.text;
    }
}

TEST(Checksums, RunningFormEqualsOnePass) {
    // Long enough that adler32's deferred modulo has to take several rounds.
    std::vector<std::uint8_t> data(100000, 0xFF);
    const size_t cut = 7777;
    EXPECT_EQ(eng::crc32(data.data() + cut, data.size() - cut, eng::crc32(data.data(), cut)),
              eng::crc32(data.data(), data.size()));
    EXPECT_EQ(eng::adler32(data.data() + cut, data.size() - cut, eng::adler32(data.data(), cut)),
              eng::adler32(data.data(), data.size()));
#ifdef FOGBOUND_HAVE_LIBPNG
    EXPECT_EQ(eng::adler32(data.data(), data.size()),
              ::adler32(1, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(eng::crc32(data.data(), data.size()), ::crc32(0, data.data(), static_cast<uInt>(data.size())));
#endif
}

#ifdef FOGBOUND_HAVE_LIBPNG
TEST(ZlibCompress, InflatesBackWithZlib) {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {42}});
    inputs.push_back({"long run", std::vector<std::uint8_t>(100000, 'a')});
    std::vector<std::uint8_t> noise(80000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    inputs.push_back({"noise", noise});
    // A block repeated exactly at the window's edge, and once just beyond it.
    std::vector<std::uint8_t> far(noise.begin(), noise.begin() + 32768);
    far.insert(far.end(), noise.begin(), noise.begin() + 1000);
    far.insert(far.end(), noise.begin() + 40000, noise.begin() + 40000 + 32769);
    far.insert(far.end(), noise.begin() + 40000, noise.begin() + 41000);
    inputs.push_back({"window edge", far});
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "card " + std::to_string(i % 37) + " stacks on " + std::to_string(i % 11) + "; ";
    inputs.push_back({"text", bytes(text)});

    for (const auto& [name, in] : inputs) {
        const auto z = eng::zlib_compress(in.data(), in.size());
        std::vector<std::uint8_t> out(in.size() + 1);
        uLongf out_len = static_cast<uLongf>(out.size());
        ASSERT_EQ(uncompress(out.data(), &out_len, z.data(), static_cast<uLong>(z.size())), Z_OK) << name;
        out.resize(out_len);
        EXPECT_EQ(out, in) << name;
    }
    const auto run = eng::zlib_compress(inputs[2].second.data(), inputs[2].second.size());
    EXPECT_LT(run.size(), 1000u) << "a long run should compress to matches";
}
#endif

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

TEST(EncodePng, SignatureAndHeader) {
    const auto px = gradient(33, 17, 4);
    const auto png = eng::encode_png(33, 17, 4, px.data(), 33 * 4);
    ASSERT_GT(png.size(), 33u + 12u);
    const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(png.data(), sig, 8), 0);
    EXPECT_EQ(be32(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(be32(png, 16), 33u);
    EXPECT_EQ(be32(png, 20), 17u);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 6);  // RGBA
    EXPECT_EQ(be32(png, 29), eng::crc32(png.data() + 12, 17));
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

TEST(EncodePng, RejectsBadArguments) {
    const std::uint8_t px[16] = {};
    EXPECT_TRUE(eng::encode_png(0, 1, 4, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, -1, 4, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, 1, 2, px, 4).empty());
    EXPECT_TRUE(eng::encode_png(1, 1, 4, nullptr, 4).empty());
}

#ifdef FOGBOUND_HAVE_LIBPNG
TEST(EncodePng, DecodesWithLibpng) {
    for (int ch : {3, 4}) {
        const int w = 61, h = 29;
        // A padded stride, as read back from a texture.
        const size_t stride = static_cast<size_t>(w) * ch + 5;
        const auto tight = gradient(w, h, ch);
        std::vector<std::uint8_t> padded(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            std::memcpy(&padded[stride * y], &tight[static_cast<size_t>(y) * w * ch],
                        static_cast<size_t>(w) * ch);
        const auto png = eng::encode_png(w, h, ch, padded.data(), stride);

        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << img.message;
        img.format = ch == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(img));
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, decoded.data(), 0, nullptr)) << img.message;
        EXPECT_EQ(img.width, static_cast<unsigned>(w));
        EXPECT_EQ(img.height, static_cast<unsigned>(h));
        EXPECT_EQ(decoded, tight) << "channels " << ch;
    }
}
#endif

TEST(WritePng, WritesFileOrFailsCleanly) {
    const auto dir = std::filesystem::temp_directory_path() / ("fog_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto px = gradient(8, 8, 3);
    const auto path = (dir / "shot.png").string();
    ASSERT_TRUE(eng::write_png(path, 8, 8, 3, px.data(), 24));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(file, eng::encode_png(8, 8, 3, px.data(), 24));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    EXPECT_FALSE(eng::write_png((dir / "missing" / "shot.png").string(), 8, 8, 3, px.data(), 24));
    std::filesystem::remove_all(dir);
}

}  // namespace
