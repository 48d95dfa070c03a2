// Flows of a handful of recording states: every hook, event and log line of a switch
// lands in one journal, so a test reads the order in which a flow moved.
#include "engine/log/Debug.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/Services.h"
#include "meta/kit/FlowSequencer.h"
#include "tests/support/AdvertisingManagerStub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Modules::Quillon::FlowSequencer;
using Engine::LogCapture;
using Engine::LogType;
using Modules::General::IAdvertisingManager;
using Modules::General::RewardedVideoPlacementSettings;
using Modules::General::RewardedVideoShowingAdsState;
using Modules::General::Services;

namespace FlowTest {

using Journal = std::vector<std::string>;

// Journals its hooks; can hold its enter back, and can run a hook's extra step.
class RecordingState : public SequencerState {
public:
    // May stay null, as for state S in the deferred-enter test; Note then drops its line.
    // Otherwise it points at the fixture's journal, which has to outlive the state's last hook.
    Journal* journal = nullptr;
    bool holdEnter = false;
    // Holds the flow's continuation while holdEnter is set. Until a test calls it, the state is
    // current but neither OnEnterState nor OnEnter has run for it.
    std::function<void()> pendingEnter;
    std::function<void()> onEnterAlso;
    int enters = 0;

    std::string Name() const { return StateAlias() ? *StateAlias() : "?"; }
    void Note(const std::string& what) const
    {
        if (journal) journal->push_back(what + ":" + Name());
    }

    // The flow hands over the rest of the entering as a callback. Passing it to the base lets the
    // entering go on at once, while keeping it in pendingEnter stops the switch after "before".
    // The note is written first in both cases, so it always precedes the enter lines.
    void BeforeEnter(std::function<void()> enter) override
    {
        Note("before");
        if (holdEnter) pendingEnter = std::move(enter);
        else SequencerState::BeforeEnter(std::move(enter));
    }
    void OnEnter() override
    {
        ++enters;
        Note("enter");
        SequencerState::OnEnter();
        // Runs last, after the count, the note and the base hook, because the extra step may
        // itself switch the flow. A nested switch then starts from a state whose own enter work is
        // finished.
        if (onEnterAlso) onEnterAlso();
    }
    void OnExit() override
    {
        Note("exit");
        SequencerState::OnExit();
    }
    void OnSuspend() override
    {
        Note("suspend");
        SequencerState::OnSuspend();
    }
    void OnUnsuspend() override
    {
        Note("unsuspend");
        SequencerState::OnUnsuspend();
    }
};

// Being an IAdvertisingPredicated is what makes a transition into this state subject to the ad
// check. The placement is read through a virtual call at check time, so a test can set it after
// creating the state; an empty one lifts the check.
class AdGatedState : public RecordingState, public IAdvertisingPredicated {
public:
    std::string placement;
    std::string Placement() const override { return placement; }
};

struct FakeAds : Engine::Object, TestSupport::AdvertisingManagerStub {
    std::map<std::string, RewardedVideoShowingAdsState> states;
    RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement) override
    {
        auto found = states.find(placement);
        // An unknown placement throws rather than answering None, so a test can tell "nothing on
        // offer" from "no settings". With an empty map even the placement "" would throw, which
        // shows when the manager is not asked at all.
        if (found == states.end()) throw Engine::ArgumentException("Placement " + placement + " is not valid");
        return {found->second, 10.0f};
    }
};

// Copies each information line of the sequencer into the journal.
class JournalSink : public Engine::ILogSink {
public:
    explicit JournalSink(Journal* journal) : journal_(journal) {}
    void Write(const Engine::LogEntry& entry) override
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Errors and warnings are left out here and are checked through LogCapture instead.
        if (entry.type == LogType::Log && entry.message.rfind("State: ", 0) == 0) journal_->push_back(entry.message);
    }

private:
    Journal* journal_;
};

class FlowSequencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Services are shared by the whole process, so an ad manager registered by an earlier test
        // would otherwise still decide the ad checks of this one.
        Services::ResetForTests();
        sink_ = std::make_shared<JournalSink>(&journal);
        Engine::Debug::AddSink(sink_);
        // Both handlers dereference the alias without a check, so states that are entered or left
        // through the fixture's flow need a name. Unnamed ones may be registered but not switched
        // to.
        flow.OnEnterState().Connect([this](const StatePtr& s) { journal.push_back("OnEnterState:" + *s->StateAlias()); });
        flow.OnExitState().Connect([this](const StatePtr& s) { journal.push_back("OnExitState:" + *s->StateAlias()); });
    }
    void TearDown() override
    {
        // The sink holds a bare pointer to this fixture's journal. Left registered, it would write
        // to a destroyed vector when a later test logs a switch.
        Engine::Debug::RemoveSink(sink_);
        Services::ResetForTests();
    }

    template <class T = RecordingState>
    std::shared_ptr<T> Make(const std::string& alias)
    {
        // Registers the state with the fixture's flow, so its place in the registry follows the
        // order of the Make calls. Tests with a local sequencer call that one's CreateState
        // instead and get states that journal nothing.
        auto state = flow.CreateState<T>(alias);
        state->journal = &journal;
        return state;
    }
    std::shared_ptr<FakeAds> RegisterAds()
    {
        auto ads = std::make_shared<FakeAds>();
        Services::CreateServiceSingleton<IAdvertisingManager, FakeAds>(ads);
        // The caller keeps the pointer to change the offers later; the story test withdraws its
        // bonus this way in the middle of the flow.
        return ads;
    }
    // A condition that journals its name and answers `value`.
    Predicate Cond(const std::string& name, bool value)
    {
        // The name and the answer are copied, so the answer is fixed when the condition is made. A
        // condition whose answer must change during a test is written as a lambda over a local
        // variable instead.
        return [this, name, value] {
            journal.push_back("?" + name);
            return value;
        };
    }
    // Only the hooks and events, without the log lines.
    Journal Events() const
    {
        Journal out;
        for (const auto& line : journal)
            if (line.rfind("State: ", 0) != 0) out.push_back(line);
        return out;
    }
    std::string CurrentAlias() const { return flow.CurrentState() ? *flow.CurrentState()->StateAlias() : "none"; }

    LogCapture log;
    // Declared before flow and therefore destroyed after it: the flow's event handlers and the
    // states it owns refer to this vector.
    Journal journal;
    FlowSequencer flow;
    std::shared_ptr<JournalSink> sink_;
};

} // namespace FlowTest

// States the relation that RegisterAds relies on when it registers FakeAds under the
// IAdvertisingManager interface.
BRIM_TYPE(FlowTest::FakeAds, "FlowTest", .Implements<Modules::General::IAdvertisingManager>())

namespace FlowTest {

// ---------------------------------------------------------------- building

TEST_F(FlowSequencerTest, EachGoesToFormMakesTheTransitionItNames)
{
    struct Case {
        const char* name;
        std::function<void(const StatePtr&, const StatePtr&, const Predicates&)> build;
        int priority;
        std::string alias;
        StateExitType exitType;
        bool continuous;
    };
    const auto R = StateExitType::Rollback;
    const auto E = StateExitType::Exit;
    // The first row shows the defaults: priority 1, no alias, exit type Exit, not continuous. Each
    // further row gives some arguments and expects the defaults for the rest, so a bool or a
    // string bound to the wrong parameter shows up as a wrong field.
    const Case cases[] = {
        {"conditions", [](auto& a, auto& b, auto& c) { a->GoesTo(b, c); }, 1, "", E, false},
        {"continuous", [](auto& a, auto& b, auto& c) { a->GoesTo(b, true, c); }, 1, "", E, true},
        {"alias", [](auto& a, auto& b, auto& c) { a->GoesTo(b, "next", true, c); }, 1, "next", E, true},
        {"priority", [](auto& a, auto& b, auto& c) { a->GoesTo(b, 2, false, c); }, 2, "", E, false},
        {"exit type", [](auto& a, auto& b, auto& c) { a->GoesTo(b, R, true, c); }, 1, "", R, true},
        {"alias and exit type", [](auto& a, auto& b, auto& c) { a->GoesTo(b, "back", R, false, c); }, 1, "back", R, false},
        {"everything", [](auto& a, auto& b, auto& c) { a->GoesTo(b, 0, "all", R, true, c); }, 0, "all", R, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = SequencerState::Make();
        auto b = SequencerState::Make();
        // Two conditions with different answers are passed only to be counted; nothing in this
        // test evaluates them.
        c.build(a, b, {[] { return true; }, [] { return false; }});
        ASSERT_EQ(a->Transitions().size(), 1u);
        const TransitionPtr& t = a->Transitions()[0];
        EXPECT_EQ(t->From(), a);
        EXPECT_EQ(t->To(), b);
        EXPECT_EQ(t->Priority(), c.priority);
        EXPECT_EQ(t->Alias(), c.alias);
        EXPECT_EQ(t->ExitType(), c.exitType);
        EXPECT_EQ(t->IsContinuous(), c.continuous);
        ASSERT_TRUE(t->GetPredicates().has_value());
        EXPECT_EQ(t->GetPredicates()->size(), 2u);
        EXPECT_FALSE(t->IsDefault());
        EXPECT_FALSE(t->ShouldSuspendState());
        EXPECT_EQ(t->TransitionViewIndex(), -1);
        // The target remembers the transition that leads to it. The continuous hand-over later
        // starts from this link, so a builder that sets it also decides which sequence the target
        // belongs to.
        EXPECT_EQ(b->ParentsTransition(), t);
        EXPECT_TRUE(b->Transitions().empty());
    }
}

TEST_F(FlowSequencerTest, GoesAfterAndAnyStateBuildersAddToOtherListsWithoutParent)
{
    auto a = Make("A");
    auto b = Make("B");
    auto menu = Make("Menu");
    b->GoesAfter(a, StateExitType::Rollback)->GoesAfterAnyState("menu-b");
    menu->GoesAfterAnyState("menu", {Cond("x", true)});

    // One entry, though two builders were chained: the any-state transition went to the flow's own
    // list, not to A's or B's.
    ASSERT_EQ(a->Transitions().size(), 1u);
    EXPECT_TRUE(b->Transitions().empty());
    EXPECT_EQ(a->Transitions()[0]->From(), a);
    EXPECT_EQ(a->Transitions()[0]->To(), b);
    EXPECT_EQ(a->Transitions()[0]->ExitType(), StateExitType::Rollback);
    // A list is present although no condition was given. MakeTransition differs here, as it leaves
    // the list absent.
    EXPECT_TRUE(a->Transitions()[0]->GetPredicates().has_value());
    EXPECT_EQ(b->ParentsTransition(), nullptr);

    auto anyMenu = flow.GetTransitionsWithAlias("menu");
    // Aliases are compared whole: "menu-b" was added as well but does not count as a match for
    // "menu".
    ASSERT_EQ(anyMenu.size(), 1u);
    // An any-state transition has no source, so code that walks transitions must expect a null
    // From().
    EXPECT_EQ(anyMenu[0]->From(), nullptr);
    EXPECT_EQ(anyMenu[0]->To(), menu);
    EXPECT_EQ(anyMenu[0]->GetPredicates()->size(), 1u);
    EXPECT_EQ(menu->ParentsTransition(), nullptr);

    // Without an owner there is no any-state list to add to.
    EXPECT_THROW(SequencerState::Make()->GoesAfterAnyState("lost"), Engine::InvalidOperationException);
}

TEST_F(FlowSequencerTest, MakeTransitionHasNoConditionListAndTheLatestParentWins)
{
    auto a = SequencerState::Make();
    auto c = SequencerState::Make();
    auto b = SequencerState::Make();
    a->GoesTo(b);
    // B already has A's transition as its parent; this one replaces it, although A's transition
    // stays in A's list and still leads to B.
    TransitionPtr t = c->MakeTransition(b, true);
    EXPECT_FALSE(t->GetPredicates().has_value());
    EXPECT_TRUE(t->IsContinuous());
    EXPECT_EQ(b->ParentsTransition(), t);
    EXPECT_TRUE(t->CheckPredicates());

    // Adding to an absent list creates it. From then on the single false condition decides, until
    // SetPredicates replaces the list and leaves nothing that could fail.
    t->AddPredicates([] { return false; });
    ASSERT_TRUE(t->GetPredicates().has_value());
    EXPECT_EQ(t->GetPredicates()->size(), 1u);
    EXPECT_FALSE(t->CheckPredicates());
    t->SetPredicates({});
    EXPECT_TRUE(t->CheckPredicates());
}

TEST_F(FlowSequencerTest, SuspensionAndExitTypeSettersKeepEachOtherConsistent)
{
    auto t = SequencerTransition::Make();
    // Asking for suspension also sets the exit type to Rollback, since a suspended source is
    // resumed by rolling back to it. The reverse does not hold: setting Rollback alone does not
    // ask for suspension.
    t->SetShouldSuspendState(true);
    EXPECT_TRUE(t->ShouldSuspendState());
    EXPECT_EQ(t->ExitType(), StateExitType::Rollback);

    t->SetExitType(StateExitType::Rollback);
    EXPECT_TRUE(t->ShouldSuspendState());
    // Choosing Exit withdraws the suspension, so the pair "suspend the source, never return to it"
    // cannot arise through these setters.
    t->SetExitType(StateExitType::Exit);
    EXPECT_FALSE(t->ShouldSuspendState());

    t->SetShouldSuspendState(false);
    EXPECT_EQ(t->ExitType(), StateExitType::Exit);
    // -1 stands for no transition view, the same value a new transition starts with.
    EXPECT_EQ(t->SetTransitionViewIndex(3)->RemoveTransitionView()->TransitionViewIndex(), -1);
}

// ---------------------------------------------------------------- registry

TEST_F(FlowSequencerTest, AddStateIgnoresTheSameObjectAndTheSameId)
{
    auto a = Make("A");
    flow.AddState(a);
    auto twin = SequencerState::Make();
    // Copy takes over the id and shares the transition list itself, not a copy of its entries.
    // That makes the twin a different object that the registry still counts as A.
    twin->Copy(*a);
    flow.AddStates({twin, a});
    auto other = SequencerState::Make();
    flow.AddState(other);

    EXPECT_EQ(twin->StateId(), a->StateId());
    EXPECT_EQ(flow.GetState("A"), a);
    EXPECT_EQ(flow.GetTransitionsToState(twin).size(), 0u);
    // Only A and the other one are registered: a transition from each shows it.
    a->GoesTo(other);
    other->GoesTo(other);
    twin->GoesTo(other); // shares A's list
    // A's shared list holds two transitions to the target, one added through A and one through the
    // twin, and the target's own loop makes three. Had the twin been registered too, the shared
    // list would be walked twice and the count would be 2 + 2 + 1 = 5.
    EXPECT_EQ(flow.GetTransitionsToState(other).size(), 3u);
}

TEST_F(FlowSequencerTest, ReplaceStateRepointsIncomingTransitionsButNotAnyStateOrHistory)
{
    auto a = Make("A");
    auto old = Make("Old");
    auto c = Make("C");
    a->GoesTo(old);
    old->GoesTo(c);
    auto anyOld = flow.MakeAnyStateTransition(old, "to-old");
    flow.SetEntryState(old);
    flow.Run();

    auto fresh = SequencerState::Make<RecordingState>();
    fresh->journal = &journal;
    // The replacement happens while the old state is current. The new state takes over the id, the
    // alias and the very same list object, so the old state's ways out stay in force for both.
    flow.ReplaceState(old, fresh);

    EXPECT_EQ(fresh->StateId(), old->StateId());
    EXPECT_EQ(*fresh->StateAlias(), "Old");
    EXPECT_EQ(&fresh->Transitions(), &old->Transitions());
    EXPECT_EQ(a->Transitions()[0]->To(), fresh);
    EXPECT_EQ(flow.GetState("Old"), fresh);
    // The any-state list is not rewritten, so executing "to-old" would still lead to the old
    // object. The current state and the history keep it as well.
    EXPECT_EQ(anyOld->To(), old);
    EXPECT_EQ(flow.CurrentState(), old);
    EXPECT_EQ(flow.History().back(), old);
    // The new one comes last among the registered states.
    EXPECT_EQ(flow.GetTransitionsWithAlias("").back(), old->Transitions()[0]);
}

TEST_F(FlowSequencerTest, LookupsListStatesInOrderThenAnyStateTransitions)
{
    auto a = Make("A");
    auto b = Make("B");
    auto target = Make("T");
    auto any = flow.MakeAnyStateTransition(target, "go");
    // B's transition is added before A's, and the any-state one before both. The results below
    // still put A first and the any-state one last, so the order comes from registering the
    // states, not from building the transitions.
    b->GoesTo(target, "go", false);
    a->GoesTo(target, "go", false);
    a->GoesTo(b, "go", false);

    const TransitionList toTarget = flow.GetTransitionsToState(target);
    ASSERT_EQ(toTarget.size(), 3u);
    EXPECT_EQ(toTarget[0], a->Transitions()[0]);
    EXPECT_EQ(toTarget[1], b->Transitions()[0]);
    EXPECT_EQ(toTarget[2], any);

    const TransitionList named = flow.GetTransitionsWithAlias("go");
    ASSERT_EQ(named.size(), 4u);
    EXPECT_EQ(named[0], a->Transitions()[0]);
    EXPECT_EQ(named[1], a->Transitions()[1]);
    EXPECT_EQ(named[2], b->Transitions()[0]);
    EXPECT_EQ(named[3], any);

    EXPECT_EQ(flow.GetState("B"), b);
    EXPECT_EQ(flow.GetState(""), nullptr);
    EXPECT_EQ(flow.GetState("b"), nullptr);
    // An empty alias is stored as no alias. Looking up "" therefore finds nothing, even now that
    // an unnamed state is registered.
    EXPECT_EQ(flow.CreateState("")->StateAlias(), std::nullopt);
    EXPECT_EQ(flow.GetState(""), nullptr);
}

// ---------------------------------------------------------------- exit search

TEST_F(FlowSequencerTest, ExitSearchTriesLowerPriorityFirstThenAddingOrder)
{
    struct Case {
        const char* name;
        bool first, second, high;
        const char* target;
        Journal evaluated;
    };
    // The high transition is added last but asked first; equal priorities keep the order they were
    // added in. In the third row "h" and "m1" answer false and "m2" true, so all three are asked
    // and M2 is entered. In the first row the search stops after "h".
    const Case cases[] = {
        {"the high one passes", true, true, true, "H", {"?h"}},
        {"the first medium one", true, true, false, "M1", {"?h", "?m1"}},
        {"the second medium one", false, true, false, "M2", {"?h", "?m1", "?m2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sequencer for each row, so no state or history carries over. Its states are
        // plain ones, hence only the conditions, which write to the fixture's journal, appear in
        // Events().
        FlowSequencer f;
        auto a = f.CreateState("A");
        auto m1 = f.CreateState("M1");
        auto m2 = f.CreateState("M2");
        auto h = f.CreateState("H");
        a->GoesTo(m1, TransitionPriority::Medium, false, {Cond("m1", c.first)});
        a->GoesTo(m2, TransitionPriority::Medium, false, {Cond("m2", c.second)});
        a->GoesTo(h, TransitionPriority::High, false, {Cond("h", c.high)});
        f.SetEntryState("A");
        f.Run();
        journal.clear();
        f.CloseCurrentState();
        EXPECT_EQ(*f.CurrentState()->StateAlias(), c.target);
        EXPECT_EQ(Events(), c.evaluated);
    }
}

TEST_F(FlowSequencerTest, WhenNothingPassesTheFirstDefaultIsTakenUnchecked)
{
    auto a = Make("A");
    auto b = Make("B");
    auto d = Make("D");
    auto d2 = Make("D2");
    a->GoesTo(b, {Cond("b", false)});
    // A default takes part in the normal search like the others and fails there by its condition.
    // Only when that search finds nothing are the defaults looked at, and then without conditions,
    // so D wins over D2 by being first in the list.
    a->MakeTransition(d)->SetIsDefault(true)->SetPredicates({Cond("d", false)});
    a->MakeTransition(d2)->SetIsDefault(true)->SetPredicates({[] { return false; }});
    flow.SetEntryState("A");
    flow.Run();
    journal.clear();

    flow.ExitState();
    EXPECT_EQ(CurrentAlias(), "D");
    // The default's own false condition counted against it once, in the first round.
    EXPECT_EQ(Events(), (Journal{"?b", "?d", "OnExitState:A", "exit:A", "before:D", "OnEnterState:D", "enter:D"}));
    // Falling back to a default counts as an error in the log even though the flow does move on.
    EXPECT_TRUE(log.Contains(LogType::Error, "Performing default transition"));
}

TEST_F(FlowSequencerTest, WithNoWayOutTheStateStaysCurrentAndTheErrorIsLogged)
{
    auto a = Make("A");
    auto b = Make("B");
    a->GoesTo(b, {Cond("b", false)});
    flow.SetEntryState("A");
    flow.Run();
    journal.clear();

    flow.CloseCurrentState();
    EXPECT_EQ(CurrentAlias(), "A");
    // Compares the whole journal and not Events(), so it also proves that no "State: set" line was
    // written.
    EXPECT_EQ(journal, Journal{"?b"});
    EXPECT_TRUE(log.Contains(LogType::Error, "No suitable state found while exiting from " + std::to_string(a->StateId())));
    EXPECT_EQ(flow.History().size(), 1u);
}

TEST_F(FlowSequencerTest, ContinuousStepsHandOverToTheParentsNextPassingStep)
{
    struct Case {
        const char* name;
        bool b2Passes;
        bool dropParentFromList; // the parent transition no longer in A's list
        const char* after;
    };
    // Closing B1, which has no way out of its own, continues in A's list behind the step that led
    // to B1. With B2 refusing, the search goes on to B3. In the last row that step is no longer in
    // the list, so the search starts at its head and meets the new step to B3 before B2, though B2
    // would pass.
    const Case cases[] = {
        {"B2 passes", true, false, "B2"},
        {"B2 fails, B3 follows", false, false, "B3"},
        {"parent missing: from the first step again", true, true, "B3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowSequencer f;
        auto a = f.CreateState("A");
        auto b1 = f.CreateState("B1");
        auto b2 = f.CreateState("B2");
        auto b3 = f.CreateState("B3");
        // Stays true throughout, so a search that began again at the first step would pick B1 once
        // more and never reach B2.
        bool b1Open = true;
        a->GoesTo(b1, true, {[&] { return b1Open; }});
        a->GoesTo(b2, true, {[&] { return c.b2Passes; }});
        a->GoesTo(b3, true);
        f.SetEntryState(a);
        f.Run();
        f.ExitState();
        ASSERT_EQ(f.CurrentState(), b1);
        const TransitionPtr parent = b1->ParentsTransition();
        if (c.dropParentFromList) {
            // A's list loses the parent and gains an unconditional step at its head.
            a->Transitions().erase(a->Transitions().begin());
            a->Transitions().insert(a->Transitions().begin(), SequencerTransition::Make()->SetTargetState(b3));
        }
        f.CloseCurrentState();
        EXPECT_EQ(*f.CurrentState()->StateAlias(), c.after);
    }
}

TEST_F(FlowSequencerTest, NonContinuousStepDoesNotHandOver)
{
    auto a = Make("A");
    auto b1 = Make("B1");
    auto b2 = Make("B2");
    a->GoesTo(b1);
    a->GoesTo(b2);
    // Enters B1 directly with the transition it is reached by; neither an entry state nor Run is
    // needed for that. The step to B2 has no condition, so only the missing continuous flag keeps
    // the flow at B1.
    flow.SetState(b1, a->Transitions()[0]);
    flow.CloseCurrentState();
    EXPECT_EQ(CurrentAlias(), "B1");
    EXPECT_TRUE(log.Contains(LogType::Error, "No suitable state found while exiting from"));
}

// ---------------------------------------------------------------- switching

TEST_F(FlowSequencerTest, OneSwitchRunsExitEventsLogAndEnterEventsInOrder)
{
    auto a = Make("A");
    auto b = Make("B");
    a->GoesTo(b);
    flow.SetEntryState("A");
    flow.Run();
    // The first switch has no source, so both its id and its alias print empty, which leaves two
    // blanks before the brackets. The line is logged before any hook of the new state.
    EXPECT_EQ(journal, (Journal{"State: set from  () to " + std::to_string(a->StateId()) + " ('A')", "before:A",
                                "OnEnterState:A", "enter:A"}));
    journal.clear();

    a->CloseState();
    const std::string ids = std::to_string(a->StateId()) + " (A) to " + std::to_string(b->StateId()) + " ('B')";
    // The log line separates the two halves: the source has been left completely before it, and
    // the target's BeforeEnter comes after it. The event handlers run before the matching hook on
    // both sides.
    EXPECT_EQ(journal, (Journal{"OnExitState:A", "exit:A", "State: set from " + ids, "before:B", "OnEnterState:B", "enter:B"}));
    EXPECT_EQ(flow.History().size(), 2u);
}

TEST_F(FlowSequencerTest, SetStateOnTheCurrentStateOnlyAddsHistory)
{
    auto a = Make("A");
    flow.SetEntryState("A");
    flow.Run();
    journal.clear();
    // History becomes [A, A], without hooks, events or a log line. A later rollback therefore uses
    // up one step without a visible change.
    flow.SetState("A", nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(flow.History().size(), 2u);

    // The rollback pops the duplicate and finds A current already.
    flow.RollbackState();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(CurrentAlias(), "A");
    EXPECT_EQ(flow.History().size(), 1u);
}

TEST_F(FlowSequencerTest, PassThroughStatesForwardAtOnceWithoutEnterEvents)
{
    // Run on an Exit pass-through entry.
    auto splash = Make("Splash");
    auto menu = Make("Menu");
    // With Exit the flow leaves the state again as soon as it arrives, through the state's own
    // transitions. Splash's hooks and events are skipped, so nothing in Events() shows that it was
    // passed.
    splash->SetStateSkip(StateSkipType::Exit);
    splash->GoesTo(menu);
    flow.SetEntryState("Splash");
    flow.Run();
    EXPECT_EQ(CurrentAlias(), "Menu");
    EXPECT_EQ(Events(), (Journal{"before:Menu", "OnEnterState:Menu", "enter:Menu"}));

    // A Rollback pass-through leads back where it came from; leaving it calls nothing.
    auto bounce = Make("Bounce");
    bounce->SetStateSkip(StateSkipType::Rollback);
    journal.clear();
    flow.SetState("Bounce", nullptr);
    EXPECT_EQ(CurrentAlias(), "Menu");
    // Menu was left for good when Bounce was set, not suspended, so coming back enters it in full.
    EXPECT_EQ(Events(), (Journal{"OnExitState:Menu", "exit:Menu", "before:Menu", "OnEnterState:Menu", "enter:Menu"}));
    // The first two entries are Menu's exit event and hook; the third is the logged switch to
    // Bounce. A pass-through state is silent in hooks and events but not in the log.
    EXPECT_EQ(journal[2].find("State: set from"), 0u);
    EXPECT_NE(journal[2].find("('Bounce')"), std::string::npos);
}

TEST_F(FlowSequencerTest, SkipStatesAreReachedOnlyWithoutTheCheck)
{
    auto a = Make("A");
    auto hold = Make("Hold");
    // Unlike the two pass-through kinds, Skip does not forward: once reached, the state stays
    // current. It works by making the checks refuse transitions that lead to it.
    hold->SetStateSkip(StateSkipType::Skip);
    a->GoesTo(hold, {Cond("hold", true)});
    a->MakeTransition(hold)->SetAlias("hold");
    flow.SetEntryState("A");
    flow.Run();

    // Every check refuses it, even with passing conditions, without asking them.
    journal.clear();
    for (const auto& t : a->Transitions()) EXPECT_FALSE(t->CheckPredicates());
    flow.ExitState();
    EXPECT_EQ(CurrentAlias(), "A");
    EXPECT_EQ(Events(), Journal{});

    // Executing by alias does not check the transition, so the Skip mark does not stop it. Hold
    // becomes current without BeforeEnter or enter, and only A's exit is journaled.
    flow.ExecuteTransition("hold");
    EXPECT_EQ(CurrentAlias(), "Hold");
    EXPECT_EQ(Events(), (Journal{"OnExitState:A", "exit:A"}));

    // Leaving a Skip state calls none of its hooks.
    journal.clear();
    flow.SetState("A", nullptr);
    EXPECT_EQ(Events(), (Journal{"before:A", "OnEnterState:A", "enter:A"}));
}

TEST_F(FlowSequencerTest, ExecuteTransitionPrefersTheCurrentStatesOwnThenAnyState)
{
    auto a = Make("A");
    auto own = Make("Own");
    auto shop = Make("Shop");
    a->GoesTo(own, "open", false, {Cond("own", false)});
    shop->GoesAfterAnyState("open");
    shop->GoesAfterAnyState("shop");
    flow.SetEntryState("A");
    flow.Run();

    // An unknown alias is no error and leaves the flow where it is, unlike an unknown state alias,
    // which throws.
    flow.ExecuteTransition("nothing");
    EXPECT_EQ(CurrentAlias(), "A");
    flow.ExecuteTransition("open");
    EXPECT_EQ(CurrentAlias(), "Own");
    // A's own "open" was taken although its condition is false; the missing "?own" shows that the
    // condition was not even asked.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "?own"), 0);
    // The same alias now leads elsewhere: Own has no transition called "open", so the any-state
    // one to Shop is used.
    flow.ExecuteTransition("open");
    EXPECT_EQ(CurrentAlias(), "Shop");
}

TEST_F(FlowSequencerTest, TransitionIntoARemovedStateStillSwitches)
{
    auto a = Make("A");
    auto gone = Make("Gone");
    a->GoesTo(gone);
    flow.RemoveState(gone);
    // Removing a state that is no longer registered is accepted and does nothing.
    flow.RemoveState(gone);
    EXPECT_EQ(flow.GetState("Gone"), nullptr);
    flow.SetEntryState("A");
    flow.Run();
    flow.ExitState();
    // Removal takes the state out of lookups by alias but leaves the transitions that lead to it,
    // and these hold the state itself.
    EXPECT_EQ(flow.CurrentState(), gone);
}

TEST_F(FlowSequencerTest, FailingCallsThrowAndChangeNothing)
{
    EXPECT_THROW(
        {
            try {
                // The inner try checks the message and throws again, so that the surrounding
                // EXPECT_THROW can still check the type.
                flow.Run();
            } catch (const Engine::InvalidOperationException& e) {
                EXPECT_STREQ(e.what(), "No entry state found");
                throw;
            }
        },
        Engine::InvalidOperationException);

    auto a = Make("A");
    auto b = Make("B");
    a->GoesTo(b, Predicates{[]() -> bool { throw std::runtime_error("condition broke"); }});
    // The plus sign turns each lambda into a plain function pointer. Without it the two would have
    // different types and could not share one initializer list.
    for (auto call : {+[](FlowSequencer& f) { f.SetEntryState("Nope"); }, +[](FlowSequencer& f) { f.SetState("Nope", nullptr); }}) {
        try {
            call(flow);
            ADD_FAILURE() << "no error";
        } catch (const Engine::ArgumentException& e) {
            EXPECT_STREQ(e.what(), "No state for alias Nope found");
        }
    }
    EXPECT_EQ(flow.EntryState(), nullptr);
    EXPECT_TRUE(flow.History().empty());

    flow.SetEntryState("A");
    flow.Run();
    journal.clear();
    // The condition runs before anything is switched, so its exception reaches the caller with A
    // still current and the history unchanged.
    EXPECT_THROW(flow.CloseCurrentState(), std::runtime_error);
    EXPECT_EQ(CurrentAlias(), "A");
    EXPECT_EQ(flow.History().size(), 1u);
    EXPECT_TRUE(Events().empty());

    // A value outside the named exit types. It is accepted when set and rejected only when the
    // state is closed, before any hook runs.
    a->SetCurrentExitType(static_cast<StateExitType>(7));
    try {
        flow.CloseCurrentState();
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationException& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid Exit Type at state " + std::to_string(a->StateId()) + " - (A)");
    }
    EXPECT_EQ(CurrentAlias(), "A");
}

// ---------------------------------------------------------------- suspension and rollback

TEST_F(FlowSequencerTest, SuspendedSourceResumesWhenTheTargetCloses)
{
    auto lobby = Make("Lobby");
    auto shop = Make("Shop");
    lobby->MakeTransition(shop)->SetShouldSuspendState(true)->SetAlias("shop");
    flow.SetEntryState("Lobby");
    flow.Run();
    journal.clear();

    flow.ExecuteTransition("shop");
    EXPECT_TRUE(lobby->IsSuspended());
    // Shop takes its exit type from the transition that led to it. This is why a plain CloseState
    // later rolls back instead of searching for a way out.
    EXPECT_EQ(shop->CurrentExitType(), StateExitType::Rollback);
    // Suspending replaces leaving: Lobby gets neither the exit event nor OnExit. Work that must
    // happen on both paths therefore cannot live in OnExit alone.
    EXPECT_EQ(Events(), (Journal{"suspend:Lobby", "before:Shop", "OnEnterState:Shop", "enter:Shop"}));
    journal.clear();

    shop->CloseState();
    EXPECT_EQ(CurrentAlias(), "Lobby");
    EXPECT_FALSE(lobby->IsSuspended());
    // The rollback finds Lobby suspended and resumes it, skipping BeforeEnter, the enter event and
    // OnEnter. That keeps its enter count at 1.
    EXPECT_EQ(Events(), (Journal{"OnExitState:Shop", "exit:Shop", "unsuspend:Lobby"}));
    EXPECT_EQ(lobby->enters, 1);
    // The rollback kept Lobby in the history, below nothing else.
    EXPECT_EQ(flow.History(), (std::vector<StatePtr>{lobby}));
}

TEST_F(FlowSequencerTest, RollbackWithoutSuspensionEntersTheSourceAgain)
{
    auto lobby = Make("Lobby");
    auto info = Make("Info");
    lobby->GoesTo(info, StateExitType::Rollback, false);
    flow.SetEntryState("Lobby");
    flow.Run();
    flow.ExitState();
    journal.clear();

    info->CloseState();
    EXPECT_EQ(CurrentAlias(), "Lobby");
    EXPECT_EQ(Events(), (Journal{"OnExitState:Info", "exit:Info", "before:Lobby", "OnEnterState:Lobby", "enter:Lobby"}));
    // Rolling back does not hand Info's Rollback on to Lobby, so closing Lobby afterwards searches
    // its transitions again.
    EXPECT_EQ(lobby->CurrentExitType(), StateExitType::Exit);
    EXPECT_EQ(lobby->enters, 2);

    // One history entry left: nothing more to roll back to.
    journal.clear();
    flow.RollbackState();
    // Tries the same limit by the other path: a close with exit type Rollback also does nothing
    // when there is no earlier entry.
    lobby->SetCurrentExitType(StateExitType::Rollback);
    flow.CloseCurrentState();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(CurrentAlias(), "Lobby");
}

TEST_F(FlowSequencerTest, RollbackOverAHoleInTheHistoryDoesNothing)
{
    auto a = Make("A");
    // Puts a null entry below A in the history. It is written as StatePtr() because SetState also
    // accepts an alias string, and a bare nullptr could mean either.
    flow.SetState(StatePtr(), nullptr);
    flow.SetState("A", nullptr);
    journal.clear();
    flow.RollbackState();
    EXPECT_EQ(CurrentAlias(), "A");
    EXPECT_TRUE(journal.empty());
}

// ---------------------------------------------------------------- transition views

TEST_F(FlowSequencerTest, TransitionViewsDeferTheSwitchUntilTheyCover)
{
    struct Case {
        const char* name;
        int index;
        bool withView;
        bool waits;
        Journal calls; // show/hide calls, with the state current at the time
    };
    // The view index decides whether views are involved, and the show callback whether the switch
    // waits. With -1 neither callback is called. With index 0 the show call still sees A, and the
    // switch runs when the view calls back. With index 2 and no show callback the switch runs at
    // once, but the hide call still follows.
    const Case cases[] = {
        {"no view index", -1, true, false, {}},
        {"a view", 0, true, true, {"show 0 @A", "hide 0 @B"}},
        {"an index but no view", 2, false, false, {"hide 2 @B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowSequencer f;
        auto a = f.CreateState("A");
        auto b = f.CreateState("B");
        a->MakeTransition(b)->SetTransitionViewIndex(c.index);
        Journal calls;
        std::function<void()> cover;
        auto at = [&] { return " @" + *f.CurrentState()->StateAlias(); };
        if (c.withView)
            f.ShowTransitionView = [&](std::function<void()> proceed, int index) {
                // Keeps the continuation instead of calling it, as a view would while it is still
                // fading in. Until cover() runs, A remains current.
                calls.push_back("show " + std::to_string(index) + at());
                cover = std::move(proceed);
            };
        f.HideTransitionView = [&](std::function<void()> action, int index) {
            EXPECT_FALSE(action);
            calls.push_back("hide " + std::to_string(index) + at());
        };
        f.SetEntryState(a);
        f.Run();
        f.ExitState();
        EXPECT_EQ(f.CurrentState(), c.waits ? a : b);
        if (c.waits) {
            ASSERT_TRUE(cover);
            cover();
            EXPECT_EQ(f.CurrentState(), b);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(FlowSequencerTest, DeferredEnterCompletesOnlyWhenTheStateRunsIt)
{
    auto a = Make("A");
    auto b = Make("B");
    b->holdEnter = true;
    // No ShowTransitionView is set, so the switch itself does not wait and the hide call marks the
    // moment the entering is complete.
    a->MakeTransition(b)->SetTransitionViewIndex(1);
    Journal hides;
    flow.HideTransitionView = [&](std::function<void()>, int) { hides.push_back("hide"); };
    flow.SetEntryState("A");
    flow.Run();
    journal.clear();
    flow.ExitState();
    // B is already current while its entering is held back, so being current does not mean that
    // OnEnter has run.
    EXPECT_EQ(flow.CurrentState(), b);
    EXPECT_EQ(Events(), (Journal{"OnExitState:A", "exit:A", "before:B"}));
    EXPECT_TRUE(hides.empty());

    b->pendingEnter();
    EXPECT_EQ(Events(), (Journal{"OnExitState:A", "exit:A", "before:B", "OnEnterState:B", "enter:B"}));
    EXPECT_EQ(hides.size(), 1u);

    // A continuation that outlives its sequencer does nothing.
    std::function<void()> late;
    {
        FlowSequencer gone;
        auto s = gone.CreateState<RecordingState>("S");
        s->holdEnter = true;
        gone.SetEntryState(s);
        gone.Run();
        // Copies the continuation out, so it outlives both the state and its sequencer when the
        // block ends.
        late = s->pendingEnter;
        EXPECT_EQ(s->Sequencer(), &gone);
    }
    late();
    SUCCEED();
}

TEST_F(FlowSequencerTest, ALoopingFlowGoesWithItsSequencer)
{
    std::weak_ptr<SequencerState> lobby;
    std::weak_ptr<SequencerState> level;
    StatePtr kept;
    {
        FlowSequencer f;
        auto a = f.CreateState("Lobby");
        auto b = f.CreateState("Level");
        a->GoesTo(b);
        // The two states now refer to each other through their transitions, and shared ownership
        // alone would never free them. The weak pointers show that the end of the sequencer breaks
        // this loop.
        b->GoesTo(a);
        f.SetEntryState(a);
        f.Run();
        f.ExitState();
        lobby = a;
        level = b;
        kept = f.CreateState("Kept");
    }
    EXPECT_TRUE(lobby.expired());
    EXPECT_TRUE(level.expired());
    // The test still owns this state, so it survives, but its link to the sequencer is cleared.
    // CloseState must then cope with having no owner.
    EXPECT_EQ(kept->Sequencer(), nullptr);
    kept->CloseState();
}

// ---------------------------------------------------------------- condition checks

TEST_F(FlowSequencerTest, AdGatedTargetsFollowThePlacementsOffer)
{
    struct Case {
        const char* name;
        bool registered;
        std::optional<RewardedVideoShowingAdsState> offer; // absent: the manager has no settings
        std::string placement;
        bool passes;
        bool throws;
        bool warns;
    };
    // The condition on Gated is always true, so the ad check alone decides. The fourth row passes
    // with an empty placement although FakeAds would throw for it, so the manager is not asked.
    // Without a manager the transition is refused with a warning, while a manager that throws ends
    // the whole search.
    const Case cases[] = {
        {"no ads for this level", true, RewardedVideoShowingAdsState::None, "bonus", false, false, false},
        {"a rewarded video", true, RewardedVideoShowingAdsState::Rewarded, "bonus", true, false, false},
        {"a free reward", true, RewardedVideoShowingAdsState::FreeReward, "bonus", true, false, false},
        {"no placement named", true, std::nullopt, "", true, false, false},
        {"no ad manager", false, std::nullopt, "bonus", false, false, true},
        {"the manager knows no settings", true, std::nullopt, "bonus", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the global services and the fixture's log. Without these two resets the
        // row without a manager would find the one before it, and an old warning could count for a
        // later row.
        Services::ResetForTests();
        log.Clear();
        if (c.registered) {
            auto ads = RegisterAds();
            if (c.offer) ads->states["bonus"] = *c.offer;
        }
        FlowSequencer f;
        auto a = f.CreateState("A");
        auto gated = f.CreateState<AdGatedState>("Gated");
        gated->placement = c.placement;
        auto fallback = f.CreateState("Fallback");
        a->GoesTo(gated, {Cond("gated", true)});
        a->GoesTo(fallback);
        f.SetEntryState(a);
        f.Run();
        journal.clear();

        if (c.throws) {
            try {
                f.ExitState();
                ADD_FAILURE() << "no error";
            } catch (const Engine::ArgumentException& e) {
                EXPECT_STREQ(e.what(), "Placement bonus is not valid");
            }
            // The exception comes out of the search, so Fallback is not tried and A stays current.
            EXPECT_EQ(f.CurrentState(), a);
            continue;
        }
        f.ExitState();
        EXPECT_EQ(*f.CurrentState()->StateAlias(), c.passes ? "Gated" : "Fallback");
        // The conditions are asked only when the ad check let the transition through.
        EXPECT_EQ(Events(), c.passes ? Journal{"?gated"} : Journal{});
        EXPECT_EQ(log.Contains(LogType::Warning, "No advertising manager for placement bonus"), c.warns);
    }
}

TEST_F(FlowSequencerTest, ConditionsRunInOrderAndStopAtTheFirstFalse)
{
    auto t = SequencerTransition::Make()->SetPredicates({Cond("1", true), Cond("2", false), Cond("3", true)});
    EXPECT_FALSE(t->CheckPredicates());
    EXPECT_EQ(journal, (Journal{"?1", "?2"}));
    journal.clear();
    t->SetPredicates({Cond("1", true), Cond("2", true)});
    EXPECT_TRUE(t->CheckPredicates());
    EXPECT_EQ(journal, (Journal{"?1", "?2"}));
}

// ---------------------------------------------------------------- re-entrancy

TEST_F(FlowSequencerTest, AStateClosingItselfOnEnterCompletesBeforeTheOuterAfterStep)
{
    auto a = Make("A");
    auto intro = Make("Intro");
    auto menu = Make("Menu");
    a->MakeTransition(intro)->SetTransitionViewIndex(0);
    intro->GoesTo(menu);
    // Captures a plain pointer because the function is stored in the state itself; a shared
    // pointer to it there would keep the state alive for ever.
    intro->onEnterAlso = [s = intro.get()] { s->CloseState(); };
    flow.HideTransitionView = [&](std::function<void()>, int) { journal.push_back("hide:" + CurrentAlias()); };
    flow.SetEntryState("A");
    flow.Run();
    journal.clear();

    flow.ExitState();
    EXPECT_EQ(CurrentAlias(), "Menu");
    // The switch to Menu runs in full inside Intro's OnEnter. Only then does the outer switch
    // reach its last step, so the hide call comes at the very end and already sees Menu. It comes
    // once, as the step from Intro to Menu has no view index.
    EXPECT_EQ(Events(), (Journal{"OnExitState:A", "exit:A", "before:Intro", "OnEnterState:Intro", "enter:Intro",
                                 "OnExitState:Intro", "exit:Intro", "before:Menu", "OnEnterState:Menu", "enter:Menu",
                                 "hide:Menu"}));
}

// ---------------------------------------------------------------- a whole flow

// A small meta flow: a pass-through boot step, a lobby, a first-time tutorial sequence
// that hands over step by step, a shop that suspends the lobby, a settings screen reached
// from anywhere that rolls back, and an ad-gated bonus.
TEST_F(FlowSequencerTest, StoryOfAMetaFlow)
{
    auto ads = RegisterAds();
    ads->states["daily_bonus"] = RewardedVideoShowingAdsState::FreeReward;
    bool firstRun = true;

    auto boot = Make("Boot");
    auto lobby = Make("Lobby");
    auto tutorialMove = Make("TutorialMove");
    auto tutorialShoot = Make("TutorialShoot");
    auto shop = Make("Shop");
    auto settings = Make("Settings");
    auto bonus = Make<AdGatedState>("Bonus");
    bonus->placement = "daily_bonus";

    boot->SetStateSkip(StateSkipType::Exit);
    boot->GoesTo(tutorialMove, true, {[&] { return firstRun; }});
    boot->GoesTo(tutorialShoot, true, {[&] { return firstRun; }});
    // The low priority puts the lobby behind both tutorial steps, so it is the boot step's way out
    // once their conditions fail. It is also where the tutorial sequence ends.
    boot->GoesTo(lobby, TransitionPriority::Low, false);
    lobby->GoesTo(bonus, TransitionPriority::High, false);
    // Has no conditions and ranks below the bonus, so a plain close of the lobby opens the shop
    // only when the bonus is refused.
    lobby->MakeTransition(shop)->SetShouldSuspendState(true)->SetAlias("shop");
    bonus->GoesTo(lobby);
    settings->GoesAfterAnyState("settings", StateExitType::Rollback);
    flow.SetEntryState("Boot");

    flow.Run();
    EXPECT_EQ(CurrentAlias(), "TutorialMove");
    tutorialMove->CloseState(); // no way of its own: the boot sequence goes on
    EXPECT_EQ(CurrentAlias(), "TutorialShoot");
    firstRun = false;
    tutorialShoot->CloseState(); // the sequence's last step
    EXPECT_EQ(CurrentAlias(), "Lobby");

    flow.ExecuteTransition("settings");
    EXPECT_EQ(CurrentAlias(), "Settings");
    settings->CloseState();
    EXPECT_EQ(CurrentAlias(), "Lobby");
    // Entered once after the tutorial and once more on the return from Settings, since that
    // transition rolls back without suspending the lobby.
    EXPECT_EQ(lobby->enters, 2);

    flow.ExecuteTransition("shop");
    EXPECT_TRUE(lobby->IsSuspended());
    shop->CloseState();
    EXPECT_EQ(CurrentAlias(), "Lobby");
    // Unchanged at 2, because the shop suspended the lobby and closing it only resumed it.
    EXPECT_EQ(lobby->enters, 2);

    lobby->CloseState();
    EXPECT_EQ(CurrentAlias(), "Bonus");
    bonus->CloseState();
    EXPECT_EQ(CurrentAlias(), "Lobby");
    ads->states["daily_bonus"] = RewardedVideoShowingAdsState::None;
    lobby->CloseState(); // the bonus offers nothing now: the next way out is the shop
    EXPECT_EQ(CurrentAlias(), "Shop");
    EXPECT_TRUE(lobby->IsSuspended());
    // The third enter came from the bonus leading back to the lobby. Opening the shop now suspends
    // the lobby even though it was reached by an ordinary close and not by alias.
    EXPECT_EQ(lobby->enters, 3);
}

} // namespace FlowTest
