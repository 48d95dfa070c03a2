// Guid: generation, parsing and text forms.
#include "engine/math/Guid.h"

#include <random>
#include <stdexcept>

namespace Engine {
namespace {

// Creates random ids, reads them from text and prints them, with the sixteen bytes in the order
// their digits appear. Parsing trims white space, strips one matching pair of brackets and picks
// the dashed or plain reading by length; the digit reader depends on that length to stay inside
// the text. The throwing parse wraps the one that returns a bool. Generation uses one random
// source per thread, so threads share no generator state and need no lock.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Only narrows the view, copying nothing; text that is all white space comes back empty.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Reads 32 hex digits, skipping dashes exactly where the 8-4-4-4-12 form has them when dashed.
bool ReadDigits(std::string_view text, bool dashed, Guid::Bytes& bytes)
{
    // There is no bounds test here: callers must pass 36 characters when dashed (32 digits and 4
    // dashes) and 32 otherwise.
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        // Each byte takes two digits, so bytes 4, 6, 8 and 10 start at digits 8, 12, 16 and 20,
        // just after a dash.
        if (dashed && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (text[pos] != '-') return false;
            ++pos;
        }
        const int hi = HexValue(text[pos]);
        const int lo = HexValue(text[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        // "7f" gives 7 * 16 + 15 = 127.
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    return pos == text.size();
}

std::mt19937_64& ThreadSource()
{
    // Seeded once per thread, on the first call there; later calls continue the same sequence.
    thread_local std::mt19937_64 source = [] {
        std::random_device device;
        std::seed_seq seeds{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seeds);
    }();
    return source;
}

} // namespace

Guid Guid::NewGuid()
{
    Bytes bytes{};
    std::mt19937_64& source = ThreadSource();
    const uint64_t high = source();
    const uint64_t low = source();
    for (int i = 0; i < 8; ++i) {
        // The highest byte goes first: i = 0 shifts by 56 and i = 7 by 0.
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(high >> (56 - 8 * i));
        bytes[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(low >> (56 - 8 * i));
    }
    // Replaces the high four bits and keeps the low ones, so 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4 (random)
    // Replaces the top two bits, so 0xFF becomes 0xBF and this byte's first digit is 8, 9, a or b.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

bool Guid::TryParse(std::string_view text, Guid& result)
{
    text = Trim(text);
    // 38 is the dashed form plus two brackets, so mixed brackets, or brackets around 32 plain
    // digits, are rejected.
    if (text.size() == 38 &&
        ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
        text = text.substr(1, 36);
    }
    Bytes bytes{};
    bool ok = false;
    if (text.size() == 36)
        ok = ReadDigits(text, true, bytes);
    else if (text.size() == 32)
        ok = ReadDigits(text, false, bytes);
    // On failure result keeps whatever the caller had in it.
    if (!ok) return false;
    result = Guid(bytes);
    return true;
}

Guid Guid::Parse(std::string_view text)
{
    Guid result;
    if (!TryParse(text, result)) throw std::invalid_argument("Unrecognized Guid format.");
    return result;
}

std::string Guid::ToString() const { return ToString("D"); }

std::string Guid::ToString(std::string_view format) const
{
    static constexpr char digits[] = "0123456789abcdef";
    bool dashes = true;
    const char* open = "";
    const char* close = "";
    if (format.empty() || format == "D" || format == "d") {
    } else if (format == "N" || format == "n") {
        dashes = false;
    } else if (format == "B" || format == "b") {
        open = "{";
        close = "}";
    } else if (format == "P" || format == "p") {
        open = "(";
        close = ")";
    } else {
        throw std::invalid_argument("Format string can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    }
    std::string text = open;
    for (int i = 0; i < 16; ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
        const uint8_t b = bytes_[static_cast<size_t>(i)];
        // High half first, so 0x4B prints as "4b" and parses back to the same byte.
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    text += close;
    return text;
}

} // namespace Engine
