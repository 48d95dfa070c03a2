// Random: fixed sequences per seed, saved state, range ends, shaped draws and the shared facade.
#include "engine/math/Random.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <type_traits>
#include <vector>

namespace Engine {
namespace {

// Checks that a seed or a saved state fully decides what a generator draws, that ranges keep their
// promised ends, and that the static Random calls act like one such generator. Draw takes the
// generator by reference, so each call moves its state on and a second call continues the
// sequence. Two sequences therefore match only if both generators start from the same state and
// make the same draws in the same order.
std::vector<uint32_t> Draw(RandomGenerator& g, int count)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) out.push_back(g.NextUInt());
    return out;
}

TEST(Random, ASeedGivesAFixedSequence)
{
    // Pinned values: content tests depend on them, so a change here is a behaviour change.
    RandomGenerator zero(0);
    EXPECT_EQ(Draw(zero, 4), (std::vector<uint32_t>{0x714ac516u, 0x714ac336u, 0x215638c0u, 0x06621ce6u}));
    RandomGenerator seeded(42);
    std::vector<int> ranged;
    for (int i = 0; i < 6; ++i) ranged.push_back(seeded.Range(0, 100));
    EXPECT_EQ(ranged, (std::vector<int>{83, 62, 95, 47, 94, 32}));
    RandomGenerator values(42);
    EXPECT_NEAR(values.Value(), 0.00085771f, 1e-7f);
    EXPECT_NEAR(values.Value(), 0.41775446f, 1e-7f);

    RandomGenerator one(1);
    // Pinning the state before any draw tells a change in seeding apart from a change in the draws
    // themselves.
    EXPECT_EQ(one.State(), (RandomState{1u, 1812433254u, 1900727103u, 3690981084u}));

    RandomGenerator a(1234), b(1234), c(1235);
    const auto first = Draw(a, 50);
    EXPECT_EQ(first, Draw(b, 50));
    EXPECT_NE(first, Draw(c, 50));
}

TEST(Random, SavedStateReplaysTheSameDraws)
{
    RandomGenerator g(7);
    // One draw first, so that the saved state is one from mid-sequence and not the one the seed
    // gives.
    g.Range(0, 10);
    const RandomState saved = g.State();
    const auto once = Draw(g, 20);
    g.SetState(saved);
    EXPECT_EQ(Draw(g, 20), once);

    // Seeding again must replace the whole state, whatever was drawn before.
    g.InitState(7);
    RandomGenerator fresh(7);
    EXPECT_EQ(Draw(g, 5), Draw(fresh, 5));
}

TEST(Random, IntRangeExcludesMaxAndFloatRangeIncludesBoth)
{
    RandomGenerator g(99);
    bool sawMin = false, sawLast = false;
    // With seven possible integers, 20000 draws leave practically no chance of missing an end, and
    // the fixed seed makes the outcome the same on each run.
    for (int i = 0; i < 20000; ++i) {
        const int v = g.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        sawMin |= v == -3;
        sawLast |= v == 3;
        const float f = g.Range(2.0f, 5.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 5.0f);
        const float u = g.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        const int reversed = g.Range(10, 5);  // (5, 10]
        ASSERT_GT(reversed, 5);
        ASSERT_LE(reversed, 10);
        // The width of this range is 4294967295, which does not fit in a signed 32-bit int, so the
        // range has to be worked out without int overflow.
        const int wide = g.Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawLast);

    // Equal bounds return min without using a draw.
    const RandomState before = g.State();
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.State(), before);

    // States whose next draw has all 23 low bits clear / set reach both ends exactly.
    g.SetState({0, 0, 0, 0});
    EXPECT_EQ(g.Value(), 0.0f);
    // Each draw moves the state on, so it is set afresh before every check. All 23 low bits set is
    // 8388607, the largest value they can hold, and it must give exactly 1.
    g.SetState({0, 0, 0, 0x7FFFF0u});
    EXPECT_EQ(g.Value(), 1.0f);
    g.SetState({0, 0, 0, 0x7FFFF0u});
    EXPECT_EQ(g.Range(2.0f, 5.0f), 5.0f);
    g.SetState({0, 0, 0, 0x7FFFF0u});
    // Reversed float bounds work as well: the highest draw reaches the second bound, even though
    // it is the smaller number.
    EXPECT_EQ(g.Range(-1.0f, -2.0f), -2.0f);

    // One float argument selects the float form, which can return its upper bound; two ints select
    // the form that leaves it out.
    static_assert(std::is_same_v<decltype(g.Range(0, 2.5f)), float>);
    static_assert(std::is_same_v<decltype(g.Range(0, 3)), int32_t>);
}

TEST(Random, ShapedDrawsStayOnTheirShapes)
{
    RandomGenerator g(5);
    for (int i = 0; i < 2000; ++i) {
        // The small margin allows for rounding in the length of a point right at the edge.
        ASSERT_LE(g.InsideUnitCircle().Magnitude(), 1.0f + 1e-6f);
        ASSERT_NEAR(g.OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(g.InsideUnitSphere().Magnitude(), 1.0f + 1e-6f);
        const Quaternion q = g.RotationUniform();
        // The dot product of a quaternion with itself is its squared length, so this checks that
        // it is a unit rotation.
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Equal bounds fix hue at 0 and saturation and value at 1, so the colour is pure red whatever
    // is drawn.
    EXPECT_EQ(g.ColorHSV(0, 0, 1, 1, 1, 1), Color::red);
    const Color c = g.ColorHSV(0, 1, 0, 1, 0, 1, 0.25f, 0.5f);
    EXPECT_GE(c.a, 0.25f);
    EXPECT_LE(c.a, 0.5f);
}

TEST(Random, SharedFacadeIsOneSeedableGenerator)
{
    // The shared state outlives a single test, so it is seeded here before anything is compared.
    Random::InitState(2024);
    RandomGenerator reference(2024);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
    // Both sides must have used the same number of draws so far; an extra one on either side would
    // break the match from there on.
    EXPECT_EQ(Random::Value(), reference.Value());
    EXPECT_EQ(Random::Range(0, 2.5f), reference.Range(0.0f, 2.5f));

    const RandomState saved = Random::State();
    const float next = Random::Value();
    Random::SetState(saved);
    EXPECT_EQ(Random::Value(), next);
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

} // namespace
} // namespace Engine
