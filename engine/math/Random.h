// Random: the engine's one shared, seedable generator for gameplay, the presentation
// generator for looks only, plus an independent RandomGenerator for code that needs its
// own stream.
//
// xorshift128 over four 32-bit words; InitState(seed) sets s0 = seed and each next word to
// the previous one * 1812433253 + 1, so a seed always gives the same sequence. The order and
// number of draws each call makes is part of behaviour: content tests seed the shared
// generator and expect fixed results, so changing how a function consumes draws is a
// behaviour change. Range(int) is [min, max) (and (max, min] when min > max); Range(float)
// and Value() include both ends.
//
// The shared generator belongs to the main thread. Until InitState is called it behaves as if
// seeded with 0; the application seeds it from --seed.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <type_traits>

namespace Engine {

// A generator's complete state; save it and set it back to replay a stretch of draws.
struct RandomState {
    uint32_t s0 = 0;
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    uint32_t s3 = 0;

    friend constexpr bool operator==(const RandomState&, const RandomState&) = default;
};

class RandomGenerator {
public:
    RandomGenerator() { InitState(0); }
    explicit RandomGenerator(int32_t seed) { InitState(seed); }

    void InitState(int32_t seed);
    const RandomState& State() const { return state_; }
    void SetState(const RandomState& state) { state_ = state; }

    // The raw 32-bit draw; every other function is built on it.
    uint32_t NextUInt()
    {
        uint32_t t = state_.s0 ^ (state_.s0 << 11);
        state_.s0 = state_.s1;
        state_.s1 = state_.s2;
        state_.s2 = state_.s3;
        state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
        return state_.s3;
    }

    // [0, 1], both ends reachable (23 random bits). One draw.
    float Value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f; }
    // [min, max) for min < max, (max, min] for min > max, min (no draw) when equal.
    int32_t Range(int32_t min, int32_t max)
    {
        if (max > min) return static_cast<int32_t>(static_cast<uint32_t>(min) + NextUInt() % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
        if (max < min) return static_cast<int32_t>(static_cast<uint32_t>(min) - NextUInt() % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
        return min;
    }
    // Between min and max inclusive (either order). One draw.
    float Range(float min, float max)
    {
        const float t = Value();
        const float r = min * (1.0f - t) + max * t;
        return min <= max ? Mathf::Clamp(r, min, max) : Mathf::Clamp(r, max, min);
    }
    // Mixed arguments such as Range(0, 2.5f) take the float form.
    template <class A, class B>
        requires MathfDetail::MixedFloat<A, B>
    float Range(A min, B max) { return Range(static_cast<float>(min), static_cast<float>(max)); }

    // Uniform over the disc of radius 1 (edge included). Two draws: angle, then radius.
    Vector2 InsideUnitCircle();
    // Uniform over the surface of the unit sphere. Two draws: height, then angle.
    Vector3 OnUnitSphere();
    // Uniform over the ball of radius 1. Three draws: OnUnitSphere, then radius.
    Vector3 InsideUnitSphere();
    // Uniformly distributed rotation. Three draws.
    Quaternion RotationUniform();
    // The same distribution as RotationUniform.
    Quaternion Rotation() { return RotationUniform(); }
    // Hue, saturation, value and alpha each drawn between their bounds, in that order (four
    // draws), then converted with Color::HSVToRGB.
    Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f, float saturationMax = 1.0f,
                   float valueMin = 0.0f, float valueMax = 1.0f, float alphaMin = 1.0f, float alphaMax = 1.0f);

private:
    RandomState state_;
};

// The shared generator, by the engine's static names.
class Random {
public:
    static RandomGenerator& Shared();
    // The presentation generator: draws that only change what is shown (where a floating
    // number starts, a shake's path, a widget's flourish). It is separate from Shared so
    // that whatever is shown, and how much of it, never moves a gameplay draw; the runtime
    // seeds it from the same --seed.
    static RandomGenerator& Presentation();
    // The seed the runtime gives the presentation generator for a run seeded with `seed`.
    static int32_t PresentationSeed(int32_t seed) { return static_cast<int32_t>(static_cast<uint32_t>(seed) ^ 0x5EED5EEDu); }

    static void InitState(int32_t seed) { Shared().InitState(seed); }
    static RandomState State() { return Shared().State(); }
    static void SetState(const RandomState& state) { Shared().SetState(state); }

    static float Value() { return Shared().Value(); }
    static int32_t Range(int32_t min, int32_t max) { return Shared().Range(min, max); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    template <class A, class B>
        requires MathfDetail::MixedFloat<A, B>
    static float Range(A min, B max) { return Shared().Range(static_cast<float>(min), static_cast<float>(max)); }

    static Vector2 InsideUnitCircle() { return Shared().InsideUnitCircle(); }
    static Vector3 InsideUnitSphere() { return Shared().InsideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Shared().OnUnitSphere(); }
    static Quaternion Rotation() { return Shared().Rotation(); }
    static Quaternion RotationUniform() { return Shared().RotationUniform(); }
    static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                          float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                          float alphaMin = 1.0f, float alphaMax = 1.0f)
    {
        return Shared().ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, alphaMin, alphaMax);
    }
};

} // namespace Engine
