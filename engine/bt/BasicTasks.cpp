/*
 * Measures a wait against scaled time from OnStart to OnUpdate and registers both leaf actions.
 */
#include "engine/bt/BasicTasks.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"

namespace Engine::BT {

void Wait::OnStart() { startTime_ = Time::ScaledTime(); }

TaskStatus Wait::OnUpdate()
{
    return Time::ScaledTime() - startTime_ >= waitTime.Value() ? TaskStatus::Success : TaskStatus::Running;
}

void Wait::OnPause(bool paused)
{
    // Started at 10, paused at 12, resumed at 20: startTime_ becomes 18, so two seconds have
    // counted.
    if (paused) pauseTime_ = Time::ScaledTime();
    else startTime_ += Time::ScaledTime() - pauseTime_;
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_RECORD(Wait, "Engine.BT", .Base<Action>())
BRIM_RECORD(Idle, "Engine.BT", .Base<Action>())
