// Vectors: approximate equality, normalising, angles, projections, moves and the integer grid.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorInt.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>

namespace Engine {
namespace {

using Testing::Near;

TEST(Vector, EqualityIsASquaredDistanceBelowOneETen)
{
    struct Case { float dx; bool equal; };
    // The squared difference is compared with 1e-10. A step of 9e-6 squares to about 8.1e-11 and
    // passes. Adding 1e-5f to 1 is stored as a step of about 1.0014e-5, whose square lies just
    // over the limit.
    const Case cases[] = {{0.0f, true}, {1e-6f, true}, {9e-6f, true}, {1e-5f, false}, {1e-3f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3(1, 2, 3) == Vector3(1 + c.dx, 2, 3), c.equal) << c.dx;
        EXPECT_EQ(Vector2(1, 2) == Vector2(1, 2 + c.dx), c.equal) << c.dx;
        EXPECT_EQ(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4 + c.dx), c.equal) << c.dx;
        // The inequality operator must be the exact opposite of ==, tolerance included, or nearly
        // equal vectors would be both equal and unequal.
        EXPECT_EQ(Vector3(1, 2, 3) != Vector3(1 + c.dx, 2, 3), !c.equal) << c.dx;
    }
}

TEST(Vector, NormalizingATinyVectorGivesZero)
{
    EXPECT_TRUE(Near(Vector3(3, 4, 0).Normalized(), Vector3(0.6f, 0.8f, 0)));
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Magnitude(), 5.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).SqrMagnitude(), 25.0f);
    // Below a small length the result is zero instead of a division by almost nothing. The cutoff
    // lies between this 1e-6 and the 2e-5 on the next line, which still gives a unit vector.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::zero);
    EXPECT_EQ(Vector3(2e-5f, 0, 0).Normalized(), Vector3::right);
    EXPECT_EQ(Vector2(0, 1e-6f).Normalized(), Vector2::zero);
    EXPECT_EQ(Vector4(0, 0, 0, 1e-6f).Normalized(), Vector4::zero);

    Vector3 v(0, 0, 7);
    // Normalize changes the vector in place, while Normalized returns the result.
    v.Normalize();
    EXPECT_EQ(v, Vector3::forward);
}

TEST(Vector, CrossFollowsTheLeftHandedAxes)
{
    // The three products follow one cycle: right, up, forward. Swapping the operands of a cross
    // product negates it, so a right-handed formula would fail all three.
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    EXPECT_FLOAT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
}

TEST(Vector, AnglesAreUnsignedDegreesUnlessSigned)
{
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right, Vector3(-1, 0, 0)), 180.0f);
    // A zero vector has no direction, so its angle is defined as 0 rather than left to a division
    // by zero length.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    // Rounding can push the cosine past 1; it must be clamped, not turned into NaN.
    const Vector3 odd(0.1f, 0.2f, 0.3f);
    const float self = Vector3::Angle(odd, odd);
    EXPECT_FALSE(std::isnan(self));
    // The tolerance is wide because the arc cosine is very steep near 1: a cosine one float step
    // below 1 already gives about 0.02 degrees.
    EXPECT_NEAR(self, 0.0f, 0.05f);

    // The sign comes from the third argument: forward crossed with right points along up, so the
    // turn is positive, and the reverse order is negative.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right, Vector2::up), 90.0f);
    // In 2D, counterclockwise is positive, so right to up gives +90.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
    EXPECT_EQ(Vector2::Angle(Vector2::zero, Vector2::up), 0.0f);
}

TEST(Vector, ProjectionsReflectionsAndClamps)
{
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0));
    // The length of the vector projected onto does not matter: the dot product 2 over the squared
    // length 4 scales (2, 0, 0) to (1, 0, 0). A zero vector there would divide by zero, so the
    // next line expects zero instead.
    EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3(2, 0, 0)), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::Project(Vector3(1, 1, 0), Vector3::zero), Vector3::zero);
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1, 1, 0), Vector3::up), Vector3(1, 0, 0));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(3, 4, 0), 1.0f), Vector3(0.6f, 0.8f, 0)));
    // A vector already shorter than the limit is returned as it is, not stretched to it.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0.3f, 0, 0), 1.0f), Vector3(0.3f, 0, 0));
    // Min and Max choose per component, so the result can be a mix that equals neither input.
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, -2), Vector3(3, 0, -1)), Vector3(1, 0, -2));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, -2), Vector3(3, 0, -1)), Vector3(3, 5, -1));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -1), Vector2::up), Vector2(1, 1));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right), Vector2::up);
    EXPECT_EQ(Vector2(2, 3) * Vector2(4, 5), Vector2(8, 15));
}

TEST(Vector, MovesStopAtTheTarget)
{
    const Vector3 target(10, 0, 0);
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, target, 0.25f), Vector3(2.5f, 0, 0));
    // Lerp clamps the factor to 1 and ends at the target, while LerpUnclamped carries on to twice
    // the distance.
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, target, 2.0f), target);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, target, 2.0f), Vector3(20, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, target, 3.0f), Vector3(3, 0, 0));
    // Only 1 unit is left and the step is 3, so the move lands exactly on the target rather than
    // at 12.
    EXPECT_EQ(Vector3::MoveTowards(Vector3(9, 0, 0), target, 3.0f), target);
    EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, Vector2(0, 4), 1.0f), Vector2(0, 1));

    // Rotating towards turns by the step and changes the length separately.
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward, Vector3::right, Mathf::PI / 4.0f, 0.0f),
                     Vector3(0.70710678f, 0, 0.70710678f)));
    // The allowed turn of PI exceeds the 90 degrees needed, so the direction arrives fully. The
    // length may change by only 1, so it goes from 1 to 2, not to 3.
    EXPECT_TRUE(Near(Vector3::RotateTowards(Vector3::forward, Vector3::right * 3.0f, Mathf::PI, 1.0f),
                     Vector3(2, 0, 0)));
    // Slerp blends angle and length separately: halfway gives 45 degrees and a length of 2, and so
    // 2 * 0.7071 = 1.4142 on each axis.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right * 3.0f, 0.5f),
                     Vector3(1.41421356f, 0, 1.41421356f)));
}

TEST(Vector, SmoothDampSettlesOnTheTarget)
{
    Vector3 position, velocity;
    const Vector3 target(4, 0, -3);
    for (int frame = 0; frame < 600; ++frame) {
        // The same velocity variable goes into each call, because the smoothing carries its speed
        // from one frame to the next in it.
        position = Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        // The target is 5 units from the origin, so a magnitude above 5 means the motion went past
        // it. The 600 frames cover 10 seconds, 40 times the smoothing time.
        ASSERT_LE(position.Magnitude(), 5.0f + 1e-4f) << "overshot at frame " << frame;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));

    Vector2 flat, flatVelocity;
    for (int frame = 0; frame < 600; ++frame)
        flat = Vector2::SmoothDamp(flat, Vector2(1, 1), flatVelocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
    EXPECT_NEAR(flat.x, 1.0f, 1e-3f);
}

TEST(Vector, ConversionsWidenWithZeroAndNarrowByDropping)
{
    // Initializing with = compiles only while these conversions stay implicit, so making a
    // constructor explicit breaks the test at build time.
    const Vector3 widened = Vector2(1, 2);
    EXPECT_EQ(widened, Vector3(1, 2, 0));
    const Vector2 narrowed = Vector3(1, 2, 3);
    EXPECT_EQ(narrowed, Vector2(1, 2));
    // The added w is 0, not 1, so a matrix translation would not affect the result unless the
    // caller sets w.
    const Vector4 homogeneous = Vector3(1, 2, 3);
    EXPECT_EQ(homogeneous, Vector4(1, 2, 3, 0));
    const Vector3 back = Vector4(1, 2, 3, 4);
    EXPECT_EQ(back, Vector3(1, 2, 3));
    // Both arguments widen to z = 0 on the way into the 3D function: 3 + 8 = 11.
    EXPECT_FLOAT_EQ(Vector3::Dot(Vector2(1, 2), Vector2(3, 4)), 11.0f);
}

TEST(Vector, IndexerReachesFieldsAndRejectsOthers)
{
    Vector3 v(1, 2, 3);
    // The indexer gives access to the field itself, so writing through it changes y.
    v[1] = 5;
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(v[2], 3.0f);
    // Indices past the last component and negative ones throw instead of reading neighbouring
    // memory.
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(Vector2()[-1], std::out_of_range);
    EXPECT_THROW(Vector4()[4], std::out_of_range);
    EXPECT_THROW(Vector2Int()[2], std::out_of_range);
}

TEST(VectorInt, ExactGridArithmeticAndRoundingFromFloats)
{
    EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
    EXPECT_EQ(Vector2Int(1, 2) * 3, Vector2Int(3, 6));
    EXPECT_EQ(Vector3Int(1, 2, 3) - Vector3Int(1, 1, 1), Vector3Int(0, 1, 2));
    EXPECT_NE(Vector2Int(1, 2), Vector2Int(1, 3));
    EXPECT_FLOAT_EQ(Vector2Int(3, 4).Magnitude(), 5.0f);
    EXPECT_EQ(Vector2Int(3, 4).SqrMagnitude(), 25);
    EXPECT_FLOAT_EQ(Vector3Int::Distance(Vector3Int(1, 1, 1), Vector3Int(1, 4, 5)), 5.0f);

    EXPECT_EQ(Vector2Int::RoundToInt(Vector2(0.5f, 1.5f)), Vector2Int(0, 2));  // half to even
    // Floor goes down for negatives too: -0.5 becomes -1, where a plain cast to int would give 0.
    EXPECT_EQ(Vector2Int::FloorToInt(Vector2(-0.5f, 1.5f)), Vector2Int(-1, 1));
    EXPECT_EQ(Vector2Int::CeilToInt(Vector2(-0.5f, 1.5f)), Vector2Int(0, 2));
    // Ties go to the even neighbour on both sides of zero, so 2.5 gives 2 and -2.5 gives -2.
    EXPECT_EQ(Vector3Int::RoundToInt(Vector3(2.5f, -2.5f, 2.6f)), Vector3Int(2, -2, 3));

    const Vector2 asFloat = Vector2Int(1, 2);
    EXPECT_EQ(asFloat, Vector2(1, 2));
    const Vector3Int widened = Vector2Int(1, 2);
    EXPECT_EQ(widened, Vector3Int(1, 2, 0));
    EXPECT_EQ(static_cast<Vector2Int>(Vector3Int(1, 2, 3)), Vector2Int(1, 2));

    // Scaling by a float leaves the grid instead of truncating.
    static_assert(std::is_same_v<decltype(Vector2Int(1, 2) * 0.5f), Vector2>);
    EXPECT_EQ(Vector2Int(1, 2) * 0.5f, Vector2(0.5f, 1.0f));
    EXPECT_EQ(Vector3Int(1, 2, 3) / 2.0f, Vector3(0.5f, 1.0f, 1.5f));
    // Dividing by an int stays on the grid and truncates toward zero, so -7 / 2 is -3 and not the
    // -4 that FloorToInt would give for -3.5.
    EXPECT_EQ(Vector3Int(7, -7, 2) / 2, Vector3Int(3, -3, 1));
}

TEST(VectorInt, HashesForUnorderedContainers)
{
    // The repeated {1, 0} collapses into one entry, while {1, 0} and {0, 1} stay apart even if
    // their hashes collide, since equality decides within a bucket.
    std::unordered_set<Vector2Int> cells{{0, 0}, {1, 0}, {0, 1}, {1, 0}};
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.count(Vector2Int(0, 1)), 1u);
    std::unordered_set<Vector3Int> voxels{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    EXPECT_EQ(voxels.size(), 3u);
}

} // namespace
} // namespace Engine
