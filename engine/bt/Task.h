// Behaviour-tree tasks: the base of every node of a tree.
//
// Games write leaf tasks by deriving Action or Conditional and overriding the hooks;
// the runtime supplies the composites and decorators (Composites.h, Decorators.h).
// A task is a registered record (BRIM_RECORD with .Base<Action>() or .Base<Conditional>())
// so that a tree asset can create it by type name; its serialised fields are listed with
// BRIM_FIELDS. Each tree instance owns its own task objects (BehaviorTree.h).
//
// Hooks, all called by the tree only:
//   OnAwake      once, when the tree instance first starts;
//   OnStart      each time the task begins running;
//   OnUpdate     once per evaluation while it runs; returns Success, Failure or Running;
//   OnEnd        when it stops running, by its own result or by an abort;
//   OnPause      when the tree is paused (true) or resumed (false);
//   OnReset      when a tool resets the task's settings (BehaviorTree::ResetTasks);
//   OnDrawGizmos when debug drawing is asked for (BehaviorTree::DrawGizmos).
// An exception thrown by a hook is logged; from OnUpdate it counts as Failure.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/types/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The behaviour-tree runtime lives in its own namespace: the engine's coroutine tasks
// already own the names Engine::Task and Engine::TaskStatus.
namespace Engine::BT {

class BehaviorTree;
class ParentTask;

// Result of a task (the runtime's numbers, kept for content and logs).
enum class TaskStatus { Inactive = 0, Failure = 1, Success = 2, Running = 3 };

const char* ToString(TaskStatus status);

class Task : public Object {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    virtual void OnEnd() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnReset() {}
    virtual void OnDrawGizmos() {}

    // The name given in the tree asset ("name"), for look-ups and logs; may be empty.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The tree component that owns this task, and its object; nullptr outside a tree.
    BehaviorTree* Owner() const { return owner_; }
    GameObject* GetGameObject() const;
    Transform* GetTransform() const;
    template <class T>
    T* GetComponent() const
    {
        GameObject* go = GetGameObject();
        return go ? go->GetComponent<T>() : nullptr;
    }

    ParentTask* Parent() const { return parent_; }
    // Position among the parent's children (0 for the root).
    std::size_t ChildIndex() const { return childIndex_; }

    // Running while it runs; otherwise the result of its last run (Inactive before the
    // first one and after an abort).
    TaskStatus Status() const { return status_; }
    bool IsRunning() const { return running_; }

    std::string ToString() const override;

    // No serialised fields of its own; derived tasks list theirs with BRIM_FIELDS.
    template <class V>
    void VisitFields(V&) {}

private:
    friend class BehaviorTree;
    friend class ParentTask;
    friend struct TaskAccess;

    std::string name_;
    BehaviorTree* owner_ = nullptr;
    ParentTask* parent_ = nullptr;
    std::size_t childIndex_ = 0;
    // Pre-order position in the tree and the end of its subtree (exclusive), for the
    // "is inside" tests of conditional aborts.
    std::uint32_t preorder_ = 0;
    std::uint32_t subtreeEnd_ = 0;
    TaskStatus status_ = TaskStatus::Inactive;
    bool running_ = false;
};

// A leaf that does something (move, attack, wait).
class Action : public Task {};

// A leaf that tests something; composites with an abort type re-evaluate conditionals
// (see Composite::abortType).
class Conditional : public Task {};

// A task with children: the composites and decorators.
class ParentTask : public Task {
public:
    const std::vector<std::shared_ptr<Task>>& Children() const { return children_; }
    // Adds a child (trees assembled in code, before the tree starts).
    void AddChild(std::shared_ptr<Task> child) { children_.push_back(std::move(child)); }
    // How many children the task takes (decorators: one).
    virtual std::size_t MaxChildren() const { return SIZE_MAX; }

    // A conditional abort restarts this task at child `index` (the branch that holds the
    // re-evaluated conditional, or the higher-priority branch). The default ends every
    // running child from `index` on; composites then move their position there.
    virtual void OnConditionalAbort(std::size_t index);

protected:
    // Runs child `index` for this evaluation: starts it when it is not running, updates
    // it, and ends it when it finishes. Returns its status.
    TaskStatus RunChild(std::size_t index);
    // Ends child `index` and everything running below it, without a result.
    void AbortChild(std::size_t index);
    void AbortChildren();

private:
    std::vector<std::shared_ptr<Task>> children_;
};

// Which conditionals below a composite keep being re-evaluated while the tree runs:
//   Self           while the composite itself runs: a change restarts it at the branch of
//                  the conditional;
//   LowerPriority  after the composite ended, while its parent composite runs a later
//                  branch: a change aborts that branch and runs the composite again;
//   Both           both.
// A conditional belongs to the nearest composite above it that has an abort type. The
// lower-priority part does nothing when that composite's parent is a parallel (siblings
// there run side by side, none has priority).
enum class AbortType { None = 0, Self = 1, LowerPriority = 2, Both = 3 };

// A task that runs its children by a rule (Sequence, Selector, Parallel, ...).
class Composite : public ParentTask {
public:
    AbortType abortType = AbortType::None;
    BRIM_FIELDS(abortType)
};

// A task with one child that changes how it runs or what it reports.
class Decorator : public ParentTask {
public:
    std::size_t MaxChildren() const override { return 1; }

protected:
    bool HasChild() const { return !Children().empty(); }
};

} // namespace Engine::BT
