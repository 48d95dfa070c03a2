// Color (float RGBA) and Color32 (byte RGBA).
//
// Color == is approximate like Vector4; Color32 == is exact. Color to Color32 clamps each
// channel to [0, 1], scales by 255 and rounds half away from zero (roundf); Color32 to Color
// divides by 255. A default Color is (0, 0, 0, 0), i.e. clear.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Engine {

// Defines a float colour and a byte colour that convert into each other without a cast. The float
// type also converts to and from Vector4, and takes its equality from there. Its arithmetic works
// on alpha exactly as on red, green and blue and clamps nothing, so results can leave [0, 1]. The
// clamped blends limit t and hand the rest to the unclamped ones. Color names Color32 in its
// conversions before that type is defined, hence this declaration.
struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Leaves the colour opaque, unlike the default constructor: Color(0, 0, 0) has alpha 1,
    // Color() has alpha 0.
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr operator Vector4() const { return {r, g, b, a}; }
    // Color32 is still incomplete here, so these two conversions can be declared but their bodies
    // must come after its definition.
    Color(const Color32& c);
    operator Color32() const;

    // A class cannot hold constexpr members of its own type while it is incomplete, so these are
    // declared const and get their constexpr values below the structs.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;  // (1, 0.92, 0.016, 1): the engine's warmer yellow
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    // Returns a reference, so writing through the index changes the channel. An index outside 0 to
    // 3 throws.
    float& operator[](int index)
    {
        switch (index) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: throw std::out_of_range("Invalid Color index!");
        }
    }
    // Casts const away to reuse the switch above. It only reads and returns a copy, so a constant
    // such as white can be indexed.
    float operator[](int index) const { return const_cast<Color&>(*this)[index]; }

    // Perceived brightness (0.299, 0.587, 0.114 weights).
    constexpr float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out: (0.2, 0.7, 0.5, 1) gives 0.7. The result passes 1 when a channel does.
    constexpr float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // The colour with its RGB moved from sRGB to linear space (alpha untouched), and back.
    Color Linear() const;
    Color Gamma() const;

    // "RGBA(1.000, 0.000, 0.000, 1.000)".
    std::string ToString() const;

    friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    // Alpha is multiplied too, so tinting one half-transparent colour with another gives alpha 0.5
    // * 0.5 = 0.25.
    friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    // Scales alpha as well: white * 0.5 is a half-transparent grey, not an opaque one.
    friend constexpr Color operator*(const Color& x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator*(float d, const Color& x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator/(const Color& x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    Color& operator+=(const Color& y) { *this = *this + y; return *this; }
    Color& operator-=(const Color& y) { *this = *this - y; return *this; }
    Color& operator*=(const Color& y) { *this = *this * y; return *this; }
    Color& operator*=(float d) { *this = *this * d; return *this; }
    friend constexpr bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }

    // With t = 1.5 this blends as for t = 1, while the unclamped form goes on past y.
    static constexpr Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t)
    {
        // With r going from 0.2 to 0.6, t = 0.5 gives 0.4 and t = 1.5 gives 0.8.
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Hue, saturation and value each in [0, 1]; a grey has hue 0 and saturation 0.
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Alpha is 1. hdr = false clamps the result to [0, 1]; hue wraps.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Same contract as the Color indexer: a writable reference, and an exception outside 0 to 3.
    uint8_t& operator[](int index)
    {
        switch (index) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: throw std::out_of_range("Invalid Color32 index!");
        }
    }
    uint8_t operator[](int index) const { return const_cast<Color32&>(*this)[index]; }

    // "RGBA(255, 0, 0, 255)".
    std::string ToString() const;

    friend constexpr bool operator==(const Color32& x, const Color32& y) = default;

    // Channels interpolated and truncated towards zero.
    static Color32 Lerp(const Color32& x, const Color32& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t);
};

// Being inline, each constant is one object shared by all sources that include this header, and
// constexpr lets it be used in constant expressions.
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// Green is 235 / 255 and blue 4 / 255, so the byte form is (255, 235, 4, 255).
inline constexpr Color Color::yellow{1.0f, 0.921568632f, 0.0156862754f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
// 0.5 * 255 is 127.5, which rounds to 128 in bytes.
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
// Differs from black in alpha alone.
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace Engine
