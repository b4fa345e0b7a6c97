/*
 * Compares AES in ECB and CBC mode, MD5 and Base64 with known answers from a JSON file, then feeds
 * the AES and Base64 functions malformed input that they must refuse. Binary vectors are stored as
 * hex, so they pass through a decoder on the way in and an encoder before comparison. AES calls
 * return a value that may be empty, which is why each test asserts on it before dereferencing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/crypto.h"

namespace {

using namespace eng::crypto;
using nlohmann::json;

// Takes two digits at a time, so "0aff" gives the bytes 0x0a and 0xff. An odd last digit is
// dropped and an empty string gives an empty result.
std::string unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}
std::string hex(const std::string& b) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps both table indexes within 0 to 15; a negative char would index
    // before the table.
    for (unsigned char c : b) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Parsed once, on first use, then shared by the tests. The reference is const, so a lookup cannot
// add a key and each name used must exist in the file.
const json& vectors() {
    static const json v = [] {
        std::ifstream in(std::string(FOGBOUND_TEST_DATA) + "/net_vectors.json");
        return json::parse(in);
    }();
    return v;
}

// The published vectors are unpadded; with PKCS#7 a full final block adds one block of 0x10 bytes, so the
// output must start with the vector and decrypt back to the plaintext.
TEST(Crypto, AesEcbMatchesFips197ForEachKeySize) {
    for (const auto& v : vectors()["fips197"]) {
        std::string key = unhex(v["key"]);
        auto c = aes_ecb_encrypt(key, unhex(v["plain"]));
        ASSERT_TRUE(c) << key.size();
        ASSERT_EQ(c->size(), 32u);
        EXPECT_EQ(hex(c->substr(0, 16)), v["cipher"].get<std::string>()) << key.size() * 8 << "-bit key";
        EXPECT_EQ(aes_ecb_decrypt(key, *c), unhex(v["plain"]));
    }
}

// Four blocks are needed to see chaining, since in a single CBC block only the IV takes part. The
// first 64 bytes are those blocks; the padding block after them is cut off.
TEST(Crypto, AesModesMatchSp800_38a) {
    const auto& e = vectors()["sp800_38a_ecb"];
    auto ce = aes_ecb_encrypt(unhex(e["key"]), unhex(e["plain"]));
    ASSERT_TRUE(ce);
    EXPECT_EQ(hex(ce->substr(0, 64)), e["cipher"].get<std::string>());
    const auto& c = vectors()["sp800_38a_cbc"];
    auto cc = aes_cbc_encrypt(unhex(c["key"]), unhex(c["iv"]), unhex(c["plain"]));
    ASSERT_TRUE(cc);
    EXPECT_EQ(hex(cc->substr(0, 64)), c["cipher"].get<std::string>());
    EXPECT_EQ(aes_cbc_decrypt(unhex(c["key"]), unhex(c["iv"]), *cc), unhex(c["plain"]));
}

TEST(Crypto, PaddedCbcAndEcbMatchIndependentlyComputedTexts) {
    for (const auto& v : vectors()["vl_cipher"]) {
        std::string key = v["key"];
        // One string serves as key and IV, so it must be 16 bytes long to fit the IV.
        auto c = aes_cbc_encrypt(key, key, v["text"].get<std::string>());
        ASSERT_TRUE(c);
        EXPECT_EQ(base64_encode(*c), v["base64"].get<std::string>()) << v["text"];
    }
    for (const auto& v : vectors()["sdk_cipher"]) {
        auto c = aes_ecb_encrypt(v["padded_key"].get<std::string>(), v["text"].get<std::string>());
        ASSERT_TRUE(c);
        EXPECT_EQ(base64_encode(*c), v["base64"].get<std::string>());
    }
}

TEST(Crypto, AesRefusesBadKeysAndBrokenCiphertext) {
    std::string key(16, 'k');
    EXPECT_FALSE(aes_cbc_encrypt(std::string(15, 'k'), key, "x"));
    EXPECT_FALSE(aes_cbc_encrypt(key, std::string(8, 'v'), "x"));
    EXPECT_FALSE(aes_ecb_encrypt("", "x"));
    // These 31 bytes are padded to 32, so dropping one byte below leaves a length that is no
    // multiple of 16.
    auto c = aes_cbc_encrypt(key, key, "some text that spans two blocks");
    ASSERT_TRUE(c);
    EXPECT_FALSE(aes_cbc_decrypt(key, key, c->substr(0, c->size() - 1)));  // not whole blocks
    EXPECT_FALSE(aes_cbc_decrypt(key, key, ""));
    EXPECT_FALSE(aes_cbc_decrypt(std::string(16, 'w'), std::string(16, 'w'), *c));  // padding check fails
}

TEST(Crypto, Md5MatchesRfc1321) {
    for (const auto& v : vectors()["md5"])
        EXPECT_EQ(md5_hex(v[0].get<std::string>()), v[1].get<std::string>());
}

TEST(Crypto, Base64MatchesRfc4648BothWays) {
    for (const auto& v : vectors()["base64"]) {
        EXPECT_EQ(base64_encode(v[0].get<std::string>()), v[1].get<std::string>());
        EXPECT_EQ(base64_decode(v[1].get<std::string>()), v[0].get<std::string>());
    }
    // All 256 byte values cover zero bytes and those above 127. As 256 is 85 * 3 + 1, the text
    // also ends in padding.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

// "Zg==" is the one accepted spelling of "f". "Zh==" carries the same byte but has a leftover bit
// set, so it must fail too.
TEST(Crypto, Base64DecodeIsStrict) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm9v\n", " Zm9v", "Zm=v",
                            "====", "Zg==Zg==", "Zm9v!A==", "Zm-_"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

}  // namespace
