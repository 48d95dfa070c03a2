// Vector4: 4D float vector (homogeneous points, packed parameters).
//
// == is approximate like the other vectors. Converts implicitly to and from Vector3 and
// Vector2 (w = 0 and z = 0 when widening).
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <stdexcept>
#include <string>

namespace Engine {

// Holds four floats and treats w like the other components in lengths, products, comparison and
// stepping. Subtraction and SqrMagnitude carry much of the work: equality, Distance and
// MoveTowards are built on them. Normalized guards against short vectors and Project against a
// tiny divisor, while plain division has no such check. Conversions to and from the smaller
// vectors are implicit, so components can be dropped or filled with zero without a cast.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // In homogeneous terms w = 0 is a direction, so a point needs w = 1 given through the
    // four-argument constructor.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3). A perspective
    // divide must be done before converting.
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    static const Vector4 zero;
    static const Vector4 one;
    static const Vector4 positiveInfinity;
    static const Vector4 negativeInfinity;

    float& operator[](int index)
    {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
        // Indexes outside 0 to 3 throw, on reads as well, since the const accessor forwards here.
        default: throw std::out_of_range("Invalid Vector4 index!");
        }
    }
    float operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector4 Normalized() const
    {
        float m = Magnitude();
        // w counts towards the length: (0, 3, 0, 4) has length 5 and gives (0, 0.6, 0, 0.8).
        // Normalizing a homogeneous point therefore changes more than its xyz direction.
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void Normalize() { *this = Normalized(); }
    void Scale(const Vector4& s) { x *= s.x; y *= s.y; z *= s.z; w *= s.w; }

    // "(1.00, 2.00, 3.00, 4.00)".
    std::string ToString() const;

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    // The compound operators go through the binary ones, so the arithmetic is written once. The
    // full result is computed before the assignment, which keeps v += v correct.
    Vector4& operator+=(const Vector4& b) { *this = *this + b; return *this; }
    Vector4& operator-=(const Vector4& b) { *this = *this - b; return *this; }
    Vector4& operator*=(float d) { *this = *this * d; return *this; }
    Vector4& operator/=(float d) { *this = *this / d; return *this; }
    // A difference in w alone makes two vectors unequal, even when their xyz parts match. The
    // tolerance applies to the squared 4D distance, about 0.00001 in length.
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) { return (a - b).SqrMagnitude() < 9.99999944e-11f; }

    static constexpr float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Magnitude(const Vector4& v) { return v.Magnitude(); }
    static constexpr float SqrMagnitude(const Vector4& v) { return v.SqrMagnitude(); }
    static Vector4 Normalize(const Vector4& v) { return v.Normalized(); }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).Magnitude(); }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // No limit on t, so 1.5 goes half the distance beyond b; Lerp clamps t first and then calls
    // this.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta)
    {
        Vector4 delta = target - current;
        float sqrDistance = delta.SqrMagnitude();
        // The first test avoids dividing by a zero distance. The second returns target itself, so
        // rounding cannot leave the result just short of it or past it.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // Scales the unit direction by the step. A negative maxDistanceDelta arrives here and
        // moves away from target.
        return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    static constexpr Vector4 Project(const Vector4& a, const Vector4& b)
    {
        float sqr = Dot(b, b);
        // A b of nearly zero length has no direction to project on, so the result is zero instead
        // of NaN.
        if (sqr < Mathf::Epsilon) return {};
        // The squared length in the divisor makes up for b not being a unit vector: with b = (0,
        // 0, 0, 2) and a.w = 3 the factor is 6 / 4, giving w = 3.
        return b * (Dot(a, b) / sqr);
    }
    // Compares component by component, so the result can mix parts of a and b.
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // Returns the component-wise product, unlike the member Scale, which changes its own vector.
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
// Subtracting this from itself gives NaN, so == is false even against itself; test the components
// instead.
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity, Mathf::NegativeInfinity};

} // namespace Engine
