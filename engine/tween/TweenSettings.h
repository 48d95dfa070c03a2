// Project-wide tween defaults, read when a tween is made. The runtime puts them back to
// these values when it shuts down, so every run (and every test) starts from the same
// defaults; a game sets them once after Runtime::Initialize.
#pragma once

#include "engine/tween/Ease.h"

namespace Engine {

enum class LoopType : int {
    Restart = 0,      // each loop starts again from the start value
    Yoyo = 1,         // every other loop runs backwards
    Incremental = 2,  // each loop continues from the end of the previous one (sequences: as Restart)
};

struct TweenSettings {
    // Ease of new value and transform tweens (sequences and delayed calls start Linear).
    static inline Ease defaultEase = Ease::OutQuad;
    // Back overshoot, Elastic amplitude, Flash count of new tweens.
    static inline float defaultEaseOvershootOrAmplitude = 1.70158f;
    // Elastic period of new tweens (0 = the formula's 0.3 x duration).
    static inline float defaultEasePeriod = 0.0f;
    // Kill tweens when they complete (false keeps them for Restart and Goto).
    static inline bool defaultAutoKill = true;
    // Loop type of SetLoops(n) without a type.
    static inline LoopType defaultLoopType = LoopType::Restart;
    // New tweens run on unscaled time (delayed calls choose their own).
    static inline bool defaultUnscaled = false;

    static void ResetToDefaults();
};

} // namespace Engine
