#pragma once
#include <optional>
#include <string>

// Byte strings are std::string. Keys are used as given: 16, 24 or 32 bytes pick AES-128/192/256;
// other lengths fail (callers that pad keys do so themselves).
namespace eng::crypto {

std::optional<std::string> aes_cbc_encrypt(const std::string& key, const std::string& iv,
                                           const std::string& plain);
std::optional<std::string> aes_cbc_decrypt(const std::string& key, const std::string& iv,
                                           const std::string& cipher);
std::optional<std::string> aes_ecb_encrypt(const std::string& key, const std::string& plain);
std::optional<std::string> aes_ecb_decrypt(const std::string& key, const std::string& cipher);

std::string md5_hex(const std::string& data);  // lower-case hex
std::string base64_encode(const std::string& bytes);
std::optional<std::string> base64_decode(const std::string& text);  // none on a malformed text

}  // namespace eng::crypto
