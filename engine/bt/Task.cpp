/*
 * Links a task to the tree component that owns it. Scene look-ups and every child run or abort are
 * forwarded to the owning BehaviorTree, so a parent task does not call its children's hooks here.
 */
#include "engine/bt/Task.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/content/Serialization.h"

namespace Engine::BT {

const char* ToString(TaskStatus status)
{
    switch (status) {
    case TaskStatus::Inactive: return "Inactive";
    case TaskStatus::Failure: return "Failure";
    case TaskStatus::Success: return "Success";
    case TaskStatus::Running: return "Running";
    }
    // Reached only by a number outside the enumeration, for example one cast from an integer.
    return "?";
}

GameObject* Task::GetGameObject() const { return owner_ ? owner_->GetGameObject() : nullptr; }

Transform* Task::GetTransform() const { return owner_ ? owner_->GetTransform() : nullptr; }

std::string Task::ToString() const
{
    std::string text = GetType()->Name();
    if (!name_.empty()) text += " '" + name_ + "'";
    return text;
}

TaskStatus ParentTask::RunChild(std::size_t index)
{
    // A missing child or owner reads as Failure, a finished result, so a caller is not left
    // waiting on Running.
    if (index >= children_.size() || !owner_) return TaskStatus::Failure;
    return owner_->RunTask(*children_[index]);
}

void ParentTask::AbortChild(std::size_t index)
{
    if (index < children_.size() && owner_) owner_->Abort(*children_[index]);
}

void ParentTask::AbortChildren()
{
    for (std::size_t i = 0; i < children_.size(); ++i) AbortChild(i);
}

void ParentTask::OnConditionalAbort(std::size_t index)
{
    // With four children and index 1, children 1, 2 and 3 are aborted and child 0 is left alone.
    for (std::size_t i = index; i < children_.size(); ++i) AbortChild(i);
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_TYPE(Task, "Engine.BT")
BRIM_TYPE(Action, "Engine.BT", .Base<Task>())
BRIM_TYPE(Conditional, "Engine.BT", .Base<Task>())
BRIM_TYPE(ParentTask, "Engine.BT", .Base<Task>())
BRIM_TYPE(Composite, "Engine.BT", .Base<ParentTask>())
BRIM_TYPE(Decorator, "Engine.BT", .Base<ParentTask>())
