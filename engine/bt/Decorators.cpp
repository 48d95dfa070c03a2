/*
 * Turns the result of a single child into another result or into a repeat. A decorator that
 * returns Running stays active, which is how a child that has finished gets run again at the next
 * evaluation.
 */
#include "engine/bt/Decorators.h"

#include "engine/content/Serialization.h"

namespace Engine::BT {

TaskStatus Inverter::OnUpdate()
{
    if (!HasChild()) return TaskStatus::Failure;
    switch (RunChild(0)) {
    case TaskStatus::Success: return TaskStatus::Failure;
    case TaskStatus::Failure: return TaskStatus::Success;
    default: return TaskStatus::Running;
    }
}

void Repeater::OnStart()
{
    runs_ = 0;
    // The result when there is no child or no repeats are asked for.
    last_ = TaskStatus::Success;
}

TaskStatus Repeater::OnUpdate()
{
    if (!HasChild() || (!repeatForever && runs_ >= count)) return last_;
    const TaskStatus status = RunChild(0);
    if (status == TaskStatus::Running) return status;
    ++runs_;
    last_ = status;
    if (endOnFailure && status == TaskStatus::Failure) return TaskStatus::Failure;
    // With count 3, the first two finished runs return Running and the third returns its own
    // result, unless endOnFailure ended the loop earlier.
    if (!repeatForever && runs_ >= count) return last_;
    return TaskStatus::Running;
}

TaskStatus UntilFailure::OnUpdate()
{
    if (!HasChild()) return TaskStatus::Failure;
    return RunChild(0) == TaskStatus::Failure ? TaskStatus::Failure : TaskStatus::Running;
}

TaskStatus UntilSuccess::OnUpdate()
{
    if (!HasChild()) return TaskStatus::Failure;
    return RunChild(0) == TaskStatus::Success ? TaskStatus::Success : TaskStatus::Running;
}

TaskStatus ReturnSuccess::OnUpdate()
{
    // Without a child the fixed result is given at once, while a running child is passed on as
    // Running.
    if (!HasChild()) return TaskStatus::Success;
    return RunChild(0) == TaskStatus::Running ? TaskStatus::Running : TaskStatus::Success;
}

TaskStatus ReturnFailure::OnUpdate()
{
    if (!HasChild()) return TaskStatus::Failure;
    return RunChild(0) == TaskStatus::Running ? TaskStatus::Running : TaskStatus::Failure;
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_RECORD(Inverter, "Engine.BT", .Base<Decorator>())
BRIM_RECORD(Repeater, "Engine.BT", .Base<Decorator>())
BRIM_RECORD(UntilFailure, "Engine.BT", .Base<Decorator>())
BRIM_RECORD(UntilSuccess, "Engine.BT", .Base<Decorator>())
BRIM_RECORD(ReturnSuccess, "Engine.BT", .Base<Decorator>())
BRIM_RECORD(ReturnFailure, "Engine.BT", .Base<Decorator>())
