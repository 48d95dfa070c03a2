/*
 * Maps elapsed time to a fraction of the way through a tween, by a named formula or by a curve. In
 * the formula overload Unset is resolved first, then one switch picks the equation; many cases
 * overwrite t with a normalised time, so d must be positive by then. The helpers in the unnamed
 * namespace serve the bounce, elastic and flash cases. The TweenSettings defaults are restored
 * here too, among them the defaultEase that the Unset step reads.
 */
#include "engine/tween/Ease.h"

#include "engine/math/AnimationCurve.h"
#include "engine/tween/TweenSettings.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float OutBounce(float t, float d)
{
    // Four parabolas of equal steepness; 7.5625 is 2.75 squared, so the first reaches 1 at t = 1 /
    // 2.75. At half time t = 0.5 falls in the second, becomes about -0.0455 and gives about
    // 0.7656.
    if ((t /= d) < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Plays OutBounce backwards in time and flips it, so 0 and d still map to 0 and 1.
float InBounce(float t, float d) { return 1.0f - OutBounce(d - t, d); }

// The phase shift of the elastic equations for amplitude a and period p (a below 1 counts as 1).
float ElasticShift(float& a, float p)
{
    // Raises the caller's amplitude too, since that also scales the wave. The shift makes a *
    // sin(-shift * kTwoPi / p) equal -1, which lets OutElastic start from 0; for a = 1 that is a
    // quarter period.
    if (a < 1.0f) {
        a = 1.0f;
        return p / 4.0f;
    }
    return p / kTwoPi * std::asin(1.0f / a);
}

enum class FlashShape { Linear, In, Out, InOut };

float FlashEase(float time, float duration, float flashes, float power, FlashShape shape)
{
    // The sign is dropped, fractions are rounded and 0 counts as one flash: 1.70158 gives 2.
    const int n = std::max(1, static_cast<int>(std::lround(std::fabs(flashes))));
    const float progress = std::clamp(time / duration, 0.0f, 1.0f);
    // Capped so that the end belongs to the last part: with n = 2, progress 1 gives part 1 and f =
    // 1, not part 2 and f = 0.
    const int part = std::min(n - 1, static_cast<int>(progress * static_cast<float>(n)));
    float f = progress * static_cast<float>(n) - static_cast<float>(part);
    switch (shape) {
    case FlashShape::Linear: break;
    case FlashShape::In: f = f * f; break;
    case FlashShape::Out: f = f * (2.0f - f); break;
    case FlashShape::InOut: f = f < 0.5f ? 2.0f * f * f : 1.0f - 2.0f * (1.0f - f) * (1.0f - f); break;
    }
    // Odd parts run backwards. With n = 4, power 0.5 and linear progress 0.3, part is 1, f is 0.2
    // and wave 0.8; fade is 0.15, which pulls the result to 0.725.
    const float wave = (part % 2 == 0) ? f : 1.0f - f;
    power = std::clamp(power, -1.0f, 1.0f);
    const float fade = power > 0.0f ? power * progress : -power * (1.0f - progress);
    return wave + (progress - wave) * fade;
}

} // namespace

float EaseFunctions::Evaluate(Ease ease, float t, float d, float s, float p)
{
    // Must come before the switch, whose cases divide by d.
    if (d <= 0.0f) return 1.0f;
    if (ease == Ease::Unset) {
        ease = TweenSettings::defaultEase;
        // Covers a project default that is itself Unset, which would otherwise play as linear.
        if (ease == Ease::Unset) ease = Ease::OutQuad;
    }
    switch (ease) {
    case Ease::Unset:
    case Ease::Linear:
    case Ease::INTERNAL_Custom: return t / d;
    case Ease::INTERNAL_Zero: return 1.0f;
    case Ease::InSine: return -std::cos(t / d * kHalfPi) + 1.0f;
    case Ease::OutSine: return std::sin(t / d * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t / d) - 1.0f);
    case Ease::InQuad: t /= d; return t * t;
    case Ease::OutQuad: t /= d; return -t * (t - 2.0f);
    case Ease::InOutQuad:
        // t now runs from 0 to 2, one unit per half. At three quarters of d it is 1.5, then 0.5
        // after the subtraction, and the result is 0.875.
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * t * t;
        t -= 1.0f;
        return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InCubic: t /= d; return t * t * t;
    case Ease::OutCubic: t = t / d - 1.0f; return t * t * t + 1.0f;
    case Ease::InOutCubic:
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * t * t * t;
        t -= 2.0f;
        return 0.5f * (t * t * t + 2.0f);
    case Ease::InQuart: t /= d; return t * t * t * t;
    case Ease::OutQuart: t = t / d - 1.0f; return -(t * t * t * t - 1.0f);
    case Ease::InOutQuart:
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * t * t * t * t;
        t -= 2.0f;
        return -0.5f * (t * t * t * t - 2.0f);
    case Ease::InQuint: t /= d; return t * t * t * t * t;
    case Ease::OutQuint: t = t / d - 1.0f; return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * t * t * t * t * t;
        t -= 2.0f;
        return 0.5f * (t * t * t * t * t + 2.0f);
    // The power does not reach 0: at t = 0 it is still 2^-10, about 0.001. The Expo cases
    // therefore return their exact ends separately.
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t / d - 1.0f));
    case Ease::OutExpo: return t == d ? 1.0f : -std::pow(2.0f, -10.0f * t / d) + 1.0f;
    case Ease::InOutExpo:
        if (t == 0.0f) return 0.0f;
        if (t == d) return 1.0f;
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
        return 0.5f * (-std::pow(2.0f, -10.0f * (t - 1.0f)) + 2.0f);
    case Ease::InCirc: t /= d; return -(std::sqrt(1.0f - t * t) - 1.0f);
    case Ease::OutCirc: t = t / d - 1.0f; return std::sqrt(1.0f - t * t);
    case Ease::InOutCirc:
        if ((t /= d * 0.5f) < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
        t -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
    case Ease::InElastic: {
        if (t == 0.0f) return 0.0f;
        if ((t /= d) == 1.0f) return 1.0f;
        if (p == 0.0f) p = d * 0.3f;
        const float shift = ElasticShift(s, p);
        t -= 1.0f;
        return -(s * std::pow(2.0f, 10.0f * t) * std::sin((t * d - shift) * kTwoPi / p));
    }
    case Ease::OutElastic: {
        if (t == 0.0f) return 0.0f;
        if ((t /= d) == 1.0f) return 1.0f;
        if (p == 0.0f) p = d * 0.3f;
        const float shift = ElasticShift(s, p);
        return s * std::pow(2.0f, -10.0f * t) * std::sin((t * d - shift) * kTwoPi / p) + 1.0f;
    }
    case Ease::InOutElastic: {
        if (t == 0.0f) return 0.0f;
        if ((t /= d * 0.5f) == 2.0f) return 1.0f;
        if (p == 0.0f) p = d * (0.3f * 1.5f);
        const float shift = ElasticShift(s, p);
        t -= 1.0f;
        // The halves meet at 0.5: at t = 0 the sine times s is -1, so this branch tends to 0.5 and
        // the next gives -0.5 + 1.
        if (t < 0.0f) return -0.5f * (s * std::pow(2.0f, 10.0f * t) * std::sin((t * d - shift) * kTwoPi / p));
        return s * std::pow(2.0f, -10.0f * t) * std::sin((t * d - shift) * kTwoPi / p) * 0.5f + 1.0f;
    }
    case Ease::InBack: t /= d; return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: t = t / d - 1.0f; return t * t * ((s + 1.0f) * t + s) + 1.0f;
    case Ease::InOutBack:
        // Each half is scaled by 0.5, so the overshoot is raised to make up for it: 1.70158
        // becomes about 2.595, whose dip of about 20% is halved to 10%.
        s *= 1.525f;
        if ((t /= d * 0.5f) < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
        t -= 2.0f;
        return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
    case Ease::InBounce: return InBounce(t, d);
    case Ease::OutBounce: return OutBounce(t, d);
    case Ease::InOutBounce:
        if (t < d * 0.5f) return InBounce(t * 2.0f, d) * 0.5f;
        return OutBounce(t * 2.0f - d, d) * 0.5f + 0.5f;
    case Ease::Flash: return FlashEase(t, d, s, p, FlashShape::Linear);
    case Ease::InFlash: return FlashEase(t, d, s, p, FlashShape::In);
    case Ease::OutFlash: return FlashEase(t, d, s, p, FlashShape::Out);
    case Ease::InOutFlash: return FlashEase(t, d, s, p, FlashShape::InOut);
    }
    // Reached by a value outside the enumerators, which a cast from a number can produce; it plays
    // as linear.
    return t / d;
}

float EaseFunctions::Evaluate(const AnimationCurve& curve, float time, float duration)
{
    // Makes the fraction 1, so a zero-length tween reads the curve at its end.
    if (duration <= 0.0f) time = duration = 1.0f;
    // An empty curve, or one whose last key is at 0, has no span to scale by and is read at the
    // plain fraction. With a last key at 2, a fraction of 0.25 reads the curve at 0.5.
    const float span = curve.Length() > 0 ? curve.Keys().back().time : 0.0f;
    const float fraction = time / duration;
    return curve.Evaluate(span > 0.0f ? fraction * span : fraction);
}

void TweenSettings::ResetToDefaults()
{
    // The same ease that Evaluate falls back to when the default is Unset.
    defaultEase = Ease::OutQuad;
    defaultEaseOvershootOrAmplitude = 1.70158f;
    defaultEasePeriod = 0.0f;
    defaultAutoKill = true;
    defaultLoopType = LoopType::Restart;
    defaultUnscaled = false;
}

} // namespace Engine
