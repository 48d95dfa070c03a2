/*
 * Checks the structure of a BSON document without building anything from it. Document walks the
 * elements of one document or array, and Value steps over a single value, calling Document again
 * for nested ones. Positions are offsets into the one span, and each nested call receives the end
 * of its parent's body as its limit, so an inner size cannot reach outside the parent. The first
 * fault throws and ends the check.
 */
#include "platform/storage/internal/BsonCheck.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace Corvel::Internal {

namespace {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsUtf8(const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // These bounds apply to the second byte only and are narrowed after four lead bytes. E0 80
        // 80 is overlong and fails because 80 is below A0; ED A0 80 is a surrogate and fails
        // because A0 is above 9F.
        std::uint8_t low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must precede the reads below, which would otherwise run past the end when a sequence is
        // cut off.
        if (n - i < length) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}

class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void Run()
    {
        // The root counts as level 1. A 5-byte document in a 7-byte buffer ends at 5 and is
        // refused for the 2 bytes after it.
        const std::size_t end = Document(0, bytes_.size(), 1, "the document");
        if (end != bytes_.size())
            Fail(end, std::to_string(bytes_.size() - end) + " bytes after the document");
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& what) const
    {
        throw nlohmann::json::parse_error::create(112, at, "syntax error while parsing BSON document: " + what, nullptr);
    }

    std::int64_t Int(std::size_t at, std::size_t limit, int bytes, const char* what) const
    {
        // The order of the tests matters: with limit below at, the unsigned subtraction would wrap
        // to a huge count.
        if (limit < at || limit - at < static_cast<std::size_t>(bytes)) Fail(at, std::string(what) + " is cut short");
        std::uint64_t v = 0;
        // Little-endian, so the last byte is shifted in first: 10 01 00 00 gives 0x110, which is
        // 272.
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | bytes_[at + static_cast<std::size_t>(i)];
        // Four-byte values pass through int32_t to keep their sign: FF FF FF FF becomes -1, which
        // the callers' length tests then refuse.
        return bytes == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(v)) : static_cast<std::int64_t>(v);
    }

    void Skip(std::size_t& at, std::size_t limit, std::size_t count, const char* what) const
    {
        if (limit < at || limit - at < count) Fail(at, std::string(what) + " runs past its document");
        at += count;
    }

    // The document or array at `at`, which must end by `limit`; its end.
    std::size_t Document(std::size_t at, std::size_t limit, int depth, const char* what)
    {
        // Tested on entry, before any byte is read, so the recursion between Document and Value is
        // bounded.
        if (depth > MaxBsonDepth) Fail(at, "nested deeper than " + std::to_string(MaxBsonDepth) + " levels");
        const std::int64_t size = Int(at, limit, 4, what);
        // Four size bytes and the closing NUL make 5 the minimum. Negative sizes also stop here,
        // which the unsigned cast below relies on.
        if (size < 5) Fail(at, std::string(what) + " has the size " + std::to_string(size) + ", less than 5");
        if (static_cast<std::uint64_t>(size) > limit - at)
            Fail(at, std::string(what) + " has the size " + std::to_string(size) + ", larger than its " +
                         std::to_string(limit - at) + " bytes");
        const std::size_t end = at + static_cast<std::size_t>(size);
        // Index of the closing NUL, and the limit for every element. With size 5 at offset 0, body
        // and p are both 4 and the loop does not run.
        const std::size_t body = end - 1;
        if (bytes_[body] != 0) Fail(body, std::string(what) + " does not end with its NUL");
        std::size_t p = at + 4;
        while (p < body) {
            const std::uint8_t type = bytes_[p++];
            if (type == 0) Fail(p - 1, std::string(what) + " ends before its size says");
            const std::size_t name = p;
            while (p < body && bytes_[p] != 0) ++p;
            // The scan stopped at the document's own closing NUL, which cannot also end a name.
            if (p == body) Fail(name, "an element name without its NUL");
            if (!IsUtf8(bytes_.data() + name, p - name)) Fail(name, "an element name that is not UTF-8");
            ++p;
            Value(type, p, body, depth);
        }
        return end;
    }

    void Value(std::uint8_t type, std::size_t& p, std::size_t limit, int depth)
    {
        switch (type) {
        case 0x01: Skip(p, limit, 8, "a number"); return;
        case 0x02: {
            const std::int64_t length = Int(p, limit, 4, "a string");
            // The length includes the trailing NUL: "ab" is stored with 3 and an empty string with
            // 1, so 0 is already an error.
            if (length < 1) Fail(p, "a string of length " + std::to_string(length));
            p += 4;
            const std::size_t start = p;
            Skip(p, limit, static_cast<std::size_t>(length), "a string");
            if (bytes_[p - 1] != 0) Fail(p - 1, "a string without its NUL");
            if (!IsUtf8(bytes_.data() + start, static_cast<std::size_t>(length) - 1)) Fail(start, "a string that is not UTF-8");
            return;
        }
        case 0x03: p = Document(p, limit, depth + 1, "a document"); return;
        case 0x04: p = Document(p, limit, depth + 1, "an array"); return;
        case 0x05: {
            const std::int64_t length = Int(p, limit, 4, "binary data");
            if (length < 0) Fail(p, "binary data of length " + std::to_string(length));
            // Steps over the four length bytes just read and the subtype byte, whose value is not
            // examined.
            Skip(p, limit, 5, "binary data");
            Skip(p, limit, static_cast<std::size_t>(length), "binary data");
            return;
        }
        case 0x08:
            // At the limit the next byte is the enclosing document's closing NUL, which would
            // otherwise pass for false.
            if (p >= limit) Fail(p, "a boolean runs past its document");
            if (bytes_[p] > 1) Fail(p, "a boolean byte " + std::to_string(bytes_[p]) + " (only 0 and 1 are booleans)");
            ++p;
            return;
        // Null has no value bytes, so p already stands at the next element.
        case 0x0A: return;
        case 0x10: Skip(p, limit, 4, "a number"); return;
        case 0x12: Skip(p, limit, 8, "a number"); return;
        // Other types are refused even where BSON defines them, because this walk has no rule for
        // their length.
        default: {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", type);
            Fail(p, std::string("an element of the unsupported type ") + code);
        }
        }
    }

    std::span<const std::uint8_t> bytes_;
};

} // namespace

void CheckBsonDocument(std::span<const std::uint8_t> bytes) { Checker(bytes).Run(); }

} // namespace Corvel::Internal
