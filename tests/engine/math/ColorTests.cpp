// Color and Color32: byte conversion, HSV, interpolation and the named colours.
#include "engine/math/Color.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(Color, ToBytesClampsScalesAndRounds)
{
    // The channel is clamped to 0..1, multiplied by 255 and rounded to the nearest byte: 0.5 gives
    // 127.5 and so 128, 2.4 / 255 gives 2 and 2.6 / 255 gives 3.
    struct Case { float channel; uint8_t byte; };
    const Case cases[] = {{0.0f, 0},   {1.0f, 255},        {0.5f, 128},          {-0.2f, 0},
                          {1.7f, 255}, {0.2f, 51},         {100.0f / 255.0f, 100}, {0.999f, 255},
                          {0.001f, 0}, {2.6f / 255.0f, 3}, {2.4f / 255.0f, 2}};
    for (const Case& c : cases) {
        const Color32 b = Color(c.channel, c.channel, c.channel, c.channel);
        EXPECT_EQ(b, Color32(c.byte, c.byte, c.byte, c.byte)) << c.channel;
    }
    // Every byte survives the trip through float.
    for (int v = 0; v < 256; ++v) {
        // The loop counts in int because a uint8_t is always below 256 and would never end it.
        const uint8_t byte = static_cast<uint8_t>(v);
        const Color c = Color32(byte, 0, 255, byte);
        const Color32 back = c;
        EXPECT_EQ(back, Color32(byte, 0, 255, byte)) << v;
    }
    const Color fromBytes = Color32(51, 255, 0, 255);
    EXPECT_EQ(fromBytes, Color(0.2f, 1, 0, 1));
}

TEST(Color, HsvRoundTrips)
{
    // Hue is a fraction of the full circle, so 30 degrees is 30 / 360. For (0.2, 0.4, 0.4) the
    // value is the maximum, 0.4, and the saturation is (0.4 - 0.2) / 0.4 = 0.5. Greys and black
    // have no hue of their own and must give 0, not the result of a division by zero.
    struct Case { Color rgb; float h, s, v; };
    const Case cases[] = {
        {Color::red, 0.0f, 1, 1},
        {Color::green, 1.0f / 3.0f, 1, 1},
        {Color::blue, 2.0f / 3.0f, 1, 1},
        {Color(1, 0.5f, 0), 30.0f / 360.0f, 1, 1},
        {Color(1, 0, 0.5f), 330.0f / 360.0f, 1, 1},
        {Color(0.5f, 0.5f, 0.5f), 0.0f, 0, 0.5f},
        {Color(0.2f, 0.4f, 0.4f), 0.5f, 0.5f, 0.4f},
        {Color::black, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        // These start outside the valid range so that an output left unwritten fails the checks.
        float h = -1, s = -1, v = -1;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f) << c.rgb.ToString();
        EXPECT_NEAR(s, c.s, 1e-5f) << c.rgb.ToString();
        EXPECT_NEAR(v, c.v, 1e-5f) << c.rgb.ToString();
        EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb) << c.rgb.ToString();
    }
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red);          // hue wraps
    EXPECT_EQ(Color::HSVToRGB(0, 0, 2, true), Color(2, 2, 2, 1));  // HDR keeps the overbright value
    // Without the HDR flag the value of 2 is cut to 1.
    EXPECT_EQ(Color::HSVToRGB(0, 0, 2, false), Color::white);
}

TEST(Color, ArithmeticLerpAndNamedColours)
{
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);
    // Alpha is extrapolated along with the colour: 0 + (1 - 0) * 2 = 2.
    EXPECT_EQ(Color::LerpUnclamped(Color::clear, Color::white, 2.0f), Color(2, 2, 2, 2));
    EXPECT_EQ(Color(0.5f, 1, 0, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.25f, 0.5f, 0, 0.5f));
    EXPECT_EQ(Color::white * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    // Sums aren't clamped, and the two opaque alphas add up to 2.
    EXPECT_EQ(Color::red + Color::blue, Color(1, 0, 1, 2));
    EXPECT_EQ(Color(0.3f, 0.3f, 0.3f) , Color(0.3f + 1e-6f, 0.3f, 0.3f));  // approximate ==

    EXPECT_EQ(Color::gray, Color::grey);
    // The named yellow isn't the pure (1, 1, 0).
    EXPECT_EQ(Color::yellow, Color(1, 0.921568632f, 0.0156862754f, 1));
    EXPECT_EQ(Color::clear.a, 0.0f);
    EXPECT_EQ(Color(1, 2, 3).a, 1.0f);
    // A default colour is fully transparent, while the three-argument form above is opaque.
    EXPECT_EQ(Color(), Color::clear);
    EXPECT_FLOAT_EQ(Color::white.Grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color(0.2f, 0.9f, 0.4f).MaxColorComponent(), 0.9f);
    // Byte interpolation drops the fraction, so 127.5 becomes 127, whereas the float conversion
    // rounds it up to 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(127, 50, 5, 127));
}

} // namespace
} // namespace Engine
