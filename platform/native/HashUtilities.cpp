/*
 * Computes salted SHA-1 and MD5 digests as hexadecimal and an HMAC-SHA256 as Base64, all through
 * OpenSSL. The digest overloads pick the algorithm, turn byte vectors into views and meet in
 * Digest, which passes its raw bytes to Hex. The HMAC takes its own path through OpenSSL's
 * one-shot call. On both paths a failure reported by OpenSSL becomes a std::runtime_error.
 */
#include "platform/native/HashUtilities.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace ZunKit {

namespace {

std::string Hex(const unsigned char* digest, unsigned int size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2u);
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of the byte goes first: 0x3A gives '3', then 'a'.
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 0x0F];
    }
    return out;
}

std::string Digest(std::string_view data, std::string_view salt, HashAlgorithm algorithm)
{
    // Whatever is not SHA1 is hashed as MD5, so a new enumerator needs its own branch here.
    const EVP_MD* md = algorithm == HashAlgorithm::SHA1 ? EVP_sha1() : EVP_md5();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The chain stops at the first step that fails. Text and salt are fed in one after the other
    // with no separator, so "ab" with salt "c" hashes the same as "abc" without one.
    const bool ok = context && EVP_DigestInit_ex(context, md, nullptr) == 1 &&
                    EVP_DigestUpdate(context, data.data(), data.size()) == 1 &&
                    (salt.empty() || EVP_DigestUpdate(context, salt.data(), salt.size()) == 1) &&
                    EVP_DigestFinal_ex(context, digest, &size) == 1;
    // Freed before the throw, so the failing path releases it too; OpenSSL accepts a null context
    // here.
    EVP_MD_CTX_free(context);
    if (!ok) throw std::runtime_error("the hash could not be computed");
    return Hex(digest, size);
}

std::string_view View(const std::vector<std::uint8_t>& bytes)
{
    // The view borrows the vector's memory, so it must not outlive the vector; the callers here
    // use it within one expression.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

std::string HashUtilities::Sha1Hash(std::string_view text, std::string_view salt) { return Digest(text, salt, HashAlgorithm::SHA1); }
std::string HashUtilities::Sha1Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt)
{
    return Digest(View(bytes), salt, HashAlgorithm::SHA1);
}
std::string HashUtilities::Md5Hash(std::string_view text, std::string_view salt) { return Digest(text, salt, HashAlgorithm::MD5); }
std::string HashUtilities::Md5Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt)
{
    return Digest(View(bytes), salt, HashAlgorithm::MD5);
}
std::string HashUtilities::Hash(std::string_view text, std::string_view salt, HashAlgorithm algorithm)
{
    return Digest(text, salt, algorithm);
}
std::string HashUtilities::Hash(const std::vector<std::uint8_t>& bytes, std::string_view salt, HashAlgorithm algorithm)
{
    return Digest(View(bytes), salt, algorithm);
}

std::string HashUtilities::SHA256HMAC(std::string_view text, std::string_view key)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
              text.size(), mac, &size))
        throw std::runtime_error("the HMAC could not be computed");
    // Base64 writes 4 characters for each 3 bytes or part of them: the 32 bytes of SHA-256 give 4
    // * (34 / 3) = 4 * 11 = 44.
    std::string out(4 * ((size + 2) / 3), '\0');
    // EVP_EncodeBlock also writes a closing null, which falls on the string's own terminator; the
    // count it returns leaves that null out.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), mac, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

} // namespace ZunKit
