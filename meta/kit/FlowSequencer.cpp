/*
 * Builds flows out of states and transitions and moves a sequencer from one state to the next.
 * Run, ExecuteTransition, ExitState and RollbackState lead to SetState, which records the history,
 * starts the transition view if one is wanted and hands over to SetCurrentState for the leaving
 * and entering steps. When a state closes, its CloseState asks the owning sequencer, which reads
 * the exit type stored on entry and either rolls back or searches for the next transition. These
 * steps share the current state and the history, so their order matters. An entry state must be
 * set before Run.
 */
#include "meta/kit/FlowSequencer.h"

#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"

#include <algorithm>

namespace Modules::Quillon::FlowSequencer {

using Corvel::CustomDebug;

namespace {

// An absent alias becomes an empty text, so log and error messages can be joined without a check.
std::string AliasText(const std::optional<std::string>& alias) { return alias ? *alias : std::string(); }

} // namespace

// ---------------------------------------------------------------- transitions

TransitionPtr SequencerTransition::SetAlias(std::string alias)
{
    alias_ = std::move(alias);
    return Self();
}

// The last call wins between this setter and SetShouldSuspendState: suspend true followed by Exit
// here leaves a transition that exits and does not suspend.
TransitionPtr SequencerTransition::SetExitType(StateExitType type)
{
    exitType_ = type;
    if (type != StateExitType::Rollback) shouldSuspendState_ = false;
    return Self();
}

// Clearing the flag leaves the exit type alone, so true followed by false still ends with
// Rollback.
TransitionPtr SequencerTransition::SetShouldSuspendState(bool flag)
{
    shouldSuspendState_ = flag;
    if (flag) exitType_ = StateExitType::Rollback;
    return Self();
}

TransitionPtr SequencerTransition::SetIsContinuous(bool flag)
{
    isContinuous_ = flag;
    return Self();
}

TransitionPtr SequencerTransition::SetIsDefault(bool flag)
{
    isDefault_ = flag;
    return Self();
}

// Even an empty list counts as present afterwards. CheckPredicates passes an empty list and an
// absent one alike.
TransitionPtr SequencerTransition::SetPredicates(Predicates conditions)
{
    predicates_ = std::move(conditions);
    return Self();
}

TransitionPtr SequencerTransition::AddPredicates(Predicate condition)
{
    if (!predicates_) predicates_.emplace();
    predicates_->push_back(std::move(condition));
    return Self();
}

TransitionPtr SequencerTransition::SetPriority(int priority)
{
    priority_ = priority;
    return Self();
}

TransitionPtr SequencerTransition::SetTargetState(StatePtr state)
{
    to_ = std::move(state);
    return Self();
}

TransitionPtr SequencerTransition::SetTransitionViewIndex(int index)
{
    transitionViewIndex_ = index;
    return Self();
}

bool SequencerTransition::CheckPredicates() const
{
    // A transition without a target skips the target checks and is judged by its conditions alone.
    if (to_) {
        if (to_->StateSkip() == StateSkipType::Skip) return false;
        if (const auto* gated = dynamic_cast<const IAdvertisingPredicated*>(to_.get())) {
            const std::string placement = gated->Placement();
            // An empty placement means no ad gate, so the ad manager is not asked for. With a
            // placement but no manager the transition is refused.
            if (!placement.empty()) {
                auto ads = General::Services::AdvertisingManager();
                if (!ads) {
                    CustomDebug::LogWarning("No advertising manager for placement " + placement);
                    return false;
                }
                if (ads->GetPlacementSettings(placement).showAdsState == General::RewardedVideoShowingAdsState::None) return false;
            }
        }
    }
    if (!predicates_) return true;
    // An empty function in the list counts as a false condition and blocks the transition instead
    // of being called.
    for (const auto& condition : *predicates_)
        if (!condition || !condition()) return false;
    return true;
}

// ---------------------------------------------------------------- states

std::atomic<int> SequencerState::nextStateId_{0};

// The counter is shared by all sequencers and fetch_add returns the value before the increment, so
// the first state gets 0 and the next 1.
SequencerState::SequencerState() : stateId_(nextStateId_.fetch_add(1)) {}

// The state is already the current one when this runs. An override may keep `enter` and call it
// later, for example after loading; until then OnEnter and the enter signal wait.
void SequencerState::BeforeEnter(std::function<void()> enter)
{
    if (enter) enter();
}

void SequencerState::OnEnter() { OnEnterEvent.Emit(); }

// Closes whatever state is current in the owning sequencer. A state without an owner does nothing.
void SequencerState::CloseState()
{
    if (sequencer_) sequencer_->CloseCurrentState();
}

void SequencerState::OnExit() { OnExitEvent.Emit(); }

void SequencerState::OnSuspend()
{
    // Set before the signal so that listeners already see the state as suspended. SetCurrentState
    // reads this flag to choose between resuming and entering anew, so an override has to call the
    // base.
    isSuspended_ = true;
    OnSuspendEvent.Emit();
}

void SequencerState::OnUnsuspend()
{
    isSuspended_ = false;
    OnUnsuspendEvent.Emit();
}

// The suspended flag, exit type, parent transition and event listeners are not taken over. Because
// the id is the same, AddState treats the copy and the original as one state.
void SequencerState::Copy(const SequencerState& other)
{
    stateId_ = other.stateId_;
    sequencer_ = other.sequencer_;
    stateAlias_ = other.stateAlias_;
    stateSkip_ = other.stateSkip_;
    // Copies the pointer, not the list: a transition added to or removed from either state shows
    // up in both.
    transitions_ = other.transitions_;
}

// Returns this state, not the target, so chained calls add siblings: a->GoesTo(b)->GoesTo(c) gives
// a -> b and a -> c. To get b -> c, call GoesTo on b.
StatePtr SequencerState::Add(const StatePtr& state, int priority, const std::string& alias, StateExitType exitType,
                             bool isContinuous, Predicates conditions)
{
    auto transition = SequencerTransition::Make();
    transition->SetFrom(Self());
    transition->SetTargetState(state);
    transition->SetPriority(priority);
    transition->SetAlias(alias);
    transition->SetExitType(exitType);
    transition->SetIsContinuous(isContinuous);
    transition->SetPredicates(std::move(conditions));
    transitions_->push_back(transition);
    // A state remembers one parent only, so the latest call wins when several states lead to it.
    // ExitState uses this link to continue the parent's sequence.
    if (state) state->SetParentsTransition(transition);
    return Self();
}

StatePtr SequencerState::GoesTo(const StatePtr& state, Predicates conditions)
{
    return Add(state, TransitionPriority::Medium, "", StateExitType::Exit, false, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, bool isContinuous, Predicates conditions)
{
    return Add(state, TransitionPriority::Medium, "", StateExitType::Exit, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, const std::string& alias, bool isContinuous, Predicates conditions)
{
    return Add(state, TransitionPriority::Medium, alias, StateExitType::Exit, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, int priority, bool isContinuous, Predicates conditions)
{
    return Add(state, priority, "", StateExitType::Exit, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, StateExitType exitType, bool isContinuous, Predicates conditions)
{
    return Add(state, TransitionPriority::Medium, "", exitType, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, const std::string& alias, StateExitType exitType, bool isContinuous,
                                Predicates conditions)
{
    return Add(state, TransitionPriority::Medium, alias, exitType, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesTo(const StatePtr& state, int priority, const std::string& alias, StateExitType exitType,
                                bool isContinuous, Predicates conditions)
{
    return Add(state, priority, alias, exitType, isContinuous, std::move(conditions));
}

StatePtr SequencerState::GoesAfter(const StatePtr& state, Predicates conditions)
{
    return GoesAfter(state, StateExitType::Exit, std::move(conditions));
}

// The other state must not be empty, as its list is written to. Unlike GoesTo, this does not make
// the transition the parent of this state, so it gives ExitState no sequence to continue.
StatePtr SequencerState::GoesAfter(const StatePtr& state, StateExitType exitType, Predicates conditions)
{
    auto transition = SequencerTransition::Make();
    transition->SetFrom(state);
    transition->SetTargetState(Self());
    transition->SetExitType(exitType);
    transition->SetPredicates(std::move(conditions));
    state->Transitions().push_back(transition);
    return Self();
}

StatePtr SequencerState::GoesAfterAnyState(const std::string& alias, Predicates conditions)
{
    return GoesAfterAnyState(alias, StateExitType::Exit, std::move(conditions));
}

StatePtr SequencerState::GoesAfterAnyState(const std::string& alias, StateExitType exitType, Predicates conditions)
{
    if (!sequencer_) throw Engine::InvalidOperationException("State " + std::to_string(stateId_) + " has no sequencer");
    sequencer_->MakeAnyStateTransition(Self(), alias, exitType, std::move(conditions));
    return Self();
}

// Returns the transition instead of the state, so its setters can be chained. The target still
// gets it as its parent.
TransitionPtr SequencerState::MakeTransition(const StatePtr& state, bool isContinuous)
{
    auto transition = SequencerTransition::Make();
    transition->SetFrom(Self());
    transition->SetTargetState(state);
    transition->SetIsContinuous(isContinuous);
    transitions_->push_back(transition);
    if (state) state->SetParentsTransition(transition);
    return transition;
}

// ---------------------------------------------------------------- sequencer

FlowSequencer::FlowSequencer() : alive_(std::make_shared<FlowSequencer*>(this)) { history_.reserve(StackDepth); }

FlowSequencer::~FlowSequencer()
{
    // The states this sequencer made or adopted form its flow, and flows loop (A -> B ->
    // A): their transitions hold each other, so the flow ends with its sequencer. States
    // that a caller still holds must not reach a dead sequencer from CloseState.
    for (const auto& state : states_) {
        // A state that was only registered here, or has since been adopted by another sequencer,
        // keeps its owner and transitions.
        if (!state || state->Sequencer() != this) continue;
        state->SetSequencer(nullptr);
        // Emptying the list breaks the ownership loops. States that share the list through Copy
        // see it empty too.
        state->Transitions().clear();
    }
}

// The owner is set before registration because the destructor only cleans up registered states
// that name this sequencer as theirs.
void FlowSequencer::Adopt(const StatePtr& state, const std::string& alias)
{
    if (!alias.empty()) state->SetStateAlias(alias);
    state->SetSequencer(this);
    AddState(state);
}

StatePtr FlowSequencer::CreateState(const std::string& alias)
{
    auto state = SequencerState::Make();
    Adopt(state, alias);
    return state;
}

// Registers the state without changing its owner; Adopt does that.
void FlowSequencer::AddState(const StatePtr& state)
{
    if (!state) return;
    for (const auto& registered : states_)
        if (registered == state || registered->StateId() == state->StateId()) return;
    states_.push_back(state);
}

void FlowSequencer::AddStates(const std::vector<StatePtr>& states)
{
    for (const auto& state : states) AddState(state);
}

void FlowSequencer::RemoveState(const StatePtr& state)
{
    auto found = std::find(states_.begin(), states_.end(), state);
    if (found != states_.end()) states_.erase(found);
}

void FlowSequencer::ReplaceState(const StatePtr& oldState, const StatePtr& newState)
{
    // Collected before the old state is removed, so that its own transitions back to itself are
    // found as well. Its list is shared with the new state through Copy, so retargeting them
    // serves the new state.
    std::vector<StatePtr> pointing;
    for (const auto& state : states_)
        if (std::any_of(state->Transitions().begin(), state->Transitions().end(),
                        [&](const TransitionPtr& t) { return t->To() == oldState; }))
            pointing.push_back(state);
    RemoveState(oldState);
    newState->Copy(*oldState);
    states_.push_back(newState);
    for (const auto& state : pointing)
        for (const auto& transition : state->Transitions())
            if (transition->To() == oldState) transition->SetTargetState(newState);
}

// When several states have the same alias, the one registered first is returned.
StatePtr FlowSequencer::GetState(const std::string& alias) const
{
    if (alias.empty()) return nullptr;
    for (const auto& state : states_)
        if (state->StateAlias() && *state->StateAlias() == alias) return state;
    return nullptr;
}

TransitionList FlowSequencer::GetTransitionsToState(const StatePtr& state) const
{
    TransitionList found;
    for (const auto& registered : states_)
        for (const auto& transition : registered->Transitions())
            if (transition->To() == state) found.push_back(transition);
    for (const auto& transition : anyStateTransitions_)
        if (transition->To() == state) found.push_back(transition);
    return found;
}

// An empty alias matches the unnamed transitions, including those made by GoesTo without an alias.
TransitionList FlowSequencer::GetTransitionsWithAlias(const std::string& alias) const
{
    TransitionList found;
    for (const auto& registered : states_)
        for (const auto& transition : registered->Transitions())
            if (transition->Alias() == alias) found.push_back(transition);
    for (const auto& transition : anyStateTransitions_)
        if (transition->Alias() == alias) found.push_back(transition);
    return found;
}

// The transition gets no source and does not become the target's parent. ExitState does not look
// at this list; ExecuteTransition picks from it by alias.
TransitionPtr FlowSequencer::MakeAnyStateTransition(const StatePtr& state, const std::string& alias, StateExitType exitType,
                                                    Predicates conditions)
{
    auto transition = SequencerTransition::Make();
    transition->SetTargetState(state);
    transition->SetAlias(alias);
    transition->SetExitType(exitType);
    transition->SetPredicates(std::move(conditions));
    anyStateTransitions_.push_back(transition);
    return transition;
}

StatePtr FlowSequencer::StateByAliasOrThrow(const std::string& alias) const
{
    auto state = GetState(alias);
    if (!state) throw Engine::ArgumentException("No state for alias " + alias + " found", "alias");
    return state;
}

void FlowSequencer::SetEntryState(const std::string& alias) { entryState_ = StateByAliasOrThrow(alias); }

void FlowSequencer::Run()
{
    if (!entryState_) throw Engine::InvalidOperationException("No entry state found");
    // Without a transition the entry state gets exit type Exit and no view.
    SetState(entryState_, nullptr);
}

void FlowSequencer::SetState(const std::string& alias, const TransitionPtr& transition)
{
    SetState(StateByAliasOrThrow(alias), transition);
}

// The weak handle lets the step be kept and run later, even after the sequencer is gone.
// HideTransitionView is looked up when the step runs, so a callback set in the meantime is used.
std::function<void()> FlowSequencer::HideStep(int viewIndex)
{
    std::weak_ptr<FlowSequencer*> alive = alive_;
    return [alive, viewIndex] {
        auto self = alive.lock();
        if (!self) return;
        FlowSequencer* sequencer = *self;
        if (sequencer->HideTransitionView) sequencer->HideTransitionView(nullptr, viewIndex);
    };
}

void FlowSequencer::SetState(const StatePtr& state, const TransitionPtr& transition)
{
    // Recorded before the check below, so an empty state or a repeat of the current one also adds
    // an entry, though nothing switches. RollbackState counts on each call adding one.
    history_.push_back(state);
    if (!state || state == currentState_) return;

    // Read now and captured by value, so changes to the transition while the view is closing over
    // the screen do not affect this switch.
    const bool suspend = transition && transition->ShouldSuspendState();
    const StateExitType exitType = transition ? transition->ExitType() : StateExitType::Exit;
    const int viewIndex = transition ? transition->TransitionViewIndex() : -1;

    if (viewIndex < 0) {
        SetCurrentState(state, suspend, exitType, nullptr);
        return;
    }
    if (ShowTransitionView) {
        std::weak_ptr<FlowSequencer*> alive = alive_;
        auto proceed = [alive, state, suspend, exitType, viewIndex] {
            auto self = alive.lock();
            if (!self) return;
            FlowSequencer* sequencer = *self;
            sequencer->SetCurrentState(state, suspend, exitType, sequencer->HideStep(viewIndex));
        };
        // Until the UI layer calls `proceed`, the old state stays current although the history
        // already names the new one.
        ShowTransitionView(proceed, viewIndex);
        return;
    }
    // Without a show callback the switch happens at once, and the hide step is still passed on.
    SetCurrentState(state, suspend, exitType, HideStep(viewIndex));
}

void FlowSequencer::SetCurrentState(const StatePtr& state, bool suspend, StateExitType exitType,
                                    const std::function<void()>& afterStep)
{
    // Kept alive for the whole step: a listener may drop the last other reference.
    const StatePtr old = currentState_;
    // A state with a skip mode was never entered, so it gets no exit or suspend hooks either.
    if (old && old->StateSkip() == StateSkipType::None) {
        if (suspend) {
            // Suspending does not emit the sequencer's exit signal; only the state's own hook
            // hears of it.
            old->OnSuspend();
        } else {
            onExitState_.Emit(old);
            old->OnExit();
        }
    }

    CustomDebug::Log("State: set from " + (old ? std::to_string(old->StateId()) : std::string()) + " (" +
                     (old ? AliasText(old->StateAlias()) : std::string()) + ") " + "to " + std::to_string(state->StateId()) +
                     " ('" + AliasText(state->StateAlias()) + "')");

    // Set before the skip handling and the enter hooks, since ExitState, CloseCurrentState and any
    // nested switch start from the current state.
    currentState_ = state;
    state->SetCurrentExitType(exitType);

    switch (state->StateSkip()) {
    case StateSkipType::Exit:
        // The state is only passed through: the search for the next one starts from it at once,
        // and the step after the switch follows when that search returns.
        ExitState();
        if (afterStep) afterStep();
        return;
    case StateSkipType::Rollback:
        RollbackState();
        if (afterStep) afterStep();
        return;
    // CheckPredicates refuses such targets, so they arrive by routes that do not ask it, such as a
    // direct SetState or ExecuteTransition. The state becomes current without being entered.
    case StateSkipType::Skip:
        return;
    case StateSkipType::None:
    default:
        break;
    }

    // A suspended state was entered before, so coming back to it only resumes it, without
    // BeforeEnter or OnEnter.
    if (state->IsSuspended()) {
        state->OnUnsuspend();
        return;
    }
    std::weak_ptr<FlowSequencer*> alive = alive_;
    state->BeforeEnter([alive, afterStep] {
        auto self = alive.lock();
        if (!self) return;
        FlowSequencer* sequencer = *self;
        // Looked up when `enter` runs, so a deferred call enters whichever state is current by
        // then. The local copy keeps that state alive while listeners switch to another.
        const StatePtr current = sequencer->currentState_;
        if (current) {
            sequencer->onEnterState_.Emit(current);
            current->OnEnter();
        }
        if (afterStep) afterStep();
    });
}

void FlowSequencer::CloseCurrentState()
{
    if (!currentState_) return;
    // This type came from the transition that led into the state, not from one that leads out of
    // it.
    switch (currentState_->CurrentExitType()) {
    case StateExitType::Rollback:
        RollbackState();
        return;
    case StateExitType::Exit:
        ExitState();
        return;
    }
    throw Engine::InvalidOperationException("Invalid Exit Type at state " + std::to_string(currentState_->StateId()) + " - (" +
                                            AliasText(currentState_->StateAlias()) + ")");
}

// Takes off both the current and the previous entry, because SetState records the previous one
// again: [A, B, C] becomes [A], then [A, B] with B current. With one entry or none there is
// nothing to go back to.
void FlowSequencer::RollbackState()
{
    if (history_.size() <= 1) return;
    history_.pop_back();
    const StatePtr previous = history_.back();
    history_.pop_back();
    auto transition = SequencerTransition::Make();
    // A hole left by SetState(none) rolls back to nothing.
    if (previous) transition->SetExitType(previous->CurrentExitType());
    SetState(previous, transition);
}

// Sorts a copy, so the order in which transitions were added is kept in the state. The sort is
// stable: priorities 1, 0, 1 give the 0 first, then both 1s in the order they were added.
TransitionList FlowSequencer::ByPriority(const TransitionList& transitions)
{
    TransitionList ordered = transitions;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TransitionPtr& a, const TransitionPtr& b) { return a->Priority() < b->Priority(); });
    return ordered;
}

void FlowSequencer::ExitState()
{
    if (!currentState_) return;
    // Holds the state for the whole search, as conditions and the switch itself may change what is
    // current.
    const StatePtr leaving = currentState_;

    // First choice: the state's own transitions by priority, taking the first whose conditions
    // hold.
    for (const auto& transition : ByPriority(leaving->Transitions())) {
        if (transition->CheckPredicates()) {
            SetState(transition->To(), transition);
            return;
        }
    }

    // Second choice: the first default transition in the order added. Its conditions are not asked
    // again and priority plays no part.
    for (const auto& transition : leaving->Transitions()) {
        if (transition->IsDefault()) {
            CustomDebug::LogError("Performing default transition");
            SetState(transition->To(), transition);
            return;
        }
    }

    // Last choice: the next step of the parent's sequence. If S leads to A, B and C by continuous
    // transitions of equal priority, leaving A tries B and then C. Steps before A are not tried
    // again.
    const TransitionPtr parent = leaving->ParentsTransition();
    const StatePtr source = parent ? parent->From() : nullptr;
    if (parent && source && parent->IsContinuous()) {
        const TransitionList ordered = ByPriority(source->Transitions());
        auto next = std::find(ordered.begin(), ordered.end(), parent);
        // If the parent transition is no longer in the source's list, the search starts from its
        // first transition.
        next = next == ordered.end() ? ordered.begin() : next + 1;
        for (; next != ordered.end(); ++next) {
            if ((*next)->CheckPredicates()) {
                SetState((*next)->To(), *next);
                return;
            }
        }
    }

    // Nothing switches here: no exit hook runs and no history entry is added.
    CustomDebug::LogError("No suitable state found while exiting from " + std::to_string(leaving->StateId()));
}

// The current state's transitions come before the any-state ones, so a state can answer a shared
// alias in its own way. Within each list the first match in the order added wins, whatever its
// priority.
void FlowSequencer::ExecuteTransition(const std::string& alias)
{
    TransitionPtr chosen;
    if (currentState_) {
        for (const auto& transition : currentState_->Transitions())
            if (transition->Alias() == alias) {
                chosen = transition;
                break;
            }
    }
    if (!chosen) {
        for (const auto& transition : anyStateTransitions_)
            if (transition->Alias() == alias) {
                chosen = transition;
                break;
            }
    }
    if (chosen) SetState(chosen->To(), chosen);
}

} // namespace Modules::Quillon::FlowSequencer
