// Frame time as the game reads it. Values change once per frame (and inside fixed
// steps, where DeltaTime is the fixed step), driven by the runtime's clock.
#pragma once

#include <cstdint>

namespace Engine {

class Time {
public:
    // Scaled seconds of this frame (the fixed step inside FixedUpdate).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled seconds since start (the fixed-step time inside FixedUpdate).
    static float ScaledTime();
    static float UnscaledTime();
    static double ScaledTimeAsDouble();
    static float FixedTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float FixedUnscaledDeltaTime();
    static float TimeScale();
    // Negative values are refused (clamped to 0) as the engine does.
    static void SetTimeScale(float scale);
    // Longest scaled frame the engine accepts; longer frames are clipped.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static std::int64_t FrameCount();
    // Seconds since the runtime started, from the runtime's clock.
    static float RealtimeSinceStartup();
    static double RealtimeSinceStartupAsDouble();
    static bool InFixedTimeStep();
};

} // namespace Engine
