// Eases against the closed forms of the easing equations at the start, middle and end.
#include "engine/math/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::Ease;
using Engine::EaseFunctions;

struct EaseCase {
    Ease ease;
    float atStart;
    float atMiddle;
    float atEnd;
};

// Middle values worked out from the formulas by hand: sin(pi/4), 1 - sqrt(0.75), 2^-5, the
// Back overshoot s = 1.70158 giving 0.25 * (0.5 * (s + 1) - s), the bounce's second arch
// 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75, the elastic with amplitude s and period 0.3.
const EaseCase kCases[] = {
    {Ease::Linear, 0, 0.5f, 1},
    {Ease::InSine, 0, 0.29289322f, 1},
    {Ease::OutSine, 0, 0.70710678f, 1},
    {Ease::InOutSine, 0, 0.5f, 1},
    {Ease::InQuad, 0, 0.25f, 1},
    {Ease::OutQuad, 0, 0.75f, 1},
    {Ease::InOutQuad, 0, 0.5f, 1},
    {Ease::InCubic, 0, 0.125f, 1},
    {Ease::OutCubic, 0, 0.875f, 1},
    {Ease::InOutCubic, 0, 0.5f, 1},
    {Ease::InQuart, 0, 0.0625f, 1},
    {Ease::OutQuart, 0, 0.9375f, 1},
    {Ease::InOutQuart, 0, 0.5f, 1},
    {Ease::InQuint, 0, 0.03125f, 1},
    {Ease::OutQuint, 0, 0.96875f, 1},
    {Ease::InOutQuint, 0, 0.5f, 1},
    {Ease::InExpo, 0, 0.03125f, 1},
    {Ease::OutExpo, 0, 0.96875f, 1},
    {Ease::InOutExpo, 0, 0.5f, 1},
    {Ease::InCirc, 0, 0.13397460f, 1},
    {Ease::OutCirc, 0, 0.86602540f, 1},
    {Ease::InOutCirc, 0, 0.5f, 1},
    {Ease::InElastic, 0, -0.052884f, 1},
    {Ease::OutElastic, 0, 0.978366f, 1},
    {Ease::InOutElastic, 0, 0.5f, 1},
    {Ease::InBack, 0, -0.0876975f, 1},
    {Ease::OutBack, 0, 1.0876975f, 1},
    {Ease::InOutBack, 0, 0.5f, 1},
    {Ease::InBounce, 0, 0.234375f, 1},
    {Ease::OutBounce, 0, 0.765625f, 1},
    {Ease::InOutBounce, 0, 0.5f, 1},
    {Ease::INTERNAL_Zero, 1, 1, 1},
};

TEST(EaseFunctions, StartMiddleAndEndMatchTheFormulas)
{
    constexpr float duration = 2.0f;  // not 1, so time is divided by the duration
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseFunctions::Evaluate(c.ease, 0.0f, duration, 1.70158f, 0.0f), c.atStart, 1e-5f);
        EXPECT_NEAR(EaseFunctions::Evaluate(c.ease, 1.0f, duration, 1.70158f, 0.0f), c.atMiddle, 1e-5f);
        EXPECT_NEAR(EaseFunctions::Evaluate(c.ease, 2.0f, duration, 1.70158f, 0.0f), c.atEnd, 1e-5f);
    }
}

TEST(EaseFunctions, ParametersChangeBackAndElastic)
{
    // No overshoot turns InBack into a cubic; amplitude below 1 counts as 1 (shift p / 4).
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::InBack, 0.5f, 1.0f, 0.0f, 0.0f), 0.125f, 1e-6f);
    const float p = 0.3f, t = -0.5f;
    const float expected = -(std::pow(2.0f, 10.0f * t) * std::sin((t - p / 4.0f) * 6.2831853f / p));
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::InElastic, 0.5f, 1.0f, 0.5f, 0.0f), expected, 1e-5f);
}

TEST(EaseFunctions, FlashAlternatesRampsByFlashCount)
{
    // Three flashes: up, down, up. Two flashes end back at the start.
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 1.0f / 6.0f, 1.0f, 3.0f, 0.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 0.5f, 1.0f, 3.0f, 0.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 1.0f / 3.0f, 1.0f, 3.0f, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 1.0f, 1.0f, 3.0f, 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 1.0f, 1.0f, 2.0f, 0.0f), 0.0f, 1e-5f);
    // Power 1 fades the flashing into the plain progress by the end.
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Flash, 1.0f, 1.0f, 2.0f, 1.0f), 1.0f, 1e-5f);
}

TEST(EaseFunctions, UnsetFollowsTheProjectDefaultAndZeroDurationIsTheEnd)
{
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Unset, 0.5f, 1.0f, 1.70158f, 0.0f), 0.75f, 1e-6f);  // OutQuad
    Engine::TweenSettings::defaultEase = Ease::InQuad;
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::Unset, 0.5f, 1.0f, 1.70158f, 0.0f), 0.25f, 1e-6f);
    Engine::TweenSettings::ResetToDefaults();
    EXPECT_EQ(EaseFunctions::Evaluate(Ease::InQuad, 0.0f, 0.0f, 1.70158f, 0.0f), 1.0f);
}

TEST(EaseFunctions, CurveIsReadOverItsOwnLength)
{
    // A curve drawn over 0..2 seconds is stretched over the tween's duration.
    const Engine::AnimationCurve curve({Engine::Keyframe(0, 0, 0, 0), Engine::Keyframe(1, 0.8f, 0, 0),
                                        Engine::Keyframe(2, 1, 0, 0)});
    EXPECT_NEAR(EaseFunctions::Evaluate(curve, 0.5f, 1.0f), 0.8f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(curve, 1.0f, 1.0f), 1.0f, 1e-5f);
}

} // namespace
