/*
 * Encrypts and decrypts byte strings with AES through OpenSSL, and provides MD5 hex digests and
 * base64 text. The four AES functions differ only in mode and direction: each picks a cipher from
 * the key length and hands it to one shared routine that does the whole pass. Failures come back
 * as an empty optional, or as an empty string from the digest, never as an exception of this
 * code's own.
 */
#include "engine/crypto.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace eng::crypto {
namespace {

// Null for an unsupported key length; run_cipher turns that into an empty result, so callers need
// no check of their own.
const EVP_CIPHER* pick_cipher(size_t key_len, bool cbc) {
    switch (key_len) {
        case 16:
            return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

// One EVP pass with PKCS#7 padding (OpenSSL's default). Decryption fails on bad padding, which is how a
// wrong key usually shows.
std::optional<std::string> run_cipher(const EVP_CIPHER* cipher, const std::string& key, const std::string* iv,
                                      const std::string& in, bool encrypt) {
    if (!cipher) return std::nullopt;
    // The AES block size. OpenSSL takes a bare pointer and would read 16 bytes whatever the string
    // holds, so a shorter IV must be stopped here. ECB passes a null iv and skips this.
    if (iv && iv->size() != 16) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = iv ? reinterpret_cast<const unsigned char*>(iv->data()) : nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
    // EVP lengths are int, so the input plus its 32 spare bytes must stay within INT32_MAX.
    if (in.size() > static_cast<size_t>(INT32_MAX) - 32) return std::nullopt;
    // Padding adds 1 to 16 bytes when encrypting, so 32 spare bytes are enough: a 16-byte input
    // becomes 32 bytes, a 5-byte one 16.
    std::string out(in.size() + 32, '\0');
    int n1 = 0;
    int n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // The final call writes the last block after the n1 bytes already produced, and when
    // decrypting it is where the padding is checked. Only after it is the true length, n1 + n2,
    // known.
    if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) return std::nullopt;
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// Gives the symbol's 6-bit value, or -1 for anything outside the alphabet, '=' included;
// base64_decode relies on that to reject misplaced padding.
int b64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> aes_cbc_encrypt(const std::string& key, const std::string& iv,
                                           const std::string& plain) {
    return run_cipher(pick_cipher(key.size(), true), key, &iv, plain, true);
}
std::optional<std::string> aes_cbc_decrypt(const std::string& key, const std::string& iv,
                                           const std::string& cipher) {
    // Padded ciphertext is whole blocks and at least one, since even an empty plaintext encrypts
    // to 16 bytes.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return run_cipher(pick_cipher(key.size(), true), key, &iv, cipher, false);
}
std::optional<std::string> aes_ecb_encrypt(const std::string& key, const std::string& plain) {
    return run_cipher(pick_cipher(key.size(), false), key, nullptr, plain, true);
}
std::optional<std::string> aes_ecb_decrypt(const std::string& key, const std::string& cipher) {
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return run_cipher(pick_cipher(key.size(), false), key, nullptr, cipher, false);
}

std::string md5_hex(const std::string& data) {
    // Fetched once and one context per thread: the implicit fetch of EVP_md5() and a fresh context on
    // every call cost more than hashing a short text, and every report signs one.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    // Reused across calls on a thread; the init below restarts it for each digest.
    thread_local std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                             EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (!md5 || !ctx || EVP_DigestInit_ex2(ctx.get(), md5, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first: byte 0x4d gives "4d".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string base64_encode(const std::string& bytes) {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Exact output size, rounding up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes of 0x80 and above from sign-extending over their
        // neighbours.
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(table[(v >> 18) & 63]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(table[(v >> 6) & 63]);
        out.push_back(table[v & 63]);
    }
    size_t rest = bytes.size() - i;
    // One byte left fills two symbols, the second with four zero bits: "M" (77) splits into 19 and
    // 16, giving "TQ==".
    if (rest == 1) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(table[(v >> 18) & 63]);
        out.push_back(table[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(table[(v >> 18) & 63]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(table[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// Strict: length a multiple of four, padding only at the end, no white space, and the unused bits of the
// last symbol zero, so every byte string has exactly one accepted text.
std::optional<std::string> base64_decode(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        if (last) {
            // Only the final group may be padded. An '=' anywhere else reaches b64_value and fails
            // the decode.
            if (text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        }
        int v[4];
        for (int j = 0; j < 4; ++j) {
            if (j >= 4 - pad) {
                v[j] = 0;
                continue;
            }
            v[j] = b64_value(static_cast<unsigned char>(text[i + j]));
            if (v[j] < 0) return std::nullopt;
        }
        unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((n >> 16) & 255));
        if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 255));
        if (pad < 1) out.push_back(static_cast<char>(n & 255));
        // With two pads, the low four bits of the second symbol carry no data: "TQ==" (16) passes,
        // "TR==" (17) is refused. With one pad, it is the low two bits of the third.
        if (pad == 2 && (v[1] & 15) != 0) return std::nullopt;
        if (pad == 1 && (v[2] & 3) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace eng::crypto
