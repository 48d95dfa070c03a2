// Easing curves for tweens: the ease numbers content stores, and the evaluation of each
// curve as a fraction of the way from the start value to the end value.
#pragma once

namespace Engine {

class AnimationCurve;

// The numbers are fixed: content and saved settings store them.
enum class Ease : int {
    Unset = 0,        // the project default (TweenSettings::defaultEase)
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
    INTERNAL_Zero = 36,    // zero-length tweens: always at the end
    INTERNAL_Custom = 37,  // a tween eased by an AnimationCurve
};

class EaseFunctions {
public:
    // The eased fraction at `time` of `duration` seconds: 0 at the start and 1 at the end for
    // every ease but the flashes; Back and Elastic leave [0, 1] on the way.
    //
    // overshootOrAmplitude: the overshoot of the Back eases (1.70158 gives the classic 10%),
    // the amplitude of the Elastic eases (below 1 counts as 1), the flash count of the Flash
    // eases. period: the period of the Elastic eases in seconds (0 = 0.3 x duration, or
    // 0.45 x duration for InOutElastic); the Flash eases read it as a power in [-1, 1] that
    // fades the flashing towards the plain progress at the end (> 0) or the start (< 0).
    //
    // The Flash family alternates ramps: with n flashes the progress runs 0 -> 1, 1 -> 0, ...
    // in n equal parts (shaped by InQuad, OutQuad or InOutQuad for the In/Out variants), so
    // an odd count ends at 1 and an even count back at 0.
    //
    // A duration <= 0 gives 1. Unset evaluates the project default ease; INTERNAL_Custom
    // without a curve is linear.
    static float Evaluate(Ease ease, float time, float duration, float overshootOrAmplitude, float period);

    // A curve as an ease: time / duration is scaled to the curve's last key time (a curve
    // drawn over 0..1 is read as is) and the curve's value is the fraction.
    static float Evaluate(const AnimationCurve& curve, float time, float duration);
};

} // namespace Engine
