/*
 * Turns outside text into a bounded quote in one forward pass. For each position the loop asks
 * SequenceLength for a whole code point, then either copies its bytes or writes an escape. A byte
 * that starts no valid sequence is escaped alone and scanning resumes at the next byte, so one bad
 * byte doesn't swallow the good text after it. The limit counts input characters, so a result full
 * of escapes is longer than maxChars.
 */
#include "engine/log/Excerpt.h"

#include <algorithm>
#include <cstdint>

namespace Engine {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the valid UTF-8 sequence at `at` (1-4), or 0 when the byte there starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so its bytes are escaped one at
    // a time, each using up one character of the limit.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80, so both bytes end up
    // escaped instead of passing as a slash. Surrogates and values past 0x10FFFF are refused too.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string Excerpt(std::string_view text, std::size_t maxChars)
{
    std::string out;
    out.reserve(std::min<std::size_t>(text.size(), maxChars * 4) + 24);
    std::size_t at = 0;
    std::size_t chars = 0;
    while (at < text.size() && chars < maxChars) {
        std::uint32_t codePoint = 0;
        const std::size_t length = SequenceLength(text, at, codePoint);
        ++chars;
        if (length == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (codePoint == '\n') out += "\\n";
        else if (codePoint == '\r') out += "\\r";
        else if (codePoint == '\t') out += "\\t";
        else if (codePoint == '\\') out += "\\\\";
        else if (codePoint < 0x20 || codePoint == 0x7F) AppendByteEscape(out, static_cast<unsigned char>(codePoint));
        else if (codePoint >= 0x80 && codePoint <= 0x9F) {
            // C1 controls: some terminals act on them as on ESC sequences.
            for (std::size_t i = 0; i < length; ++i) AppendByteEscape(out, static_cast<unsigned char>(text[at + i]));
        } else
            out.append(text.substr(at, length));
        at += length;
    }
    // Bytes remain only when the limit ended the loop, so a text of exactly maxChars characters
    // gets no suffix.
    if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

} // namespace Engine
