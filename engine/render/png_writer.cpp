#include "engine/render/png_writer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace eng {
namespace {

const std::array<std::uint32_t, 256>& crc_table() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Deflate writes bits least significant first; Huffman codes go most significant bit first.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t value, int count) {
        acc_ |= static_cast<std::uint64_t>(value) << fill_;
        fill_ += count;
        while (fill_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    void code(std::uint32_t code, int length) {
        std::uint32_t rev = 0;
        for (int i = 0; i < length; ++i) rev |= ((code >> i) & 1u) << (length - 1 - i);
        bits(rev, length);
    }
    void flush() {
        if (fill_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_));
        acc_ = 0;
        fill_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    int fill_ = 0;
};

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_symbol(BitWriter& w, int sym) {
    if (sym < 144)
        w.code(0x30u + sym, 8);
    else if (sym < 256)
        w.code(0x190u + (sym - 144), 9);
    else if (sym < 280)
        w.code(static_cast<std::uint32_t>(sym - 256), 7);
    else
        w.code(0xC0u + (sym - 280), 8);
}

void put_match(BitWriter& w, int length, int distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    put_symbol(w, 257 + li);
    if (kLengthExtra[li]) w.bits(static_cast<std::uint32_t>(length - kLengthBase[li]), kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance) --di;
    w.code(static_cast<std::uint32_t>(di), 5);
    if (kDistExtra[di]) w.bits(static_cast<std::uint32_t>(distance - kDistBase[di]), kDistExtra[di]);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    const auto& t = crc_table();
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = t[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = adler & 0xFFFFu, b = adler >> 16;
    while (size > 0) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
        const std::size_t n = size < 5552 ? size : 5552;
        for (std::size_t i = 0; i < n; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
        data += n;
        size -= n;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> zlib_compress(const std::uint8_t* data, std::size_t size) {
    constexpr int kWindow = 32768;
    constexpr int kHashBits = 15;
    constexpr int kMaxChain = 32;
    constexpr int kMaxMatch = 258;

    std::vector<std::uint8_t> out;
    out.reserve(size / 4 + 64);
    out.push_back(0x78);  // deflate, 32 KiB window
    out.push_back(0x01);  // fastest level; 0x7801 is a multiple of 31 as the header check requires

    BitWriter w(out);
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes

    std::vector<int> head(1u << kHashBits, -1);
    std::vector<int> prev(kWindow, -1);
    auto hash_at = [&](std::size_t i) {
        const std::uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](std::size_t i) {
        if (i + 2 >= size) return;
        const auto h = hash_at(i);
        prev[i % kWindow] = head[h];
        head[h] = static_cast<int>(i);
    };

    std::size_t i = 0;
    while (i < size) {
        int best_len = 0, best_dist = 0;
        if (i + 2 < size) {
            const std::size_t limit = std::min<std::size_t>(kMaxMatch, size - i);
            int cand = head[hash_at(i)];
            for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
                const std::size_t dist = i - static_cast<std::size_t>(cand);
                if (dist > static_cast<std::size_t>(kWindow)) break;
                std::size_t len = 0;
                while (len < limit && data[cand + len] == data[i + len]) ++len;
                if (static_cast<int>(len) > best_len) {
                    best_len = static_cast<int>(len);
                    best_dist = static_cast<int>(dist);
                    if (len == limit) break;
                }
                const int next = prev[static_cast<std::size_t>(cand) % kWindow];
                if (next >= cand) break;  // the slot was reused by a newer position
                cand = next;
            }
        }
        if (best_len >= 3) {
            put_match(w, best_len, best_dist);
            for (int k = 0; k < best_len; ++k) insert(i + k);
            i += static_cast<std::size_t>(best_len);
        } else {
            put_symbol(w, data[i]);
            insert(i);
            ++i;
        }
    }
    put_symbol(w, 256);
    w.flush();
    put_u32(out, adler32(data, size));
    return out;
}

std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::uint8_t* pixels,
                                     std::size_t stride) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return {};
    const std::size_t row = static_cast<std::size_t>(width) * channels;

    // Each row gets the filter whose output has the smallest sum of magnitudes, the usual heuristic.
    std::vector<std::uint8_t> raw((row + 1) * height);
    std::vector<std::uint8_t> trial[5];
    for (auto& t : trial) t.resize(row);
    const std::vector<std::uint8_t> zero_row(row, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* cur = pixels + stride * y;
        const std::uint8_t* up = y > 0 ? pixels + stride * (y - 1) : zero_row.data();
        long best_score = -1;
        int best = 0;
        for (int f = 0; f < 5; ++f) {
            long score = 0;
            for (std::size_t x = 0; x < row; ++x) {
                const int a = x >= static_cast<std::size_t>(channels) ? cur[x - channels] : 0;
                const int b = up[x];
                const int c = x >= static_cast<std::size_t>(channels) ? up[x - channels] : 0;
                int pred = 0;
                switch (f) {
                    case 1:
                        pred = a;
                        break;
                    case 2:
                        pred = b;
                        break;
                    case 3:
                        pred = (a + b) / 2;
                        break;
                    case 4:
                        pred = paeth(a, b, c);
                        break;
                    default:
                        break;
                }
                const auto v = static_cast<std::uint8_t>(cur[x] - pred);
                trial[f][x] = v;
                score += v < 128 ? v : 256 - v;
            }
            if (best_score < 0 || score < best_score) {
                best_score = score;
                best = f;
            }
        }
        std::uint8_t* dst = raw.data() + (row + 1) * y;
        dst[0] = static_cast<std::uint8_t>(best);
        std::copy(trial[best].begin(), trial[best].end(), dst + 1);
    }

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(width));
    put_u32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.push_back(8);                                                 // bits per channel
    ihdr.push_back(static_cast<std::uint8_t>(channels == 4 ? 6 : 2));  // RGBA or RGB
    ihdr.push_back(0);                                                 // deflate
    ihdr.push_back(0);                                                 // adaptive filtering
    ihdr.push_back(0);                                                 // no interlace
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", zlib_compress(raw.data(), raw.size()));
    put_chunk(png, "IEND", {});
    return png;
}

bool write_png(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels,
               std::size_t stride) {
    const auto png = encode_png(width, height, channels, pixels, stride);
    if (png.empty()) return false;
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed) {
        std::filesystem::rename(tmp, path, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace eng
