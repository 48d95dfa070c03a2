// The kit's state machine for flows of screens and popups: states joined by transitions
// that carry conditions, a priority and an exit mode, with a history that lets a state
// roll back to the one before it, suspend the one below it, or hand over to the next
// step of its parent's sequence.
//
// Main thread only and synchronous. Only a state's BeforeEnter and the UI layer's
// transition view can defer a switch. Hooks and listeners may call back into the
// sequencer; such a nested switch completes before the outer step goes on.
//
// States and transitions are shared objects referenced from several lists. A transition
// holds its target strongly and its source weakly; a state holds the transition that led
// into it weakly. A sequencer ends the flow of the states it owns when it goes.
#pragma once

#include "engine/core/Signal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Modules::Quillon::FlowSequencer {

enum class StateExitType : int { Exit = 0, Rollback = 1 };
enum class StateSkipType : int { None = 0, Exit = 1, Rollback = 2, Skip = 3 };

// Lower numbers are tried first.
struct TransitionPriority {
    static constexpr int High = 0;
    static constexpr int Medium = 1;
    static constexpr int Low = 2;
};

using Predicate = std::function<bool()>;
using Predicates = std::vector<Predicate>;

class SequencerState;
class SequencerTransition;
using StatePtr = std::shared_ptr<SequencerState>;
using TransitionPtr = std::shared_ptr<SequencerTransition>;
using TransitionList = std::vector<TransitionPtr>;

// A state that only opens while its rewarded-video ad placement offers something.
class IAdvertisingPredicated {
public:
    virtual ~IAdvertisingPredicated() = default;
    virtual std::string Placement() const = 0;
};

class ISequencer {
public:
    virtual ~ISequencer() = default;

    virtual Engine::Signal<StatePtr>& OnEnterState() = 0;
    virtual Engine::Signal<StatePtr>& OnExitState() = 0;
    virtual void CloseCurrentState() = 0;
    virtual StatePtr CreateState(const std::string& alias) = 0;
    // T: a state type with a no-argument constructor.
    template <class T>
    std::shared_ptr<T> CreateState(const std::string& alias);
    // Takes the named transition without evaluating its conditions; nothing when no
    // transition has the alias.
    virtual void ExecuteTransition(const std::string& alias) = 0;
    // Empty for an empty alias or no match.
    virtual StatePtr GetState(const std::string& alias) const = 0;
    virtual TransitionList GetTransitionsToState(const StatePtr& state) const = 0;
    virtual TransitionList GetTransitionsWithAlias(const std::string& alias) const = 0;
    virtual TransitionPtr MakeAnyStateTransition(const StatePtr& state, const std::string& alias, StateExitType exitType,
                                                 Predicates conditions = {}) = 0;
    TransitionPtr MakeAnyStateTransition(const StatePtr& state, const std::string& alias, Predicates conditions = {})
    {
        return MakeAnyStateTransition(state, alias, StateExitType::Exit, std::move(conditions));
    }
    virtual void RemoveState(const StatePtr& state) = 0;
    virtual void ReplaceState(const StatePtr& oldState, const StatePtr& newState) = 0;
    virtual void Run() = 0;
    // Throws ArgumentException when no state has the alias.
    virtual void SetEntryState(const std::string& alias) = 0;
    virtual void SetEntryState(const StatePtr& state) = 0;
    // Throws ArgumentException when no state has the alias.
    virtual void SetState(const std::string& alias, const TransitionPtr& transition) = 0;
    virtual void SetState(const StatePtr& state, const TransitionPtr& transition) = 0;

protected:
    // Sets the alias (when not empty) and the owner, then registers the state.
    virtual void Adopt(const StatePtr& state, const std::string& alias) = 0;
};

// One edge of a flow.
class SequencerTransition : public std::enable_shared_from_this<SequencerTransition> {
public:
    const std::string& Alias() const { return alias_; }
    StateExitType ExitType() const { return exitType_; }
    // Empty for any-state transitions and rollbacks, and once the source is gone.
    StatePtr From() const { return from_.lock(); }
    const StatePtr& To() const { return to_; }
    bool IsContinuous() const { return isContinuous_; }
    bool IsDefault() const { return isDefault_; }
    // Absent for transitions made without a list.
    const std::optional<Predicates>& GetPredicates() const { return predicates_; }
    int Priority() const { return priority_; }
    bool ShouldSuspendState() const { return shouldSuspendState_; }
    int TransitionViewIndex() const { return transitionViewIndex_; }

    TransitionPtr SetAlias(std::string alias);
    // Any type but Rollback also ends suspension.
    TransitionPtr SetExitType(StateExitType type);
    // Suspending means coming back: a true flag also sets Rollback.
    TransitionPtr SetShouldSuspendState(bool flag);
    TransitionPtr SetIsContinuous(bool flag);
    TransitionPtr SetIsDefault(bool flag);
    TransitionPtr SetPredicates(Predicates conditions);
    TransitionPtr AddPredicates(Predicate condition);
    TransitionPtr SetPriority(int priority);
    TransitionPtr SetTargetState(StatePtr state);
    // -1 shows no view.
    TransitionPtr SetTransitionViewIndex(int index);
    TransitionPtr RemoveTransitionView() { return SetTransitionViewIndex(-1); }
    void SetFrom(const StatePtr& state) { from_ = state; }

    // Whether the transition may be taken: never into a Skip state, never into an
    // ad-gated state whose placement offers nothing (an ad manager's error propagates),
    // then the conditions in order, stopping at the first false one.
    bool CheckPredicates() const;

    static TransitionPtr Make() { return TransitionPtr(new SequencerTransition()); }

private:
    SequencerTransition() = default;
    TransitionPtr Self() { return shared_from_this(); }

    std::string alias_;
    StateExitType exitType_ = StateExitType::Exit;
    std::weak_ptr<SequencerState> from_;
    StatePtr to_;
    bool isContinuous_ = false;
    bool isDefault_ = false;
    std::optional<Predicates> predicates_;
    int priority_ = TransitionPriority::Medium;
    bool shouldSuspendState_ = false;
    int transitionViewIndex_ = -1;
};

// One node of a flow. Derived states override the hooks; every state is held by a
// std::shared_ptr (CreateState, or Make<T>() for a state built outside a sequencer).
class SequencerState : public std::enable_shared_from_this<SequencerState> {
public:
    SequencerState();
    virtual ~SequencerState() = default;

    template <class T = SequencerState>
    static std::shared_ptr<T> Make()
    {
        static_assert(std::is_base_of_v<SequencerState, T>);
        return std::make_shared<T>();
    }

    int StateId() const { return stateId_; }
    const std::optional<std::string>& StateAlias() const { return stateAlias_; }
    void SetStateAlias(std::optional<std::string> alias) { stateAlias_ = std::move(alias); }
    ISequencer* Sequencer() const { return sequencer_; }
    void SetSequencer(ISequencer* sequencer) { sequencer_ = sequencer; }
    // Shared with every state that was Copy-ed from this one.
    TransitionList& Transitions() { return *transitions_; }
    const TransitionList& Transitions() const { return *transitions_; }
    StateSkipType StateSkip() const { return stateSkip_; }
    void SetStateSkip(StateSkipType skip) { stateSkip_ = skip; }
    StateExitType CurrentExitType() const { return currentExitType_; }
    void SetCurrentExitType(StateExitType type) { currentExitType_ = type; }
    bool IsSuspended() const { return isSuspended_; }
    // Carried for the UI layer.
    bool IsExclusiveUI() const { return isExclusiveUI_; }
    void SetIsExclusiveUI(bool value) { isExclusiveUI_ = value; }
    TransitionPtr ParentsTransition() const { return parentsTransition_.lock(); }
    void SetParentsTransition(const TransitionPtr& transition) { parentsTransition_ = transition; }

    Engine::Signal<> OnEnterEvent;
    Engine::Signal<> OnExitEvent;
    Engine::Signal<> OnSuspendEvent;
    Engine::Signal<> OnUnsuspendEvent;

    // Entering completes when `enter` runs; the base runs it at once.
    virtual void BeforeEnter(std::function<void()> enter);
    virtual void OnEnter();
    virtual void CloseState();
    virtual void OnExit();
    virtual void OnSuspend();
    virtual void OnUnsuspend();

    // Takes over the identity, owner, alias, skip mode and the very transition list.
    void Copy(const SequencerState& other);

    // Building: each adds a transition this -> state and makes it the target's parent.
    StatePtr GoesTo(const StatePtr& state, Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, bool isContinuous, Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, const std::string& alias, bool isContinuous, Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, int priority, bool isContinuous, Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, StateExitType exitType, bool isContinuous, Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, const std::string& alias, StateExitType exitType, bool isContinuous,
                    Predicates conditions = {});
    StatePtr GoesTo(const StatePtr& state, int priority, const std::string& alias, StateExitType exitType, bool isContinuous,
                    Predicates conditions = {});
    // Adds a transition state -> this to the other state's list.
    StatePtr GoesAfter(const StatePtr& state, Predicates conditions = {});
    StatePtr GoesAfter(const StatePtr& state, StateExitType exitType, Predicates conditions = {});
    // Adds an any-state transition to this state; needs the owning sequencer.
    StatePtr GoesAfterAnyState(const std::string& alias, Predicates conditions = {});
    StatePtr GoesAfterAnyState(const std::string& alias, StateExitType exitType, Predicates conditions = {});
    // A transition this -> state without a condition list.
    TransitionPtr MakeTransition(const StatePtr& state, bool isContinuous = false);

private:
    StatePtr Add(const StatePtr& state, int priority, const std::string& alias, StateExitType exitType, bool isContinuous,
                 Predicates conditions);
    StatePtr Self() { return shared_from_this(); }

    static std::atomic<int> nextStateId_;

    int stateId_;
    std::optional<std::string> stateAlias_;
    ISequencer* sequencer_ = nullptr;
    std::shared_ptr<TransitionList> transitions_ = std::make_shared<TransitionList>();
    StateSkipType stateSkip_ = StateSkipType::None;
    StateExitType currentExitType_ = StateExitType::Exit;
    bool isSuspended_ = false;
    bool isExclusiveUI_ = true;
    std::weak_ptr<SequencerTransition> parentsTransition_;
};

class FlowSequencer : public ISequencer {
public:
    static constexpr int StackDepth = 50;

    // (continue, view index): the UI layer calls continue once its view covers the screen.
    using ShowTransitionViewCallback = std::function<void(std::function<void()>, int)>;
    // (action, view index): the sequencer always passes an empty action.
    using HideTransitionViewCallback = std::function<void(std::function<void()>, int)>;

    FlowSequencer();
    // Ends the flow: the states it owns lose their sequencer and their transitions.
    ~FlowSequencer() override;
    FlowSequencer(const FlowSequencer&) = delete;
    FlowSequencer& operator=(const FlowSequencer&) = delete;

    ShowTransitionViewCallback ShowTransitionView;
    HideTransitionViewCallback HideTransitionView;

    using ISequencer::CreateState;
    using ISequencer::MakeAnyStateTransition;
    using ISequencer::SetEntryState;
    using ISequencer::SetState;

    Engine::Signal<StatePtr>& OnEnterState() override { return onEnterState_; }
    Engine::Signal<StatePtr>& OnExitState() override { return onExitState_; }
    // Rolls back or runs the exit search by the current state's exit type; throws
    // InvalidOperationException for a type outside the enumeration.
    void CloseCurrentState() override;
    StatePtr CreateState(const std::string& alias) override;
    void ExecuteTransition(const std::string& alias) override;
    StatePtr GetState(const std::string& alias) const override;
    TransitionList GetTransitionsToState(const StatePtr& state) const override;
    TransitionList GetTransitionsWithAlias(const std::string& alias) const override;
    TransitionPtr MakeAnyStateTransition(const StatePtr& state, const std::string& alias, StateExitType exitType,
                                         Predicates conditions = {}) override;
    // Transitions into the state stay.
    void RemoveState(const StatePtr& state) override;
    // The new state takes the old one's place and list, and the incoming transitions of
    // registered states; any-state transitions and the history keep the old one.
    void ReplaceState(const StatePtr& oldState, const StatePtr& newState) override;
    // Throws InvalidOperationException without an entry state.
    void Run() override;
    void SetEntryState(const std::string& alias) override;
    void SetEntryState(const StatePtr& state) override { entryState_ = state; }
    void SetState(const std::string& alias, const TransitionPtr& transition) override;
    void SetState(const StatePtr& state, const TransitionPtr& transition) override;

    // Ignored for an object already registered or an id already taken.
    void AddState(const StatePtr& state);
    void AddStates(const std::vector<StatePtr>& states);
    void ExitState();
    void RollbackState();

    const StatePtr& CurrentState() const { return currentState_; }
    const StatePtr& EntryState() const { return entryState_; }
    // Oldest first.
    const std::vector<StatePtr>& History() const { return history_; }

protected:
    void Adopt(const StatePtr& state, const std::string& alias) override;

private:
    void SetCurrentState(const StatePtr& state, bool suspend, StateExitType exitType, const std::function<void()>& afterStep);
    std::function<void()> HideStep(int viewIndex);
    StatePtr StateByAliasOrThrow(const std::string& alias) const;
    static TransitionList ByPriority(const TransitionList& transitions);

    std::vector<StatePtr> states_;
    TransitionList anyStateTransitions_;
    StatePtr currentState_;
    StatePtr entryState_;
    std::vector<StatePtr> history_;
    Engine::Signal<StatePtr> onEnterState_;
    Engine::Signal<StatePtr> onExitState_;
    // Deferred continuations (BeforeEnter, the transition view) hold this weakly and do
    // nothing once the sequencer is gone.
    std::shared_ptr<FlowSequencer*> alive_;
};

template <class T>
std::shared_ptr<T> ISequencer::CreateState(const std::string& alias)
{
    static_assert(std::is_base_of_v<SequencerState, T>);
    auto state = std::make_shared<T>();
    Adopt(state, alias);
    return state;
}

} // namespace Modules::Quillon::FlowSequencer
