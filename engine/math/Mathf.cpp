// Mathf: the out-of-line parts (springs and colour transfer curves).
#include "engine/math/Mathf.h"

namespace Engine {

// Moves a value or an angle towards a target with a damped spring, and converts channel values
// between gamma and linear space. The spring's state lives in currentVelocity, which the caller
// must keep and pass back on the next step.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial fit of exp(-x), good for the small steps a frame makes.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees, which caps its speed; an infinite maxSpeed leaves it
    // unlimited.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Never overshoot: once past the target, stop on it at rest.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime)
{
    // Swaps the target for its nearest equivalent: from 350 to 10 the difference is 20, so the
    // spring aims at 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::GammaToLinearSpace(float value)
{
    if (value <= 0.04045f) return value / 12.92f;
    if (value < 1.0f) return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // Values above 1 are not clamped but follow a plain power curve.
    return std::pow(value, 2.2f);
}

float Mathf::LinearToGammaSpace(float value)
{
    if (value <= 0.0f) return 0.0f;
    if (value <= 0.0031308f) return value * 12.92f;
    if (value < 1.0f) return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    return std::pow(value, 0.45454545f);
}

} // namespace Engine
