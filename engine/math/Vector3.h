// Vector3: 3D float vector, left-handed and Y up (forward is +Z, right is +X).
//
// == is approximate (the difference's squared length below 1e-10), normalizing a vector of
// length 1e-5 or less gives zero, angles are in degrees. Converts to and from Vector2
// implicitly (z dropped / z = 0), as code written against the engine's API expects.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

#include <stdexcept>
#include <string>

namespace Engine {

// Holds three floats with the arithmetic, products and stepping helpers used on points and
// directions. Most results are built from Dot, Cross and the squared length, and the clamped
// interpolations limit t and hand over to their unclamped forms. In-place members sit beside
// statics that return a new value. The spring and the moves that turn a direction are defined in
// Vector.cpp, where Quaternion is available; SmoothDamp keeps its state in the caller's
// currentVelocity.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Two components give a point in the z = 0 plane, the same result as converting from Vector2.
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    // A trip through Vector2 and back loses z: (1, 2, 3) returns as (1, 2, 0). Being implicit, it
    // also happens silently when a Vector3 is passed where a Vector2 is expected.
    constexpr operator Vector2() const { return {x, y}; }

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;
    static const Vector3 positiveInfinity;
    static const Vector3 negativeInfinity;

    float& operator[](int index)
    {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        // Throwing here means that a bad index never yields a reference outside the struct.
        default: throw std::out_of_range("Invalid Vector3 index!");
        }
    }
    // Goes through the non-const accessor for its index check; nothing is written, and the caller
    // gets a copy.
    float operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

    void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    Vector3 Normalized() const
    {
        float m = Magnitude();
        // Very short vectors become zero because dividing by such a length would mostly amplify
        // rounding noise. Callers that need a direction must therefore expect a zero result.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    void Normalize() { *this = Normalized(); }
    void Scale(const Vector3& scale) { x *= scale.x; y *= scale.y; z *= scale.z; }

    // "(1.00, 2.00, 3.00)".
    std::string ToString() const;

    // --- operators ---
    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
    // A zero divisor is not caught and gives infinities or NaN.
    friend constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(const Vector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3& operator-=(const Vector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    friend constexpr bool operator==(const Vector3& a, const Vector3& b)
    {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // Close enough means less than about 0.00001 apart in space, not per component. Because of
        // this tolerance, equal vectors may still differ in their bits, which matters if one is
        // used as a hash key.
        return dx * dx + dy * dy + dz * dz < 9.99999944e-11f;
    }

    // --- statics ---
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The usual formula; in this left-handed frame Cross(right, up) == forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        // Swapping a and b negates the result, and parallel inputs give zero, so code that needs
        // an axis must handle that case.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Magnitude(const Vector3& v) { return v.Magnitude(); }
    static constexpr float SqrMagnitude(const Vector3& v) { return v.SqrMagnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.Normalized(); }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float Angle(const Vector3& from, const Vector3& to)
    {
        // Multiplying the squared lengths first needs one square root instead of two.
        float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Parallel vectors can come out slightly above 1 through rounding, and acos would then
        // return NaN.
        float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Angle signed in the sense of Quaternion::AngleAxis(angle, axis): SignedAngle(forward, right, up) == 90.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
    {
        // Only the side of axis matters, not its length. For forward to right the cross product is
        // (0, 1, 0); its dot with up is 1, so the 90 degrees stay positive.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Each component moves in a straight line, so blending two unit directions gives a shorter
    // vector: halfway from right to up is (0.5, 0.5, 0), length 0.71. Slerp keeps the length.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Spherical interpolation of direction, linear of length.
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t outside 0..1 keeps turning past the ends and extends the length in the same proportion. If
    // a or b is nearly zero it falls back to LerpUnclamped.
    static Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
    {
        Vector3 delta = target - current;
        float sqrDistance = delta.SqrMagnitude();
        // The zero test prevents a division by zero below. Comparing squares would make a negative
        // step look like a positive one, hence the separate sign test; a negative step moves away
        // from target.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    // Turns current towards target by at most maxRadiansDelta and changes its length by at most
    // maxMagnitudeDelta.
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal)
    {
        // Flips the part along inNormal, which must be a unit vector; a normal of length 2 would
        // subtract four times too much.
        return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
    }
    // Zero when onNormal is zero.
    static constexpr Vector3 Project(const Vector3& vector, const Vector3& onNormal)
    {
        float sqr = Dot(onNormal, onNormal);
        // A squared length this small cannot be divided by meaningfully.
        if (sqr < Mathf::Epsilon) return {};
        // Dividing by the squared length means that onNormal need not be a unit vector: (2, 3, 0)
        // onto (0, 2, 0) gives 6 / 4 = 1.5, so (0, 3, 0).
        return onNormal * (Dot(vector, onNormal) / sqr);
    }
    static constexpr Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal)
    {
        // What remains after removing the part along the normal: (2, 3, 0) with normal (0, 2, 0)
        // leaves (2, 0, 0). A zero normal leaves the vector unchanged, since Project returns zero.
        return vector - Project(vector, planeNormal);
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength)
    {
        float sqr = v.SqrMagnitude();
        // The factor is below 1 for a non-negative maxLength, so vectors are only shortened here;
        // shorter ones are returned untouched.
        if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
        return v;
    }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b)
    {
        // Taken per component, so over a set of points Min and Max give the two corners of their
        // bounding box.
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Vector form of Mathf::SmoothDamp; maxSpeed caps the length of the velocity.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

// Defined after the struct because only here is the type complete enough for constexpr values of
// itself.
inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
// Suits the start value of a running Min, as negativeInfinity does for Max: the first finite point
// replaces it.
inline constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity};

} // namespace Engine
