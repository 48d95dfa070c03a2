// Quaternion: rotations in the left-handed, Y-up world, angles in degrees.
//
// Euler angles apply Z first, then X, then Y (q = qY * qX * qZ), so Euler(0, 90, 0) turns
// forward into right and Euler(90, 0, 0) turns forward into down. eulerAngles reads each
// angle back in [0, 360). == is true when the dot product exceeds 0.999999 (q and -q are the
// same rotation but not ==, as in the engine). A default-constructed quaternion is identity
// (not the all-zero value), so an unset rotation field is harmless.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

#include <stdexcept>
#include <string>

namespace Engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    float& operator[](int index)
    {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
        default: throw std::out_of_range("Invalid Quaternion index!");
        }
    }
    float operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    // Each angle in [0, 360); X is within [0, 90] or [270, 360).
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

    Quaternion Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up) { *this = LookRotation(view, up); }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
    // angle in [0, 360] degrees; the axis is (1, 0, 0) for a rotation of (nearly) nothing.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // "(0.00000, 0.00000, 0.00000, 1.00000)".
    std::string ToString() const;

    // --- operators ---
    // a * b rotates by b first, then by a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend constexpr Vector3 operator*(const Quaternion& q, const Vector3& v)
    {
        // v + 2w(u x v) + 2u x (u x v), written with t = 2(u x v).
        const Vector3 u(q.x, q.y, q.z);
        const Vector3 t = 2.0f * Vector3::Cross(u, v);
        return v + q.w * t + Vector3::Cross(u, t);
    }
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 0.999999f; }

    // --- statics ---
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Rotation by z around Z, then x around X, then y around Y (degrees).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Rotation whose forward is forward and whose up is as close to upwards as it can be.
    // A zero forward gives identity; upwards parallel to forward falls back to the shortest
    // turn from Vector3::forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    // Shortest rotation turning from into to; identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
    {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear blend along the shorter arc; cheaper than Slerp, t clamped.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t)
    {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Inverse(const Quaternion& q);
    // Angle between two rotations in degrees, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Steps from towards to by at most maxDegreesDelta.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Identity for a (nearly) zero quaternion.
    static Quaternion Normalize(const Quaternion& q);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

} // namespace Engine
