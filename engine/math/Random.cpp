// Random: seeding, the shaped draws and the shared instance.
#include "engine/math/Random.h"

#include <cmath>

namespace Engine {

// Unsigned arithmetic wraps, so negative seeds work too. The + 1 keeps the four words from all
// being zero, a state xorshift never leaves: seed 0 gives s1 = 1.
void RandomGenerator::InitState(int32_t seed)
{
    state_.s0 = static_cast<uint32_t>(seed);
    state_.s1 = state_.s0 * 1812433253u + 1u;
    state_.s2 = state_.s1 * 1812433253u + 1u;
    state_.s3 = state_.s2 * 1812433253u + 1u;
}

Vector2 RandomGenerator::InsideUnitCircle()
{
    const float angle = Value() * 2.0f * Mathf::PI;
    // Area grows with the radius squared, so the root keeps points from crowding the centre: a
    // draw of 0.25 gives radius 0.5.
    const float radius = std::sqrt(Value());
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 RandomGenerator::OnUnitSphere()
{
    // Archimedes: height uniform in [-1, 1] and angle uniform give a uniform sphere.
    const float z = Value() * 2.0f - 1.0f;
    const float angle = Value() * 2.0f * Mathf::PI;
    // At z = 1 or -1 the ring shrinks to a point, yet the angle has still been drawn.
    const float ring = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {ring * std::cos(angle), ring * std::sin(angle), z};
}

Vector3 RandomGenerator::InsideUnitSphere()
{
    const Vector3 direction = OnUnitSphere();
    // Volume grows with the cube of the radius, hence the cube root: 0.125 gives 0.5.
    return direction * std::cbrt(Value());
}

Quaternion RandomGenerator::RotationUniform()
{
    // Shoemake's method: three uniforms to a uniform unit quaternion.
    const float u1 = Value();
    const float u2 = Value() * 2.0f * Mathf::PI;
    const float u3 = Value() * 2.0f * Mathf::PI;
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    // The squares sum to (1 - u1) + u1 = 1, so normalising only removes rounding error.
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

Color RandomGenerator::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                                float valueMax, float alphaMin, float alphaMax)
{
    const float h = Mathf::Lerp(hueMin, hueMax, Value());
    const float s = Mathf::Lerp(saturationMin, saturationMax, Value());
    const float v = Mathf::Lerp(valueMin, valueMax, Value());
    Color c = Color::HSVToRGB(h, s, v, true);
    // Drawn even when both bounds are equal, so the default alpha range still advances the state.
    c.a = Mathf::Lerp(alphaMin, alphaMax, Value());
    return c;
}

RandomGenerator& Random::Shared()
{
    static RandomGenerator shared;
    return shared;
}

RandomGenerator& Random::Presentation()
{
    // Starts from a different seed than Shared, so the two streams differ even before seeding.
    static RandomGenerator presentation(PresentationSeed(0));
    return presentation;
}

} // namespace Engine
