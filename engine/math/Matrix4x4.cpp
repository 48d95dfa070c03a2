// Matrix4x4: construction, inversion and decomposition.
#include "engine/math/Matrix4x4.h"

#include "engine/math/internal/RotationMatrix.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace Engine {

// Builds transform and projection matrices, inverts them, and reads rotation and scale back out.
// Axes fill the first three columns and position the fourth, with mRC meaning row R, column C.
// Inverse and determinant share one set of 2x2 minors, and scale is measured along the axes of the
// extracted rotation. The identity test walks the elements as one float array, which the layout
// asserted here makes possible.
static_assert(std::is_standard_layout_v<Matrix4x4> && sizeof(Matrix4x4) == 16 * sizeof(float),
              "Matrix4x4 must be sixteen contiguous floats");

namespace {

// The 2x2 minors of the top two and bottom two rows; every cofactor and the determinant are
// sums of products of one of each.
struct Minors {
    // From rows 0 and 1, for the column pairs 01, 02, 03, 12, 13 and 23 in that order.
    float s0, s1, s2, s3, s4, s5;
    // From rows 2 and 3, with the same order of column pairs.
    float c0, c1, c2, c3, c4, c5;
    float det;
};

Minors ComputeMinors(const Matrix4x4& m)
{
    Minors k{};
    k.s0 = m.m00 * m.m11 - m.m10 * m.m01;
    k.s1 = m.m00 * m.m12 - m.m10 * m.m02;
    k.s2 = m.m00 * m.m13 - m.m10 * m.m03;
    k.s3 = m.m01 * m.m12 - m.m11 * m.m02;
    k.s4 = m.m01 * m.m13 - m.m11 * m.m03;
    k.s5 = m.m02 * m.m13 - m.m12 * m.m03;
    k.c5 = m.m22 * m.m33 - m.m32 * m.m23;
    k.c4 = m.m21 * m.m33 - m.m31 * m.m23;
    k.c3 = m.m21 * m.m32 - m.m31 * m.m22;
    k.c2 = m.m20 * m.m33 - m.m30 * m.m23;
    k.c1 = m.m20 * m.m32 - m.m30 * m.m22;
    k.c0 = m.m20 * m.m31 - m.m30 * m.m21;
    // Pairs each s with the c of the two remaining columns. A diagonal of 2, 3, 4, 1 has s0 = 6
    // and c5 = 4, so det = 24.
    k.det = k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
    return k;
}

} // namespace

Matrix4x4 Matrix4x4::Inverse() const
{
    const Minors k = ComputeMinors(*this);
    // A singular matrix, or one whose determinant overflowed or is NaN, gives the zero matrix. The
    // test is for exact zero, so a tiny determinant still inverts.
    if (k.det == 0.0f || !std::isfinite(k.det)) return zero;
    const float d = 1.0f / k.det;
    Matrix4x4 r;
    // Each entry is a cofactor, already transposed, times 1 / det. For the diagonal 2, 3, 4, 1,
    // m00 is 3 * 4 / 24 = 0.5.
    r.m00 = (m11 * k.c5 - m12 * k.c4 + m13 * k.c3) * d;
    r.m01 = (-m01 * k.c5 + m02 * k.c4 - m03 * k.c3) * d;
    r.m02 = (m31 * k.s5 - m32 * k.s4 + m33 * k.s3) * d;
    r.m03 = (-m21 * k.s5 + m22 * k.s4 - m23 * k.s3) * d;
    r.m10 = (-m10 * k.c5 + m12 * k.c2 - m13 * k.c1) * d;
    r.m11 = (m00 * k.c5 - m02 * k.c2 + m03 * k.c1) * d;
    r.m12 = (-m30 * k.s5 + m32 * k.s2 - m33 * k.s1) * d;
    r.m13 = (m20 * k.s5 - m22 * k.s2 + m23 * k.s1) * d;
    r.m20 = (m10 * k.c4 - m11 * k.c2 + m13 * k.c0) * d;
    r.m21 = (-m00 * k.c4 + m01 * k.c2 - m03 * k.c0) * d;
    r.m22 = (m30 * k.s4 - m31 * k.s2 + m33 * k.s0) * d;
    r.m23 = (-m20 * k.s4 + m21 * k.s2 - m23 * k.s0) * d;
    r.m30 = (-m10 * k.c3 + m11 * k.c1 - m12 * k.c0) * d;
    r.m31 = (m00 * k.c3 - m01 * k.c1 + m02 * k.c0) * d;
    r.m32 = (-m30 * k.s3 + m31 * k.s1 - m32 * k.s0) * d;
    r.m33 = (m20 * k.s3 - m21 * k.s1 + m22 * k.s0) * d;
    return r;
}

float Matrix4x4::Determinant() const { return ComputeMinors(*this).det; }

Matrix4x4 Matrix4x4::Transpose() const
{
    // The constructor takes columns, so handing it the rows transposes the matrix.
    return Matrix4x4(GetRow(0), GetRow(1), GetRow(2), GetRow(3));
}

bool Matrix4x4::IsIdentity() const
{
    // Exact comparison without tolerance, so a product that is off by rounding is not the
    // identity.
    const float* d = Data();
    const float* e = identity.Data();
    for (int i = 0; i < 16; ++i)
        if (d[i] != e[i]) return false;
    return true;
}

Quaternion Matrix4x4::Rotation() const
{
    // Uses the third column as forward and the second as up. The first takes no part, so a
    // mirrored x axis shows up as a negative x in LossyScale instead.
    return Quaternion::LookRotation(Vector3(m02, m12, m22), Vector3(m01, m11, m21));
}

Vector3 Matrix4x4::LossyScale() const
{
    Vector3 right, up, forward;
    MathInternal::BasisFromQuaternion(Rotation(), right, up, forward);
    // Projects each column onto its rotated axis, which keeps the sign but loses any skew.
    return {Vector3::Dot(Vector3(m00, m10, m20), right), Vector3::Dot(Vector3(m01, m11, m21), up),
            Vector3::Dot(Vector3(m02, m12, m22), forward)};
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    Vector3 right, up, forward;
    MathInternal::BasisFromQuaternion(rotation, right, up, forward);
    // Scaling the axes themselves means a point is scaled first, then rotated, then moved.
    return Matrix4x4(Vector4(right * scale.x), Vector4(up * scale.y), Vector4(forward * scale.z),
                     Vector4(position.x, position.y, position.z, 1.0f));
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v)
{
    // Only the offsets are written, so this relies on a default Matrix4x4 being the identity, as
    // do Scale and Ortho.
    Matrix4x4 m;
    m.m03 = v.x;
    m.m13 = v.y;
    m.m23 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v)
{
    Matrix4x4 m;
    m.m00 = v.x;
    m.m11 = v.y;
    m.m22 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up)
{
    // Places an object at from and turns it towards to, mapping local space to world space; a view
    // matrix would be the inverse.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar)
{
    // fov is the full vertical angle in degrees: 90 halves to 45 and gives a cotangent of 1.
    const float cotangent = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    const float depth = zNear - zFar;
    Matrix4x4 m = zero;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    // Maps depth to [-1, 1] after the divide by w. With near 1 and far 3, m22 = -2 and m23 = -3,
    // so z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    m.m22 = (zFar + zNear) / depth;
    m.m23 = 2.0f * zFar * zNear / depth;
    // Makes w equal to -z, so points in front of the camera have negative z.
    m.m32 = -1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 m;
    // Scale and offset together map the box to [-1, 1]: left 0 and right 4 give 0.5 and -1, so x =
    // 4 lands on 1.
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    return m;
}

std::string Matrix4x4::ToString() const
{
    std::string text;
    // The longest float in this format has a sign, 39 digits, a point and 5 decimals, which fits
    // with its terminator.
    char buffer[64];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            std::snprintf(buffer, sizeof buffer, "%.5f", static_cast<double>((*this)(row, column)));
            text += buffer;
            text += column < 3 ? '\t' : '\n';
        }
    }
    return text;
}

} // namespace Engine
