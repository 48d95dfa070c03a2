/*
 * Answers time queries from the shared runtime state, narrowing its values in the float getters.
 * While the state says a fixed step is running, the delta and scaled time come from the fixed pair
 * instead of the frame pair. The setters clamp before storing, and real time is read from the
 * current clock on demand.
 */
#include "engine/core/Time.h"

#include "engine/core/Clock.h"
#include "engine/core/internal/RuntimeState.h"

#include <algorithm>

namespace Engine {

using detail::State;

float Time::DeltaTime()
{
    auto& st = State();
    return static_cast<float>(st.inFixedStep ? st.fixedDeltaTime : st.deltaTime);
}
float Time::UnscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
float Time::ScaledTime()
{
    auto& st = State();
    return static_cast<float>(st.inFixedStep ? st.fixedTime : st.time);
}
double Time::ScaledTimeAsDouble()
{
    auto& st = State();
    return st.inFixedStep ? st.fixedTime : st.time;
}
float Time::UnscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::FixedTime() { return static_cast<float>(State().fixedTime); }
float Time::FixedDeltaTime() { return static_cast<float>(State().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) { State().fixedDeltaTime = std::max(seconds, 0.0001f); }
float Time::FixedUnscaledDeltaTime()
{
    auto& st = State();
    // At scale 0.5 a 0.02 s step lasts 0.04 unscaled seconds; at scale 0 the step is returned as
    // it is, to avoid dividing by zero.
    return st.timeScale > 0 ? static_cast<float>(st.fixedDeltaTime / st.timeScale) : static_cast<float>(st.fixedDeltaTime);
}
float Time::TimeScale() { return static_cast<float>(State().timeScale); }
// A NaN scale becomes 0 too, because std::max keeps its first argument when the comparison is
// false.
void Time::SetTimeScale(float scale) { State().timeScale = std::max(0.0f, scale); }
float Time::MaximumDeltaTime() { return static_cast<float>(State().maximumDeltaTime); }
void Time::SetMaximumDeltaTime(float seconds) { State().maximumDeltaTime = std::max(seconds, 0.0001f); }
std::int64_t Time::FrameCount() { return State().frameCount; }
float Time::RealtimeSinceStartup() { return static_cast<float>(RealtimeSinceStartupAsDouble()); }
double Time::RealtimeSinceStartupAsDouble() { return Clock::Current()->MonotonicSeconds() - State().realtimeAtStart; }
bool Time::InFixedTimeStep() { return State().inFixedStep; }

} // namespace Engine
