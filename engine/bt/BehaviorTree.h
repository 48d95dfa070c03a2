// The behaviour-tree component: one running instance of a tree asset on a game object.
//
// Evaluation happens only when the owner asks: Tick() evaluates the tree once (the game
// calls it once per frame from its own update). The component never ticks by itself
// unless `autoTick` is set, in which case its Update ticks it once per frame.
//
// Each component builds its own tasks and variables from its asset (SetAsset, or the
// `externalBehavior` field of a prefab), so trees made from one asset share nothing.
// Typical use:
//
//   auto* tree = go->AddComponent<BT::BehaviorTree>();
//   tree->startWhenEnabled = true;
//   tree->SetAsset(asset);                      // builds the instance and starts it
//   tree->SetVariableValue("Range", 5.0f);      // seen by every task bound to "Range"
//   ... each frame: tree->Tick();
//
// One evaluation: composites with conditional aborts re-check their conditionals first
// (Composite::abortType); then the tree runs from the root down to the running tasks,
// starting tasks that begin, updating them and ending those that finish. When the root
// finishes, the tree stops (ExecutionStatus() tells how it ended) or, with
// restartWhenComplete, begins again at the next evaluation.
#pragma once

#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/bt/SharedVariable.h"
#include "engine/bt/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine::BT {

class BehaviorTree : public MonoBehaviour {
public:
    // The asset the instance is built from. Prefabs fill it; at run time use SetAsset.
    std::shared_ptr<BehaviorTreeAsset> externalBehavior;
    // Start the tree when the component becomes enabled (and when an asset is set while
    // it is enabled).
    bool startWhenEnabled = true;
    // When the component is disabled: pause the tree (true) or stop it (false).
    bool pauseWhenDisabled = false;
    // When the root finishes: begin again at the next evaluation instead of stopping.
    bool restartWhenComplete = false;
    // Tick once per frame from the component's own Update.
    bool autoTick = false;
    BRIM_FIELDS(externalBehavior, startWhenEnabled, pauseWhenDisabled, restartWhenComplete, autoTick)

    BehaviorTree();
    ~BehaviorTree() override;

    // Stops the current instance, builds a new one from `asset` (errors are logged and
    // leave no instance) and starts it when startWhenEnabled and the component is enabled.
    void SetAsset(std::shared_ptr<BehaviorTreeAsset> asset);
    const std::shared_ptr<BehaviorTreeAsset>& Asset() const { return externalBehavior; }

    // Starts the tree (waking its tasks the first time) or resumes it when paused.
    void EnableBehavior();
    // Pauses the tree (its running tasks stay where they are) or stops it (they end).
    // Called during an evaluation, it takes effect when that evaluation returns.
    void DisableBehavior(bool pause = false);

    // Evaluates the tree once; returns the root's status. Does nothing unless running.
    TaskStatus Tick();

    bool IsRunning() const { return state_ == State::Running; }
    bool IsPaused() const { return state_ == State::Paused; }
    // Running while the root runs; the root's result once it finished; Inactive before
    // the first evaluation and after a stop.
    TaskStatus ExecutionStatus() const { return executionStatus_; }

    // --- tasks ---
    Task* RootTask();
    // Every task in pre-order.
    const std::vector<Task*>& AllTasks();
    Task* FindTaskWithName(std::string_view name);
    template <class T>
    T* FindTask()
    {
        for (Task* t : AllTasks())
            if (auto* typed = dynamic_cast<T*>(t)) return typed;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindTasks()
    {
        std::vector<T*> out;
        for (Task* t : AllTasks())
            if (auto* typed = dynamic_cast<T*>(t)) out.push_back(typed);
        return out;
    }
    // Calls OnDrawGizmos / OnReset on every task.
    void DrawGizmos();
    void ResetTasks();

    // --- variables ---
    const std::vector<std::shared_ptr<SharedVariable>>& Variables();
    // The tree variable of that name, or nullptr.
    SharedVariable* GetVariable(std::string_view name);
    template <class T>
    T* GetVariable(std::string_view name)
    {
        return dynamic_cast<T*>(GetVariable(name));
    }
    // Copies the value of `value` into the tree variable of that name, or adds a copy of
    // `value` under that name. False (with a warning) when the types do not match.
    bool SetVariable(std::string_view name, const SharedVariable& value);
    // Sets the value of a tree variable (numbers convert; a pointer sets a handle); adds a
    // variable of the matching class when none has that name. Tasks bound when the tree was
    // built only see variables the asset declared. False (with a warning) when the value
    // does not fit the variable.
    template <class V>
    bool SetVariableValue(std::string_view name, V&& value)
    {
        using D = std::decay_t<V>;
        if constexpr (std::is_base_of_v<SharedVariable, D>) {
            return SetVariable(name, value);
        } else if constexpr (std::is_convertible_v<const D&, std::string_view> && !std::is_same_v<D, std::string>) {
            return SetVariableValue(name, std::string(std::string_view(value)));
        } else {
            if (SharedVariable* existing = GetVariable(name)) return AssignValue(*existing, std::any(D(value)));
            using Made = typename detail::VariableClassFor<D>::type;
            auto made = std::make_shared<Made>();
            made->SetValueAny(std::any(D(value)));
            AddVariable(name, std::move(made));
            return true;
        }
    }

    // --- component hooks ---
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    enum class State { Stopped, Running, Paused };
    struct Instance;
    struct Registration;
    friend class ParentTask;

    Instance& EnsureInstance();
    void Build();
    void StopTasks();
    bool AssignValue(SharedVariable& variable, const std::any& value);
    void AddVariable(std::string_view name, std::shared_ptr<SharedVariable> variable);

    // The runtime (BehaviorTree.cpp).
    TaskStatus RunTask(Task& task);
    void Finish(Task& task, TaskStatus status);
    void Abort(Task& task);
    TaskStatus UpdateGuarded(Task& task);
    TaskStatus Evaluate(Task& conditional);
    void OnParentStart(Task& task);
    void OnParentEnd(Task& task, bool aborted);
    void Register(Task& conditional, TaskStatus status);
    bool Reevaluate();
    void DropRegistrations(std::uint32_t begin, std::uint32_t end, const Task* keepComposite);

    std::unique_ptr<Instance> instance_;
    State state_ = State::Stopped;
    TaskStatus executionStatus_ = TaskStatus::Inactive;
    bool ticking_ = false;
    bool pendingDisable_ = false;
    bool pendingPause_ = false;
};

} // namespace Engine::BT
