// Hashes of texts and bytes with an optional salt, as lower-case hexadecimal (two digits
// per byte), and the Base64 HMAC-SHA256 of a text. Texts are taken as their UTF-8 bytes;
// a salt is appended to the bytes before hashing (an empty salt appends nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZunKit {

enum class HashAlgorithm { SHA1, MD5 };

class HashUtilities {
public:
    static std::string Sha1Hash(std::string_view text, std::string_view salt = {});
    static std::string Sha1Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt = {});
    static std::string Md5Hash(std::string_view text, std::string_view salt = {});
    static std::string Md5Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt = {});
    static std::string Hash(std::string_view text, std::string_view salt, HashAlgorithm algorithm);
    static std::string Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt, HashAlgorithm algorithm);
    // Base64 (with padding, no line breaks) of the HMAC-SHA256 of `text` under `key`.
    static std::string SHA256HMAC(std::string_view text, std::string_view key);
};

} // namespace ZunKit
