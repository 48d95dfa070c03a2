// Mathf: approximate equality, rounding, wrapping, interpolation, springs and powers of two.
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace Engine {
namespace {

// Checks the scalar helpers of Mathf, mostly by running small tables of inputs with their expected
// results through loops that print the input on failure. Exact comparison is used where the result
// must be exact, and a float tolerance where rounding is expected. The tests share nothing but
// this constant, which lets the table for Approximately count in steps of the smallest float.
// SmoothDamp is the one helper here that carries state, through a velocity the caller keeps
// between frames.
constexpr float E = Mathf::Epsilon;

TEST(Mathf, ConstantsHaveTheEngineValues)
{
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
    // Epsilon is a denormal float, so it would compare equal to zero wherever denormals are
    // flushed to zero.
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_EQ(Mathf::Deg2Rad, 0.017453292f);
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad * Mathf::Rad2Deg, 1.0f);
    EXPECT_FLOAT_EQ(Mathf::PI, 3.14159265f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity) && Mathf::Infinity > 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::NegativeInfinity) && Mathf::NegativeInfinity < 0.0f);
}

TEST(Mathf, ApproximatelyIsRelativeWithAFloorOfEightEpsilon)
{
    struct Case { float a, b; bool expected; };
    // The tolerance is the larger of a millionth of the bigger magnitude and eight Epsilon. So 1
    // and 1.00001 differ by 1e-5, over the allowed 1e-6, while -4 and 3 Epsilon are 7 apart and
    // pass despite their signs.
    const Case cases[] = {
        {0.0f, 0.0f, true},
        {0.0f, 7.0f * E, true},
        {0.0f, 8.0f * E, false},          // the floor is exclusive
        {-4.0f * E, 3.0f * E, true},
        {1.0f, 1.0f + 1e-7f, true},
        {1.0f, 1.00001f, false},
        {1e6f, 1e6f + 0.5f, true},         // a millionth of a million is 1
        {1e6f, 1e6f + 2.0f, false},
        {-1.0f, 1.0f, false},
        {1e-30f, 2e-30f, false},           // tiny but far apart relatively
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected) << "symmetric: " << c.b << " vs " << c.a;
    }
}

TEST(Mathf, RoundingGoesHalfToEven)
{
    struct Case { float value; int round, floor, ceil; };
    // Only exact halves follow the even rule: 2.5 goes down to 2 and 3.5 up to 4, while 3.49 and
    // 3.51 simply go to the nearer integer.
    const Case cases[] = {
        {0.5f, 0, 0, 1},   {1.5f, 2, 1, 2},   {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},
        {-0.5f, 0, -1, 0}, {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {3.49f, 3, 3, 4},
        {3.51f, 4, 3, 4},  {-3.51f, -4, -4, -3}, {7.0f, 7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.round) << c.value;
        // Negative zero equals zero here, so the sign of the result for -0.5 is not pinned.
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.round)) << c.value;
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor) << c.value;
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil) << c.value;
    }
}

TEST(Mathf, RepeatPingPongAndDeltaAngleWrap)
{
    struct Case { float t, length, repeat, pingPong; };
    // Repeat floors, so a negative t wraps up into the range: -0.5 over length 2 gives -0.5 + 2 =
    // 1.5. PingPong has a period of twice the length: 5.5 wraps to 1.5 within 4 and stays on the
    // rising half, while 3 is on the falling half and gives 4 - 3 = 1.
    const Case cases[] = {
        {0.0f, 2.0f, 0.0f, 0.0f},  {1.5f, 2.0f, 1.5f, 1.5f}, {2.0f, 2.0f, 0.0f, 2.0f}, {3.0f, 2.0f, 1.0f, 1.0f},
        {5.5f, 2.0f, 1.5f, 1.5f},  {-0.5f, 2.0f, 1.5f, 0.5f}, {-1.0f, 2.0f, 1.0f, 1.0f}, {4.0f, 2.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << "Repeat " << c.t;
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << "PingPong " << c.t;
    }

    struct Angles { float current, target, delta; };
    // Results lie above -180 and up to 180 inclusive, so a half turn is positive whichever way it
    // is written. From 0 to 181 the short way is 181 - 360 = -179.
    const Angles angles[] = {
        {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f}, {0.0f, 180.0f, 180.0f}, {0.0f, -180.0f, 180.0f},
        {0.0f, 540.0f, 180.0f},  {90.0f, -90.0f, 180.0f}, {720.0f, 45.0f, 45.0f}, {0.0f, 181.0f, -179.0f},
    };
    for (const Angles& a : angles)
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(a.current, a.target), a.delta) << a.current << " -> " << a.target;
}

TEST(Mathf, InterpolationClampsWhereTheNameSaysSo)
{
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);

    struct Case { float a, b, value, expected; };
    // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75.
    const Case inverse[] = {
        {0.0f, 10.0f, 5.0f, 0.5f}, {0.0f, 10.0f, -5.0f, 0.0f}, {0.0f, 10.0f, 15.0f, 1.0f},
        {10.0f, 0.0f, 2.5f, 0.75f}, {2.0f, 2.0f, 5.0f, 0.0f},  // a == b gives 0, not NaN
    };
    for (const Case& c : inverse) EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.value), c.expected) << c.value;

    // The result is not wrapped back below 360: the short way is +20, and half of it added to 350
    // gives 360.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);  // the short way round, not 180
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // The curve is t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625 of the range of 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);

    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // A step of 50 is more than the 20 degrees left, so the target comes back as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(Mathf, MixedArgumentsPickTheFloatOverload)
{
    const float x = 1.5f;
    // These are settled at compile time. With just an all-int and an all-float overload, the call
    // with a float and two ints would be ambiguous, and an int result would cut fractions off.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(x, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Max(2, 2.5f)), float>);
    EXPECT_EQ(Mathf::Clamp(x, 0, 1), 1.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-0.25, 0.0, 1.0), 0.0f);
    EXPECT_EQ(Mathf::Max(2, 2.5f), 2.5f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, 9, 2}), 9);
    // An empty list gives 0 instead of reading a first element that is not there. The type is
    // spelled out because bare braces do not say which element type is meant.
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_EQ(Mathf::Abs(-2), 2);
    EXPECT_EQ(Mathf::Abs(-2.5), 2.5f);
}

TEST(Mathf, SignCountsZeroAsPositive)
{
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero is not less than zero, so it counts as positive as well; callers get 1 or -1
    // and no third value for zero.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershootAndHonoursMaxSpeed)
{
    const float dt = 1.0f / 60.0f;
    // SmoothDamp updates velocity through the reference on each call, so the same variable must be
    // passed from frame to frame.
    float value = 0.0f, velocity = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, dt);
        // ASSERT stops at the first overshoot instead of reporting every later frame. The 600
        // frames make ten seconds, over thirty times the smoothing time of 0.3.
        ASSERT_LE(value, 10.0f) << "overshot at frame " << frame;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);

    // Capped at 1 unit per second: one second of frames covers at most one unit.
    value = 0.0f;
    // Cleared together with the value, or the speed left from the first run would carry into the
    // capped one.
    velocity = 0.0f;
    for (int frame = 0; frame < 60; ++frame) value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.1f, 1.0f, dt);
    EXPECT_LE(value, 1.0f);
    // The lower bound shows that the cap limits the speed without stalling the movement.
    EXPECT_GT(value, 0.8f);

    // A zero step moves nothing and leaves a usable velocity.
    velocity = 2.0f;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 3.0f);
    // A velocity worked out as distance moved over dt would be 0 / 0 here, and the NaN would
    // spread into the next frame.
    EXPECT_TRUE(std::isfinite(velocity));

    // The angle form takes the short way: from 350 towards 10 it increases.
    float angleVelocity = 0.0f;
    const float next = Mathf::SmoothDampAngle(350.0f, 10.0f, angleVelocity, 0.3f, Mathf::Infinity, dt);
    EXPECT_GT(next, 350.0f);
    EXPECT_GT(angleVelocity, 0.0f);
}

TEST(Mathf, PowersOfTwo)
{
    struct Case { int value; bool isPower; int next, closest; };
    // Zero and negative input give 0. A tie goes to the larger power: 6 is 2 away from both 4 and
    // 8 and gives 8, while 5 is nearer to 4. For 100, 128 is 28 away and 64 is 36.
    const Case cases[] = {
        {0, false, 0, 0},  {1, true, 1, 1},   {2, true, 2, 2},     {3, false, 4, 4},     {5, false, 8, 4},
        {6, false, 8, 8},  {7, false, 8, 8},  {64, true, 64, 64},  {65, false, 128, 64}, {100, false, 128, 128},
        {-4, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.value), c.isPower) << c.value;
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
    }
}

TEST(Mathf, GammaCurvesInvertEachOther)
{
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.214041f, 1e-5f);
    EXPECT_NEAR(Mathf::LinearToGammaSpace(0.214041f), 0.5f, 1e-4f);
    // 0.01 falls on the straight part of the sRGB curve near black and the larger values on the
    // power part, so both branches make the round trip.
    for (float v : {0.0f, 0.01f, 0.2f, 0.7f, 1.0f})
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-4f) << v;
}

} // namespace
} // namespace Engine
