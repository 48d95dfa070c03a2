// Mathf: float32 scalar maths with the engine's semantics.
//
// Angles are in degrees unless a name says otherwise, rounding to an integer is half to even,
// and Approximately is the engine's relative comparison. Everything small is inline because
// the frame loop calls these constantly. Mixed int/float arguments (Clamp(x, 0, 1) with a
// float x) resolve to the float overload, as callers coming from the engine's API expect.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace Engine {

namespace MathfDetail {
// Any arithmetic argument list with at least one floating-point member.
template <class... T>
concept MixedFloat = (std::is_arithmetic_v<T> && ...) && (std::is_floating_point_v<T> || ...);
} // namespace MathfDetail

struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;
    // The smallest positive (denormal) float, 1.401298e-45.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // --- trigonometry (radians) and powers ---
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float power) { return std::exp(power); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }

    // --- absolute value, sign, min and max ---
    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr int Abs(int value) { return value < 0 ? -value : value; }
    template <class T>
        requires std::is_floating_point_v<T>
    static constexpr float Abs(T f) { return Abs(static_cast<float>(f)); }

    // 1 for zero and positive values (also for -0), -1 otherwise.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    template <class A, class B>
        requires MathfDetail::MixedFloat<A, B>
    static constexpr float Min(A a, B b) { return Min(static_cast<float>(a), static_cast<float>(b)); }
    // An empty list gives 0.
    static constexpr float Min(std::initializer_list<float> values)
    {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v < m) m = v;
        return m;
    }
    static constexpr int Min(std::initializer_list<int> values)
    {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) if (v < m) m = v;
        return m;
    }

    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    template <class A, class B>
        requires MathfDetail::MixedFloat<A, B>
    static constexpr float Max(A a, B b) { return Max(static_cast<float>(a), static_cast<float>(b)); }
    static constexpr float Max(std::initializer_list<float> values)
    {
        if (values.size() == 0) return 0.0f;
        float m = *values.begin();
        for (float v : values) if (v > m) m = v;
        return m;
    }
    static constexpr int Max(std::initializer_list<int> values)
    {
        if (values.size() == 0) return 0;
        int m = *values.begin();
        for (int v : values) if (v > m) m = v;
        return m;
    }

    // --- rounding; Round and RoundToInt go half to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2) ---
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // nearbyint rounds in the current mode; the process never leaves round-to-nearest-even.
    static float Round(float f) { return std::nearbyint(f); }
    // The *ToInt conversions saturate: a value beyond int's range gives its nearest end,
    // NaN gives 0 (a float far out of range must not turn into an arbitrary number).
    static int FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
    static int CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }
    static int RoundToInt(float f) { return SaturateToInt(std::nearbyint(static_cast<double>(f))); }
    // Toward zero, as a C cast would, but saturating.
    static int TruncateToInt(double d) { return SaturateToInt(std::trunc(d)); }
    static int SaturateToInt(double whole)
    {
        if (std::isnan(whole)) return 0;
        if (whole <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        if (whole >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        return static_cast<int>(whole);
    }

    // --- comparison ---
    // True when a and b differ by less than a millionth of the larger magnitude (or 8 * Epsilon near zero).
    static constexpr bool Approximately(float a, float b)
    {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    // --- clamping and interpolation ---
    static constexpr float Clamp(float value, float min, float max)
    {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static constexpr int Clamp(int value, int min, int max)
    {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    template <class V, class A, class B>
        requires MathfDetail::MixedFloat<V, A, B>
    static constexpr float Clamp(V value, A min, B max)
    {
        return Clamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
    }
    static constexpr float Clamp01(float value)
    {
        if (value < 0.0f) return 0.0f;
        if (value > 1.0f) return 1.0f;
        return value;
    }

    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value)
    {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Interpolates along the shorter way round the circle (degrees).
    static float LerpAngle(float a, float b, float t)
    {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    static constexpr float SmoothStep(float from, float to, float t)
    {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    // Moves current towards target by at most maxDelta; a negative maxDelta moves away.
    static constexpr float MoveTowards(float current, float target, float maxDelta)
    {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Critically damped spring towards target (the usual game-programming closed form).
    // smoothTime is roughly the time to reach the target; speed is capped by maxSpeed.
    // deltaTime is passed explicitly: this module knows no clock. currentVelocity is updated.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime)
    {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // --- wrapping ---
    // t wrapped into [0, length].
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length)
    {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }
    // Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target)
    {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }

    // --- powers of two ---
    static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // The smallest power of two >= value (0 for 0 and negative values).
    static constexpr int NextPowerOfTwo(int value)
    {
        if (value <= 0) return 0;
        uint32_t v = static_cast<uint32_t>(value) - 1u;
        v |= v >> 1;
        v |= v >> 2;
        v |= v >> 4;
        v |= v >> 8;
        v |= v >> 16;
        return static_cast<int>(v + 1u);
    }
    // The nearest power of two; a value midway goes up.
    static constexpr int ClosestPowerOfTwo(int value)
    {
        if (value <= 0) return 0;
        int next = NextPowerOfTwo(value);
        int previous = next >> 1;
        if (previous > 0 && value - previous < next - value) return previous;
        return next;
    }

    // --- colour space (sRGB transfer curve) ---
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
};

} // namespace Engine
