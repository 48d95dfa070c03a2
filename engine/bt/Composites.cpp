/*
 * Decides how composites run their children within one evaluation and what ends them. Sequence and
 * Selector keep their place in current_, Parallel keeps one result per child, and
 * OnConditionalAbort resets that state so that the next OnUpdate restarts the right branch.
 */
#include "engine/bt/Composites.h"

#include "engine/content/Serialization.h"

namespace Engine::BT {

TaskStatus Sequence::OnUpdate()
{
    while (current_ < Children().size()) {
        const TaskStatus status = RunChild(current_);
        // Running leaves current_ in place: if child 1 of 3 is Running, the next evaluation calls
        // it again without repeating child 0.
        if (status != TaskStatus::Success) return status;
        ++current_;
    }
    return TaskStatus::Success;
}

void Sequence::OnConditionalAbort(std::size_t index)
{
    ParentTask::OnConditionalAbort(index);
    current_ = index;
}

TaskStatus Selector::OnUpdate()
{
    while (current_ < Children().size()) {
        const TaskStatus status = RunChild(current_);
        if (status != TaskStatus::Failure) return status;
        ++current_;
    }
    return TaskStatus::Failure;
}

void Selector::OnConditionalAbort(std::size_t index)
{
    ParentTask::OnConditionalAbort(index);
    current_ = index;
}

void Parallel::OnStart() { results_.assign(Children().size(), TaskStatus::Inactive); }

TaskStatus Parallel::OnUpdate()
{
    const TaskStatus decisive = Decisive();
    if (results_.size() != Children().size()) results_.resize(Children().size(), TaskStatus::Inactive);
    bool allDone = true;
    for (std::size_t i = 0; i < Children().size(); ++i) {
        // Finished children are not run again; Inactive marks one still to be started.
        if (results_[i] != TaskStatus::Inactive && results_[i] != TaskStatus::Running) continue;
        results_[i] = RunChild(i);
        // Children after i are not run in this evaluation.
        if (results_[i] == decisive) {
            AbortChildren();
            return decisive;
        }
        if (results_[i] == TaskStatus::Running) allDone = false;
    }
    if (!allDone) return TaskStatus::Running;
    // With Failure decisive, results Success and Success give Success; no children at all give the
    // same.
    return decisive == TaskStatus::Failure ? TaskStatus::Success : TaskStatus::Failure;
}

void Parallel::OnConditionalAbort(std::size_t index)
{
    // Side by side, only the branch of the conditional starts again.
    AbortChild(index);
    if (index < results_.size()) results_[index] = TaskStatus::Inactive;
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_RECORD(Sequence, "Engine.BT", .Base<Composite>())
BRIM_RECORD(Selector, "Engine.BT", .Base<Composite>())
BRIM_RECORD(Parallel, "Engine.BT", .Base<Composite>())
BRIM_RECORD(ParallelSelector, "Engine.BT", .Base<Parallel>())
