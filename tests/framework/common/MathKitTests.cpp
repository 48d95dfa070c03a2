#include "framework/common/MathKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvel;
using Engine::Vector3;

TEST(MathKit, CurvesLeaveOutTheStartAndEndAtTheEnd)
{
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

TEST(MathKit, GridVectorFromTextTable)
{
    const std::pair<const char*, Vector2i> rows[] = {
        {"3 4", {3, 4}}, {"3", {0, 0}}, {"3 4 5", {0, 0}}, {"x 4", {0, 4}}, {"3  4", {3, 4}}, {"", {0, 0}},
    };
    for (const auto& [text, v] : rows) EXPECT_EQ(Vector2i::FromString(text), v) << text;
    EXPECT_EQ(Vector2i::Distance({0, 0}, {3, -4}), 7);
    EXPECT_EQ(Vector2i(3, 4).ToString(), "3  4");
}

TEST(MathKit, VectorCopies)
{
    EXPECT_EQ(VectorExtension::Clamp(Vector3(-2, 5, 0.5f), 0, 1), Vector3(0, 1, 0.5f));
    EXPECT_FALSE(VectorExtension::CompareTo(Vector3(1, 1, 1), Vector3(1, 1, 1), 0));
    EXPECT_EQ(VectorExtension::SetY(Vector3(1, 2, 3), 0), Vector3(1, 0, 3));
}
