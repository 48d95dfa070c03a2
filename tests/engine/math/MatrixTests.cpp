// Matrix4x4: layout, TRS composition, inversion, decomposition and projections.
#include "engine/math/Matrix4x4.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Engine {
namespace {

using Testing::Near;
using Testing::SameRotation;

// Checks Matrix4x4 from its storage up: first where elements live, then how TRS builds a
// transform, then that Inverse, Rotation and LossyScale undo or take apart what TRS built. One
// table of poses feeds the composition, inverse and decomposition tests, so a new row is tried
// against all three. The projection and LookAt tests stand alone and check known points. Angles
// are Euler degrees, turned into a Quaternion before they reach TRS.
struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// No scale may be zero here, as such a matrix has no inverse. A matrix shows that an odd number of
// axes is mirrored but not which, and LossyScale is expected to put the flip on x, so a mirrored
// pose must have its minus sign there.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}},
    {{-5, 0.5f, 12}, {30, 45, 60}, {1, 3, 0.5f}},
    {{0, -7, 0}, {-80, 10, 170}, {0.25f, 4, 1}},
    {{3, 3, 3}, {15, 200, -40}, {-1, 1, 1}},  // mirrored
};

TEST(Matrix4x4, ElementsAreRowColumnAndStoredByColumn)
{
    Matrix4x4 m = Matrix4x4::zero;
    m.m03 = 5;   // row 0, column 3: the x of the translation
    m.m21 = 7;
    EXPECT_EQ(m(0, 3), 5.0f);
    // The flat index is row + 4 * column: m03 is 0 + 12 = 12, and m21 below is 2 + 4 = 6.
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m(2, 1), 7.0f);
    EXPECT_EQ(m[6], 7.0f);
    EXPECT_EQ(m.GetColumn(3), Vector4(5, 0, 0, 0));
    EXPECT_EQ(m.GetRow(2), Vector4(0, 7, 0, 0));
    m.SetColumn(1, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.m31, 4.0f);
    m.SetRow(0, Vector4(9, 8, 7, 6));
    // Row 0 and column 1 cross at m01, so the later SetRow replaces the 1 written by SetColumn
    // with 8.
    EXPECT_EQ(m.m01, 8.0f);
    EXPECT_EQ(m.Transpose()(3, 0), 6.0f);
    EXPECT_THROW(m(4, 0), std::out_of_range);
    EXPECT_THROW(m[16], std::out_of_range);
    EXPECT_THROW(m.GetColumn(-1), std::out_of_range);
    EXPECT_EQ(Matrix4x4(), Matrix4x4::identity);
    EXPECT_TRUE(Matrix4x4().IsIdentity());
}

TEST(Matrix4x4, TRSScalesThenRotatesThenMoves)
{
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
    // Forward (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2, 3).
    // MultiplyVector leaves out the move and stops at (2, 0, 0).
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward), Vector3(3, 2, 3)));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward), Vector3(3, 2, 3)));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), Vector3(2, 0, 0)));
    EXPECT_TRUE(Near(m.GetPosition(), Vector3(1, 2, 3)));

    for (const Pose& p : kPoses) {
        const Quaternion q = Quaternion::Euler(p.euler);
        const Matrix4x4 trs = Matrix4x4::TRS(p.position, q, p.scale);
        // The rightmost matrix acts on a point first, so this product reads as scale, rotate, then
        // translate.
        EXPECT_EQ(trs, Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(p.scale));
        const Vector3 point(0.3f, -1.2f, 2.0f);
        EXPECT_TRUE(Near(trs.MultiplyPoint3x4(point), p.position + q * Vector3::Scale(p.scale, point)));
        // Rotation and translation do not change volume, so the determinant is the product of the
        // scales, and -1 for the mirrored pose.
        EXPECT_NEAR(trs.Determinant(), p.scale.x * p.scale.y * p.scale.z, 1e-4f);
    }
}

TEST(Matrix4x4, InverseUndoesEveryPose)
{
    for (const Pose& p : kPoses) {
        const Matrix4x4 trs = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        const Matrix4x4 inverse = trs.Inverse();
        EXPECT_EQ(trs * inverse, Matrix4x4::identity) << p.euler.ToString();
        // Both orders are checked, since matrix products do not commute in general.
        EXPECT_EQ(inverse * trs, Matrix4x4::identity) << p.euler.ToString();
        EXPECT_TRUE(Near(inverse.MultiplyPoint3x4(trs.MultiplyPoint3x4(Vector3(4, 5, 6))), Vector3(4, 5, 6)));
    }
    // A projection is not affine; its inverse must still be exact.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_EQ(projection * projection.Inverse(), Matrix4x4::identity);
    // Flattening x loses information, so no inverse exists and the zero matrix is returned in its
    // place.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(0, 1, 1)).Inverse(), Matrix4x4::zero);
}

TEST(Matrix4x4, RotationAndLossyScaleComeBackFromTRS)
{
    for (const Pose& p : kPoses) {
        const Quaternion q = Quaternion::Euler(p.euler);
        const Matrix4x4 trs = Matrix4x4::TRS(p.position, q, p.scale);
        EXPECT_TRUE(SameRotation(trs.Rotation(), q)) << p.euler.ToString();
        EXPECT_TRUE(Near(trs.LossyScale(), p.scale)) << p.euler.ToString();
    }
}

TEST(Matrix4x4, PerspectiveMapsTheDepthRangeToMinusOneOne)
{
    const Matrix4x4 m = Matrix4x4::Perspective(90, 2.0f, 1.0f, 10.0f);
    // The view looks along negative z, so the near plane at distance 1 is z = -1. MultiplyPoint
    // divides by w, which a projection needs: at z = -10 the depth before dividing is 10 and w is
    // 10, giving 1.
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -1)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(m.MultiplyPoint(Vector3(0, 0, -10)).z, 1.0f, 1e-5f);
    // At 90 degrees the top of the view at depth 1 is y = 1; the aspect squeezes x.
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1)));

    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 20);
    // Near and far are distances along negative z here too, so the near corner has z = -0.5.
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, -0.5f)), Vector3(1, 1, -1)));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, -20)), Vector3(-1, -1, 1)));
}

TEST(Matrix4x4, LookAtPlacesAnObjectFacingItsTarget)
{
    const Matrix4x4 m = Matrix4x4::LookAt(Vector3(0, 0, -5), Vector3(5, 0, -5), Vector3::up);
    // This is the pose of an object, not a view matrix, so the position is the eye point itself.
    EXPECT_TRUE(Near(m.GetPosition(), Vector3(0, 0, -5)));
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), Vector3::right));
}

} // namespace
} // namespace Engine
