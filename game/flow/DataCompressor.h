// The saved game's text packing: UTF-8 text, compressed as a raw DEFLATE stream (no zlib or
// gzip wrapper; zlib's default level, a 15-bit window, memory level 8, default strategy),
// then Base64 (standard alphabet, padded, no line breaks).
//
// Unpacking stops at the first stage that fails and throws DataCompressorException naming
// it: Base64 (a character outside the alphabet, text ending inside a group), DEFLATE (not a
// raw DEFLATE stream, a stream cut short, bytes after its end, or more than
// MaxUnpackedBytes of text). Unpacked bytes that are not valid UTF-8 are passed on as they
// are; the JSON reader refuses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Flow {

enum class DataStage {
    Base64 = 0,
    Deflate = 1,
    Json = 2,
};

// "Base64", "DEFLATE", "JSON".
const char* ToString(DataStage stage);

class DataCompressorException : public std::runtime_error {
public:
    DataCompressorException(DataStage stage, const std::string& message) : std::runtime_error(message), stage_(stage) {}
    DataStage Stage() const { return stage_; }

private:
    DataStage stage_;
};

class DataCompressor {
public:
    // A saved game is a few kilobytes; a stream that unpacks beyond this is refused rather
    // than filling the memory.
    static constexpr std::size_t MaxUnpackedBytes = std::size_t{64} << 20;
    // The piece size in which streams are moved.
    static constexpr std::size_t ChunkSize = 4096;

    static std::string ZipStr2Str(std::string_view text);
    static std::string UnzipStr2Str(std::string_view text);
    static std::vector<std::uint8_t> ZipByte2Byte(std::span<const std::uint8_t> bytes);
    static std::vector<std::uint8_t> UnZipByte2Byte(std::span<const std::uint8_t> bytes);
};

} // namespace Brimrock::Flow
