// Color and Color32: conversions, colour spaces and text forms.
#include "engine/math/Color.h"

#include "engine/math/internal/Format.h"

#include <cmath>

namespace Engine {
namespace {

// Clamps before scaling, so HDR values above 1 become 255. Rounding instead of truncating lets a
// byte survive the trip through float and back.
uint8_t ToByte(float channel) { return static_cast<uint8_t>(std::round(Mathf::Clamp01(channel) * 255.0f)); }

} // namespace

Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f)
{
}

Color::operator Color32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

Color Color::Linear() const
{
    // Alpha passes through unchanged, since only the colour channels are gamma encoded.
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::Gamma() const
{
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

std::string Color::ToString() const { return MathInternal::FixedTuple("RGBA(", {r, g, b, a}, 3); }

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v)
{
    const float max = Mathf::Max(Mathf::Max(rgb.r, rgb.g), rgb.b);
    const float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = max - min;
    v = max;
    // Black has a maximum of 0 and would divide by zero; it gets saturation 0.
    s = max > 0.0f ? delta / max : 0.0f;
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    // The largest channel picks the base, 0, 2 or 4 sixths of the circle, and the other two shift
    // it by up to one sixth. For (1, 0, 0.5) this gives -0.5, then -0.083 after the division,
    // which wraps to about 0.917.
    if (max == rgb.r)
        h = (rgb.g - rgb.b) / delta;
    else if (max == rgb.g)
        h = 2.0f + (rgb.b - rgb.r) / delta;
    else
        h = 4.0f + (rgb.r - rgb.g) / delta;
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr)
{
    Color c(v, v, v, 1.0f);
    if (s > 0.0f) {
        const float sector = (h - std::floor(h)) * 6.0f;  // [0, 6)
        // A tiny negative hue can round up to sector 6.0; the remainder brings it back to sector
        // 0.
        const int i = static_cast<int>(sector) % 6;
        const float f = sector - std::floor(sector);
        const float p = v * (1.0f - s);
        // Hue 0.917 with s and v at 1 gives sector 5.5, so f is 0.5, p is 0 and q is 0.5. The
        // default case then returns (1, 0, 0.5).
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
        case 0: c = {v, t, p, 1.0f}; break;
        case 1: c = {q, v, p, 1.0f}; break;
        case 2: c = {p, v, t, 1.0f}; break;
        case 3: c = {p, q, v, 1.0f}; break;
        case 4: c = {t, p, v, 1.0f}; break;
        default: c = {v, p, q, 1.0f}; break;
        }
    }
    if (!hdr) {
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
    }
    return c;
}

std::string Color32::ToString() const { return MathInternal::IntTuple("RGBA(", {r, g, b, a}); }

Color32 Color32::LerpUnclamped(const Color32& x, const Color32& y, float t)
{
    auto channel = [t](uint8_t from, uint8_t to) {
        const float value = static_cast<float>(from) + static_cast<float>(to - from) * t;
        // An unclamped t can push the value outside a byte, and converting that would be
        // undefined. The cast truncates: halfway from 0 to 255 gives 127, where ToByte would round
        // to 128.
        return static_cast<uint8_t>(Mathf::Clamp(value, 0.0f, 255.0f));
    };
    return {channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a)};
}

} // namespace Engine
