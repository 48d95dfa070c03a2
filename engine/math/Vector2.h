// Vector2: 2D float vector with the engine's semantics.
//
// == is approximate (the difference's squared length below 1e-10), normalizing a vector of
// length 1e-5 or less gives zero, angles are in degrees.
#pragma once

#include "engine/math/Mathf.h"

#include <stdexcept>
#include <string>

namespace Engine {

// Holds two floats and the arithmetic on them, with no other state. Comparisons of length work on
// squares and take a square root only when the real length is needed. Members such as Normalize
// and Scale change the vector in place, while the statics return a new value; among those,
// SmoothDamp also writes back through its currentVelocity argument, and its body is in Vector.cpp.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // Only declared here and defined below the struct, because a constexpr member of the struct's
    // own type cannot be initialised while that type is incomplete.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;
    static const Vector2 positiveInfinity;
    static const Vector2 negativeInfinity;

    float& operator[](int index)
    {
        if (index == 0) return x;
        if (index == 1) return y;
        throw std::out_of_range("Invalid Vector2 index!");
    }
    // Reuses the checked accessor above. The const_cast only serves to call it; the component is
    // read and returned as a copy.
    float operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

    void Set(float newX, float newY) { x = newX; y = newY; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    Vector2 Normalized() const
    {
        float m = Magnitude();
        // (3, 4) has length 5 and gives (0.6, 0.8). A NaN length fails the comparison and gives
        // zero too.
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = Normalized(); }
    void Scale(const Vector2& scale) { x *= scale.x; y *= scale.y; }

    // "(1.00, 2.00)".
    std::string ToString() const;

    // --- operators ---
    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    // Zero is not checked: dividing by it gives infinities or NaN, as float division does.
    friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    // Component-wise, as the engine's 2D vector allows.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    Vector2& operator+=(const Vector2& b) { x += b.x; y += b.y; return *this; }
    Vector2& operator-=(const Vector2& b) { x -= b.x; y -= b.y; return *this; }
    Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    friend constexpr bool operator==(const Vector2& a, const Vector2& b)
    {
        float dx = a.x - b.x, dy = a.y - b.y;
        // The limit is on the squared distance, so points less than about 0.00001 apart are equal.
        // Equality therefore does not chain: a == b and b == c can hold while a == c fails.
        // Matching infinities subtract to NaN and compare unequal.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }

    // --- statics ---
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static constexpr float SqrMagnitude(const Vector2& v) { return v.SqrMagnitude(); }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to)
    {
        float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Rounding can carry the quotient slightly past 1 or -1, outside the domain of acos.
        float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Positive when to is counter-clockwise from from.
    static float SignedAngle(const Vector2& from, const Vector2& to)
    {
        // The 2D cross product gives the sign: from (1, 0) to (0, 1) it is 1 * 1 - 0 * 0 = 1, so
        // the angle is +90.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t is not limited: 0 gives a, 1 gives b up to rounding, and 2 lands as far beyond b as b is
    // from a.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta)
    {
        Vector2 delta = target - current;
        float sqrDistance = delta.SqrMagnitude();
        // Equal points return early so that nothing is divided by a zero length. A step that
        // reaches the target lands exactly on it; a negative step skips the arrival test and moves
        // away.
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // From (0, 0) towards (3, 4) with a step of 2 this gives (0.6, 0.8) * 2 = (1.2, 1.6).
        return current + delta / std::sqrt(sqrDistance) * maxDistanceDelta;
    }
    static constexpr Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal)
    {
        // inNormal must have unit length. (1, -1) against (0, 1) has dot -1 and becomes (1, 1).
        return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
    }
    // Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength)
    {
        float sqr = v.SqrMagnitude();
        // Direction is kept: (3, 4) limited to 2.5 is scaled by 0.5 to (1.5, 2). A zero vector
        // cannot enter this branch, so the length divided by is not zero.
        if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
        return v;
    }
    // Picks per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Vector form of Mathf::SmoothDamp; maxSpeed caps the length of the velocity.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

// inline lets several source files include the header without duplicate definitions.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

} // namespace Engine
