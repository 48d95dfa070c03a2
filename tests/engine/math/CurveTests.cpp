// AnimationCurve and Gradient: Hermite segments, steps, wrap modes, key bookkeeping, colour keys.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A changed number stops the build here. Once and Clamp share the value 1, so no code can tell
// them apart, and a switch can't have a case for both.
static_assert(static_cast<int>(WrapMode::Default) == 0 && static_cast<int>(WrapMode::Once) == 1 &&
              static_cast<int>(WrapMode::Clamp) == 1 && static_cast<int>(WrapMode::Loop) == 2 &&
              static_cast<int>(WrapMode::PingPong) == 4 && static_cast<int>(WrapMode::ClampForever) == 8);

struct Sample { float time, value; };

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples, const char* name)
{
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-5f) << name << " at " << s.time;
}

// With flat tangents u = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625. In the scaled case t =
// 0.5 is also u = 0.25, as the segment is 2 long. The tangents then add 0.28125 - 0.09375 to the
// 0.3125 from the end values, exactly 0.5; unscaled they would give 0.40625.
TEST(AnimationCurve, HermiteSegmentsUseTangentsScaledBySegmentLength)
{
    // Flat tangents: the smoothstep polynomial 3u^2 - 2u^3.
    ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 1),
                  {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}}, "ease");
    // Slope-1 tangents over a segment of length 2 draw a straight line only if scaled by 2.
    ExpectSamples(AnimationCurve({Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)}),
                  {{0.5f, 0.5f}, {1, 1}, {1.5f, 1.5f}}, "scaled");
    // The slope is (9 - 1) / 4 = 2, so one unit after the start the value is 1 + 2 = 3.
    ExpectSamples(AnimationCurve::Linear(0, 1, 4, 9), {{0, 1}, {1, 3}, {3, 7}, {4, 9}}, "linear");
    ExpectSamples(AnimationCurve::Constant(0, 5, 2.5f), {{-1, 2.5f}, {2, 2.5f}, {9, 2.5f}}, "constant");
    // Three keys: each segment on its own.
    ExpectSamples(AnimationCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(3, -1)}),
                  {{0.5f, 0.5f}, {1, 1}, {2, 0}, {2.5f, -0.6875f}}, "three keys");
}

TEST(AnimationCurve, InfiniteTangentMakesAStep)
{
    // An infinite outgoing tangent holds the left key's value over the whole segment, and the new
    // value appears only at the next key's exact time. Such a segment can't go through the
    // polynomial, where infinity times zero is NaN.
    const AnimationCurve outStep({Keyframe(0, 0, 0, kInf), Keyframe(1, 1, 0, 0), Keyframe(2, 3)});
    ExpectSamples(outStep, {{0, 0}, {0.5f, 0}, {0.999f, 0}, {1, 1}}, "out step");
    // The incoming tangent of the right key has the same effect on its own, and a negative
    // infinity works as well.
    const AnimationCurve inStep({Keyframe(0, 4), Keyframe(1, 1, -kInf, 0)});
    ExpectSamples(inStep, {{0.5f, 4}, {1, 1}}, "in step");
}

TEST(AnimationCurve, WrapModesOutsideTheKeys)
{
    // The first key is not at 0, so wrapping that forgets to measure from the first key gives
    // wrong values.
    AnimationCurve curve = AnimationCurve::Linear(1, 0, 2, 1);  // keys at t = 1 and 2
    ExpectSamples(curve, {{-5, 0}, {0.5f, 0}, {2.5f, 1}, {40, 1}}, "default holds");

    struct Case { WrapMode mode; std::vector<Sample> samples; };
    // The keys span one unit from t = 1. Loop takes 2.25 to 1.25, and 0.75 to 1.75. PingPong runs
    // the second pass backwards, so 2.25 mirrors to 1.75 and gives 0.75, while 3.25 is in a
    // forward pass again and gives 0.25. Before the first key it mirrors too: 0.75 becomes 1.25.
    const Case cases[] = {
        {WrapMode::Loop, {{2.25f, 0.25f}, {3.5f, 0.5f}, {0.75f, 0.75f}, {-0.5f, 0.5f}}},
        {WrapMode::PingPong, {{2.25f, 0.75f}, {3.25f, 0.25f}, {0.75f, 0.25f}, {-0.25f, 0.75f}}},
        {WrapMode::Clamp, {{2.25f, 1}, {0.75f, 0}}},
        {WrapMode::ClampForever, {{9, 1}, {-9, 0}}},
        {WrapMode::Default, {{9, 1}, {-9, 0}}},
    };
    for (const Case& c : cases) {
        curve.preWrapMode = c.mode;
        curve.postWrapMode = c.mode;
        ExpectSamples(curve, c.samples, "wrap");
    }
    // Each end has its own mode.
    curve.preWrapMode = WrapMode::Clamp;
    curve.postWrapMode = WrapMode::Loop;
    ExpectSamples(curve, {{0, 0}, {2.25f, 0.25f}}, "mixed");
}

TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    // A lone key gives its value at any time; its tangents of 5 don't tilt the curve.
    const AnimationCurve single({Keyframe(2, 7, 5, 5)});
    ExpectSamples(single, {{-1, 7}, {2, 7}, {100, 7}}, "single");
    // Equal start and end times would put two keys at one time, so only one key is made.
    EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 9).Length(), 1);
    // The start value, 3, is the one that remains.
    EXPECT_EQ(AnimationCurve::EaseInOut(1, 3, 1, 9).Evaluate(5), 3.0f);
}

// A time that is not a number (a duration of 0 / 0 upstream) lies in no segment: the
// answer is not a number, whatever the curve and its wrap, and no key past the last is read.
TEST(AnimationCurve, ATimeThatIsNotANumberGivesNotANumber)
{
    AnimationCurve looped = AnimationCurve::Linear(1, 0, 2, 1);
    looped.preWrapMode = WrapMode::Loop;
    looped.postWrapMode = WrapMode::PingPong;
    const struct {
        const char* what;
        AnimationCurve curve;
    } cases[] = {
        {"two keys", AnimationCurve::Linear(0, 0, 1, 1)},
        {"flat", AnimationCurve({Keyframe(0, 1), Keyframe(1, 1)})},
        {"three keys", AnimationCurve({Keyframe(0, 0), Keyframe(0.5f, 2), Keyframe(1, 1)})},
        {"wrapped", looped},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(std::isnan(c.curve.Evaluate(std::numeric_limits<float>::quiet_NaN()))) << c.what;
}

TEST(AnimationCurve, KeysStaySortedAndUniqueInTime)
{
    AnimationCurve curve({Keyframe(2, 20), Keyframe(0, 0)});
    EXPECT_EQ(curve[0].time, 0.0f);
    // The result is the index where the key landed after sorting, or -1 when its time is taken and
    // the curve is left as it was.
    EXPECT_EQ(curve.AddKey(Keyframe(1, 10)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(5, 50)), 3);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 99)), -1);  // a key already sits at t = 1
    EXPECT_EQ(curve.Length(), 4);
    EXPECT_EQ(curve[1].value, 10.0f);

    // Moving onto an occupied time keeps the old time but takes the new value.
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2, 11)), 1);
    EXPECT_EQ(curve[1].time, 1.0f);
    EXPECT_EQ(curve[1].value, 11.0f);
    // The keys sit at 0, 1, 2 and 5, so moving the second one to 9 makes it the last and shifts
    // two others down. An index held from before a move may then name another key; use the
    // returned one.
    EXPECT_EQ(curve.MoveKey(1, Keyframe(9, 12)), 3);
    EXPECT_EQ(curve[3].time, 9.0f);

    curve.RemoveKey(0);
    EXPECT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve[0].time, 2.0f);
    // Three keys are left, so index 3 is just past the end.
    EXPECT_THROW(curve[3], std::out_of_range);
    EXPECT_THROW(curve.RemoveKey(-1), std::out_of_range);
    EXPECT_THROW(curve.MoveKey(7, Keyframe()), std::out_of_range);

    // AddKey by value smooths its tangents along its neighbours.
    AnimationCurve smooth({Keyframe(0, 0), Keyframe(2, 2)});
    // Both tangents come out as 1, the slope from (0, 0) to (2, 2), although the new value of 5
    // lies well above that line.
    const int index = smooth.AddKey(1, 5);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(smooth[1].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(smooth[1].outTangent, 1.0f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(1), 5.0f);
}

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Times strictly inside [from, to]: next to either key, and where a segment of one value
// that is no power of two, or a denormal-prone one, first misses its value.
std::vector<float> TimesInside(float from, float to)
{
    std::vector<float> times = {std::nextafter(from, to), std::nextafter(to, from)};
    for (float f : {1e-30f, 0x1.a20f66p-14f, 0x1.279e04p-13f, 0.001f, 0.3f, 0.5f, 0.7f, 0.999f, 0.9999999f}) {
        const float time = from + f * (to - from);
        if (time > from && time < to) times.push_back(time);
    }
    return times;
}

// Two-key curves skip the search, and those that stand still answer without the sum: each
// answer must be the very bits of its segment evaluated the long way, here the same two
// keys followed by a third.
TEST(AnimationCurve, TwoKeyCurvesGiveTheBitsOfTheirSegment)
{
    const std::vector<std::vector<Keyframe>> segments = {
        {Keyframe(0, 0), Keyframe(1, 0)},
        {Keyframe(0, 1), Keyframe(1, 1)},
        {Keyframe(-2, 4, 3, -0.0f), Keyframe(5, 4, -0.0f, 7)},  // outer tangents do not count
        {Keyframe(0.25f, -0.5f), Keyframe(3, -0.5f)},
        {Keyframe(0, 0x1p-64f), Keyframe(1, 0x1p-64f)},
        {Keyframe(0, 0x1p64f), Keyframe(1e6f, 0x1p64f)},
        // Flat, but the sum may miss the value by an ulp.
        {Keyframe(0, 0.7f), Keyframe(1, 0.7f)},
        {Keyframe(0, 3), Keyframe(1, 3)},
        {Keyframe(0, -0.0f), Keyframe(1, -0.0f)},
        {Keyframe(0, 0x1p-126f), Keyframe(1, 0x1p-126f)},
        {Keyframe(0, 0x1p80f), Keyframe(1, 0x1p80f)},
        // Not flat.
        {Keyframe(0, 1, 0, 0.5f), Keyframe(1, 1)},
        {Keyframe(0, 1), Keyframe(1, 1, 1e-30f, 0)},
        {Keyframe(0, 1), Keyframe(1, 2)},
        {Keyframe(0, 0.0f), Keyframe(1, -0.0f)},
        {Keyframe(0, 2, 0, kInf), Keyframe(1, 2)},
        // A span past the float range: the tangent terms are NaN.
        {Keyframe(-3e38f, 1), Keyframe(3e38f, 1)},
    };
    for (const std::vector<Keyframe>& keys : segments) {
        const AnimationCurve curve(keys);
        std::vector<Keyframe> longer = keys;
        longer.push_back(Keyframe(keys[1].time + std::fabs(keys[1].time) + 1.0f, 123.0f));
        const AnimationCurve longWay(longer);
        for (float time : TimesInside(keys[0].time, keys[1].time))
            EXPECT_EQ(Bits(curve.Evaluate(time)), Bits(longWay.Evaluate(time)))
                << "keys at " << keys[0].time << " and " << keys[1].time << " of " << keys[0].value << ", time "
                << time;
    }
}

// Every edit of the keys decides again whether the curve stands still: each edit here
// turns a curve that did into one that does not.
TEST(AnimationCurve, EditedCurvesEvaluateAsMadeAfresh)
{
    AnimationCurve curve({Keyframe(0, 1), Keyframe(1, 1)});
    const auto expectFresh = [&curve](const char* edit) {
        const AnimationCurve fresh(curve.Keys());
        for (float time : {0.1f, 0.25f, 0.5f, 0.9f})
            EXPECT_EQ(Bits(curve.Evaluate(time)), Bits(fresh.Evaluate(time))) << edit << " at " << time;
    };
    curve.AddKey(Keyframe(0.5f, 3));
    expectFresh("a key added");
    curve.RemoveKey(1);
    expectFresh("a key removed");
    curve.MoveKey(1, Keyframe(1, 2));
    expectFresh("a key moved");
    curve.SetKeys({Keyframe(0, 2), Keyframe(1, 2)});
    curve.AddKey(0.5f, 4.0f);
    expectFresh("a key added by value");
    curve.SetKeys({Keyframe(0, 2), Keyframe(1, 2)});
    curve.SetKeys({Keyframe(0, 2, 0, 3), Keyframe(1, 2)});
    expectFresh("keys set");
    EXPECT_NE(curve.Evaluate(0.5f), 2.0f);
}

TEST(AnimationCurve, ReservedCurveTakesAssignedCurvesInItsOwnRoom)
{
    AnimationCurve held;
    held.Reserve(4);
    const Keyframe* room = held.Keys().data();
    const AnimationCurve longest({Keyframe(0, 0), Keyframe(1, 3), Keyframe(2, 1), Keyframe(3, 0)});
    held = longest;
    EXPECT_EQ(held.Keys().data(), room) << "a curve as long as the room";
    EXPECT_TRUE(held == longest);
    const AnimationCurve line = AnimationCurve::Linear(0, 1, 1, 1);
    held = line;
    EXPECT_EQ(held.Keys().data(), room) << "a shorter one";
    EXPECT_EQ(held.Length(), 2);
    EXPECT_EQ(held.Evaluate(0.5f), 1.0f) << "none of the longer curve's keys stay behind";
    held.Reserve(0);
    EXPECT_EQ(held.Length(), 2) << "asking for no room changes nothing";
}

TEST(Gradient, BlendsColourAndAlphaSeparately)
{
    Gradient g;
    // The two lists have their own times. At 0.25 the colour is a quarter of the way from red to
    // blue, while alpha is already halfway from 1 to its key of 0 at the middle.
    g.SetKeys({{Color::blue, 1.0f}, {Color::red, 0.0f}},  // given out of order on purpose
              {{1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 1.0f}});
    EXPECT_EQ(g.ColorKeys().front().time, 0.0f);
    EXPECT_EQ(g.Evaluate(0.0f), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.5f));
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0));
    EXPECT_EQ(g.Evaluate(1.0f), Color(0, 0, 1, 1));

    // Held at the end keys outside their range.
    Gradient inner;
    // A single alpha key sets the alpha everywhere. The colour at 0.5 is an even mix because 0.5
    // lies midway between 0.2 and 0.8.
    inner.SetKeys({{Color::red, 0.2f}, {Color::green, 0.8f}}, {{0.5f, 0.4f}});
    EXPECT_EQ(inner.Evaluate(0.0f), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(inner.Evaluate(1.0f), Color(0, 1, 0, 0.5f));
    EXPECT_EQ(inner.Evaluate(0.5f), Color(0.5f, 0.5f, 0, 0.5f));
}

TEST(Gradient, FixedModeTakesTheKeyEndingTheSpan)
{
    Gradient g;
    g.mode = GradientMode::Fixed;
    // Nothing is blended in this mode: a time takes the first key at or after it. The key's own
    // time still belongs to it, so 0.5 is red and 0.51 is blue.
    g.SetKeys({{Color::red, 0.5f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}});
    EXPECT_EQ(g.Evaluate(0.25f), Color::red);
    EXPECT_EQ(g.Evaluate(0.5f), Color::red);
    EXPECT_EQ(g.Evaluate(0.51f), Color::blue);
    EXPECT_EQ(g.Evaluate(1.0f), Color::blue);
}

TEST(Gradient, FreshGradientIsOpaqueWhite)
{
    const Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::white);
    EXPECT_EQ(g.ColorKeys().size(), 2u);
    Gradient empty;
    // Empty lists are accepted, and evaluation then falls back to opaque white.
    empty.SetKeys({}, {});
    EXPECT_EQ(empty.Evaluate(0.5f), Color::white);
}

} // namespace
} // namespace Engine
