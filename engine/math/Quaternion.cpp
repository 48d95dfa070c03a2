// Quaternion: construction from angles and bases, interpolation, read-back of Euler angles.
#include "engine/math/Quaternion.h"

#include "engine/math/internal/Format.h"
#include "engine/math/internal/RotationMatrix.h"

#include <cmath>

namespace Engine {
namespace {

Quaternion Scaled(const Quaternion& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternion Added(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// Wraps an angle in degrees into [0, 360) and turns -0 into 0.
float WrapDegrees(float degrees)
{
    if (degrees < 0.0f) degrees += 360.0f;
    if (degrees >= 360.0f) degrees -= 360.0f;
    return degrees + 0.0f;
}

} // namespace

Quaternion Quaternion::Euler(float x, float y, float z)
{
    const float hx = x * Mathf::Deg2Rad * 0.5f;
    const float hy = y * Mathf::Deg2Rad * 0.5f;
    const float hz = z * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // qY * qX * qZ multiplied out.
    return {cy * sx * cz + sy * cx * sz,
            sy * cx * cz - cy * sx * sz,
            cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const
{
    const float n = Dot(*this, *this);
    if (n < Mathf::Epsilon) return {};
    // Entries of the rotation matrix R = Ry * Rx * Rz, scaled for a non-unit quaternion.
    const float s = 2.0f / n;
    const float m00 = 1.0f - s * (y * y + z * z);
    const float m02 = s * (x * z + w * y);
    const float m10 = s * (x * y + w * z);
    const float m11 = 1.0f - s * (x * x + z * z);
    const float m12 = s * (y * z - w * x);
    const float m20 = s * (x * z - w * y);
    const float m22 = 1.0f - s * (x * x + y * y);

    // m12 = -sin X; |cos X| comes from the rest of column 2, which keeps X precise near +-90.
    const float sinX = -m12;
    const float cosX = std::sqrt(m02 * m02 + m22 * m22);
    const float ex = std::atan2(sinX, cosX);
    float ey, ez;
    if (cosX > 1e-4f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis. Put it all in Y;
        // with Z = 0, m00 = cos Y and m20 = -sin Y whatever X is.
        ez = 0.0f;
        ey = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis)
{
    const float sqr = axis.SqrMagnitude();
    if (sqr < 1e-20f) return identity;
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const Vector3 a = axis * (std::sin(half) / std::sqrt(sqr));
    return {a.x, a.y, a.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const
{
    const Quaternion q = Normalize(*this);
    const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    const float s = std::sqrt(1.0f - cw * cw);
    if (s < 1e-6f)
        axis = Vector3::right;
    else
        axis = Vector3(q.x / s, q.y / s, q.z / s);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards)
{
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return identity;
    Vector3 right = Vector3::Cross(upwards, f);
    const float rightLength = right.Magnitude();
    if (rightLength < 1e-6f) return FromToRotation(Vector3::forward, f);
    right = right / rightLength;
    const Vector3 up = Vector3::Cross(f, right);
    return MathInternal::QuaternionFromBasis(right, up, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to)
{
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return identity;
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(a, Vector3::right);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up);
        return AngleAxis(180.0f, axis);
    }
    // The half-angle quaternion from (a x b, 1 + a.b), normalised.
    const Vector3 c = Vector3::Cross(a, b);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    float cosine = Dot(a, b);
    Quaternion end = b;
    if (cosine < 0.0f) {
        // Take the shorter arc.
        cosine = -cosine;
        end = Scaled(b, -1.0f);
    }
    if (cosine > 0.9995f) {
        // Nearly the same rotation: the sine ratio is unstable, a normalised lerp is exact enough.
        return Normalize(Added(Scaled(a, 1.0f - t), Scaled(end, t)));
    }
    const float omega = std::acos(cosine);
    const float sinOmega = std::sin(omega);
    const float s0 = std::sin((1.0f - t) * omega) / sinOmega;
    const float s1 = std::sin(t * omega) / sinOmega;
    return Normalize(Added(Scaled(a, s0), Scaled(end, s1)));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize(Added(Scaled(a, 1.0f - t), Scaled(b, t * sign)));
}

Quaternion Quaternion::Inverse(const Quaternion& q)
{
    const float n = Dot(q, q);
    if (n < Mathf::Epsilon) return {-q.x, -q.y, -q.z, q.w};
    const float s = 1.0f / n;
    return {-q.x * s, -q.y * s, -q.z * s, q.w * s};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q)
{
    const float magnitude = std::sqrt(Dot(q, q));
    if (magnitude < Mathf::Epsilon) return identity;
    return Scaled(q, 1.0f / magnitude);
}

std::string Quaternion::ToString() const
{
    return MathInternal::FixedTuple("(", {x, y, z, w}, 5);
}

} // namespace Engine
