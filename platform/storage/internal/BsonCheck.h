// The structure of a BSON document, checked before the JSON package reads it.
//
// The package's reader recurses once per nesting level and takes sizes, terminating NULs
// and boolean bytes on trust, so a stored file could crash the process (tens of thousands
// of nested documents) or be read into a record that can never be written again (text
// that is not UTF-8). The check walks the bytes once, without recursing past the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Corvel::Internal {

// Deeper than any record the framework writes; the same limit as JSON text's.
constexpr int MaxBsonDepth = 256;

// Throws the package's parse error (nlohmann::json::parse_error, "parse error at byte N:
// ...") for the first fault: a document or array whose size field disagrees with its
// bytes, a string or document without its terminating NUL, a name without its NUL, a
// boolean byte other than 0 and 1, text that is not UTF-8, an element type the package
// cannot read, nesting deeper than MaxBsonDepth, or bytes after the top document.
void CheckBsonDocument(std::span<const std::uint8_t> bytes);

} // namespace Corvel::Internal
