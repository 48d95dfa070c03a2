// Text for the snapshot canvas, built from the quads of the public-domain easy font.
#include "engine/render/internal/Raster.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Engine::Internal {

namespace {

// Decodes one UTF-8 code point and moves `i` past it; malformed bytes count as one each.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    std::uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return cp;
}

bool Printable(std::uint32_t cp) { return cp >= 32 && cp <= 126; }

// Font units a glyph moves the pen; unknown letters are drawn as boxes of a digit's width.
float Advance(std::uint32_t cp)
{
    if (Printable(cp)) return static_cast<float>(stb_easy_font_charinfo[cp - 32].advance & 15);
    if (cp == '\t') return 4.0f * static_cast<float>(stb_easy_font_charinfo['0' - 32].advance & 15);
    return 6.0f;
}

} // namespace

float Raster::TextWidth(std::string_view text, int scale)
{
    float widest = 0.0f, line = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
        } else if (cp != '\r') {
            line += Advance(cp);
        }
    }
    return std::max(widest, line) * static_cast<float>(std::max(1, scale));
}

float Raster::Text(const Vector2& topLeft, std::string_view text, const Color& color, int scale)
{
    const float s = static_cast<float>(std::max(1, scale));
    float penX = 0.0f, penY = 0.0f, widest = 0.0f;
    // One glyph of quads at most (four vertices of 16 bytes each).
    char vertices[64 * 64];
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, penX);
            penX = 0.0f;
            penY += kLineUnits;
            continue;
        }
        if (cp == '\r') continue;
        if (Printable(cp) && cp != ' ') {
            char glyph[2] = {static_cast<char>(cp), 0};
            const int quads = stb_easy_font_print(0.0f, 0.0f, glyph, nullptr, vertices, sizeof(vertices));
            for (int q = 0; q < quads; ++q) {
                float v[16];
                std::memcpy(v, vertices + q * 64, sizeof(v));
                // Corners 0 and 2 of each quad are opposite.
                const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
                FillRect(topLeft.x + (penX + x0) * s, topLeft.y + (penY + y0) * s, topLeft.x + (penX + x1) * s,
                         topLeft.y + (penY + y1) * s, color);
            }
        } else if (!Printable(cp) && cp != '\t') {
            StrokeRect(topLeft.x + (penX + 0.5f) * s, topLeft.y + (penY + 1.0f) * s, topLeft.x + (penX + 4.5f) * s,
                       topLeft.y + (penY + 8.0f) * s, color, s);
        }
        penX += Advance(cp);
    }
    return std::max(widest, penX) * s;
}

} // namespace Engine::Internal
