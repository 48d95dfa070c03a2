/*
 * Checks curves, polynomial roots, grid vectors and vector helpers against values that can be
 * worked out by hand. Root tests start from factored polynomials, so the expected roots can be
 * read from the factors. The solvers mark roots that are not real with NaN, which a small filter
 * removes before lists are compared. Results computed in floating point are mostly compared with a
 * tolerance, while simple vector results must match exactly.
 */
#include "framework/common/MathKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Corvel;
using Engine::Vector3;

TEST(MathKit, CurvesLeaveOutTheStartAndEndAtTheEnd)
{
    // Four points divide the line into four steps, at x = 1, 2, 3 and 4. The start is left out, so
    // a caller that needs it must add it.
    auto line = Bezier::GetLinearCurve({0, 0, 0}, {4, 0, 0}, 4);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[0], Vector3(1, 0, 0));
    EXPECT_EQ(line[3], Vector3(4, 0, 0));
    EXPECT_TRUE(Bezier::GetLinearCurve({0, 0, 0}, {1, 0, 0}, 0).empty());
    // The pivot of curviness 1 over (0,0,z)-(2,0,z) is (1,-1,0) whatever z is.
    for (float z : {0.0f, 5.0f}) {
        auto byCurviness = Bezier::GetQuadraticCurve({0, 0, z}, {2, 0, z}, 1.0f, 3);
        auto byPivot = Bezier::GetQuadraticCurve({0, 0, z}, {2, 0, z}, Vector3(1, -1, 0), 3);
        EXPECT_EQ(byCurviness, byPivot);
    }
}

TEST(MathKit, CubicAndQuarticRoots)
{
    // This is (x-1)(x-2)(x-3). The roots come back as 1, 3, 2, so callers must not expect them
    // sorted.
    auto roots = CubicFunction::Solutions(1, -6, 11, -6);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[0], 1, 1e-4);
    EXPECT_NEAR(roots[1], 3, 1e-4);
    EXPECT_NEAR(roots[2], 2, 1e-4);
    // (x^2 - 1)(x^2 - 4): the q = 0 branch.
    auto quartic = QuadraticFunction::Solutions(0, 0, -5, 0, 4);
    ASSERT_EQ(quartic.size(), 4u);
    EXPECT_NEAR(quartic[0], 2, 1e-4);
    EXPECT_NEAR(quartic[1], -2, 1e-4);
    EXPECT_NEAR(quartic[2], 1, 1e-4);
    // x^4 + 1 has no real root: NaN entries.
    auto none = QuadraticFunction::Solutions(0, 0, 0, 0, 1);
    EXPECT_TRUE(std::isnan(none[0]));
}

namespace {

// The real roots (the entries that are not NaN), ascending.
std::vector<float> RealRoots(std::vector<float> roots)
{
    // NaN must go before the sort: it compares false with everything, which breaks the ordering
    // std::sort requires.
    std::erase_if(roots, [](float r) { return std::isnan(r); });
    std::sort(roots.begin(), roots.end());
    return roots;
}

} // namespace

TEST(MathKit, QuarticRootsOfKnownPolynomials)
{
    struct Case {
        const char* polynomial;
        float b, c, d, e;
        std::vector<float> roots;
    };
    // Which branch a row takes depends on the mean of its roots. For 1, 2, 3, 4 the mean is 2.5
    // and the roots lie evenly around it; for 1, 2, 3, 5 it is 2.75 and they do not.
    const Case cases[] = {
        // No odd term after the shift (roots symmetric about their mean): q = 0.
        {"(x-1)(x-2)(x-3)(x-4)", -10, 35, -50, 24, {1, 2, 3, 4}},
        {"(x-0.5)(x+1.5)(x-2)(x-4)", -5, 1.25f, 12.5f, -6, {-1.5f, 0.5f, 2, 4}},
        {"(x-1)(x-3)(x^2-4x+5)", -8, 24, -32, 15, {1, 3}},
        {"(x^2-1)(x^2-4)", 0, -5, 0, 4, {-2, -1, 1, 2}},
        {"x^4+1", 0, 0, 0, 1, {}},
        // The resolvent cubic's branch.
        {"(x-1)(x-2)(x-3)(x-5)", -11, 41, -61, 30, {1, 2, 3, 5}},
        {"(x-1)(x-2)(x^2+1)", -3, 3, -3, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polynomial);
        const auto all = QuadraticFunction::Solutions(1, c.b, c.c, c.d, c.e);
        // The list has four entries even when fewer roots are real; only the filtered list below
        // varies in length.
        EXPECT_EQ(all.size(), 4u);
        const auto real = RealRoots(all);
        ASSERT_EQ(real.size(), c.roots.size());
        for (std::size_t i = 0; i < real.size(); ++i) EXPECT_NEAR(real[i], c.roots[i], 1e-3);
    }
    // x * (x^3 - 7x^2 + 14x - 8): the quartic's roots are 0 and the cubic's.
    auto cubic = RealRoots(CubicFunction::Solutions(1, -7, 14, -8));
    // The cubic is (x-1)(x-2)(x-4), so all its roots are positive and 0 in front keeps the list
    // ascending.
    cubic.insert(cubic.begin(), 0.0f);
    const auto quartic = RealRoots(QuadraticFunction::Solutions(1, -7, 14, -8, 0));
    ASSERT_EQ(quartic.size(), cubic.size());
    for (std::size_t i = 0; i < cubic.size(); ++i) EXPECT_NEAR(quartic[i], cubic[i], 1e-3);
}

TEST(MathKit, GridVectorFromTextTable)
{
    // Exactly two parts are needed, otherwise the result is (0, 0). A part that is no number
    // becomes 0 on its own, so "x 4" keeps its 4. Repeated blanks count as one, which lets the two
    // blanks written by ToString be read back.
    const std::pair<const char*, Vector2i> rows[] = {
        {"3 4", {3, 4}}, {"3", {0, 0}}, {"3 4 5", {0, 0}}, {"x 4", {0, 4}}, {"3  4", {3, 4}}, {"", {0, 0}},
    };
    for (const auto& [text, v] : rows) EXPECT_EQ(Vector2i::FromString(text), v) << text;
    // The distance is the sum of the steps along both axes, 3 + 4, not the straight line of 5.
    EXPECT_EQ(Vector2i::Distance({0, 0}, {3, -4}), 7);
    EXPECT_EQ(Vector2i(3, 4).ToString(), "3  4");
}

TEST(MathKit, VectorCopies)
{
    EXPECT_EQ(VectorExtension::Clamp(Vector3(-2, 5, 0.5f), 0, 1), Vector3(0, 1, 0.5f));
    // With 0 as the last argument even equal vectors give false, so this call cannot serve as an
    // equality test.
    EXPECT_FALSE(VectorExtension::CompareTo(Vector3(1, 1, 1), Vector3(1, 1, 1), 0));
    EXPECT_EQ(VectorExtension::SetY(Vector3(1, 2, 3), 0), Vector3(1, 0, 3));
}
