// The state machine: exit then enter notices on every change, the previous state, the
// same state set again, a change requested inside an enter handler, and the per-state
// controllers that react only to their own state.
#include "game/flow/EGameState.h"
#include "game/flow/StateChangeController.h"
#include "game/flow/StateController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brimrock::Flow;

namespace {

// Every notice as "exit X" / "enter Y", with the state the machine reports at that moment.
struct Notices {
    // Both subscriptions start here, so only changes made after construction reach the log. The
    // machine is kept by reference and has to outlive this object.
    explicit Notices(StateChangeController& machine) : machine_(machine)
    {
        exits_ = machine.OnExitState()->Subscribe([this](EGameState s) { Add("exit", s); });
        enters_ = machine.OnEnterState()->Subscribe([this](EGameState s) { Add("enter", s); });
    }
    ~Notices()
    {
        // The handlers capture this, so they are disposed before the log they write to goes away.
        exits_->Dispose();
        enters_->Dispose();
    }
    // The state is read from the machine when the notice arrives, not taken from the argument.
    // That is how "exit InMenu (now InGame)" shows the new state is already set when the exit is
    // published.
    void Add(const char* what, EGameState s) { log.push_back(std::string(what) + " " + ToString(s) + " (now " + ToString(machine_.State()) + ")"); }

    std::vector<std::string> log;

private:
    StateChangeController& machine_;
    Engine::DisposablePtr exits_;
    Engine::DisposablePtr enters_;
};

class BattleController final : public StateController {
public:
    // InGame is the controller's own state; the counters record which hooks the base class calls.
    explicit BattleController(std::shared_ptr<IStateChangeController> machine) : StateController(EGameState::InGame, std::move(machine)) {}
    int inits = 0, enters = 0, exits = 0;

protected:
    void Init() override { ++inits; }
    void OnEnter() override { ++enters; }
    void OnExit() override { ++exits; }
};

} // namespace

TEST(StateMachineTest, EveryChangePublishesExitThenEnterAndKeepsThePreviousState)
{
    struct Case {
        const char* name;
        std::vector<EGameState> before; // changes made first
        EGameState to;
        std::vector<std::string> notices;
        EGameState previous;
    };
    const Case cases[] = {
        {"the start", {}, EGameState::LoadingCore, {"exit None (now LoadingCore)", "enter LoadingCore (now LoadingCore)"}, EGameState::None},
        {"menu to battle", {EGameState::LoadingCore, EGameState::InMenu}, EGameState::InGame,
         {"exit InMenu (now InGame)", "enter InGame (now InGame)"}, EGameState::InMenu},
        {"the battle again", {EGameState::InGame}, EGameState::InGame, {"exit InGame (now InGame)", "enter InGame (now InGame)"},
         EGameState::InGame},
        {"a state never entered by the game", {EGameState::InMenu}, EGameState::ShowCards,
         {"exit InMenu (now ShowCards)", "enter ShowCards (now ShowCards)"}, EGameState::InMenu},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        StateChangeController machine;
        EXPECT_EQ(machine.State(), EGameState::None);
        EXPECT_EQ(machine.PreviousState(), EGameState::None);
        // These run before Notices subscribes, so the setup changes leave no lines and each case
        // expects just the two of its final change.
        for (EGameState s : tc.before) machine.SetState(s);
        Notices notices(machine);
        machine.SetState(tc.to);
        EXPECT_EQ(notices.log, tc.notices);
        EXPECT_EQ(machine.State(), tc.to);
        EXPECT_EQ(machine.PreviousState(), tc.previous);
    }
}

TEST(StateMachineTest, AChangeInsideAnEnterHandlerPublishesAtOnceInsideTheOuterOne)
{
    StateChangeController machine;
    // Loading that finishes inside its own enter notice, as when every service is quick.
    auto loading = machine.OnEnterState()->Subscribe([&machine](EGameState s) {
        // The check on LoadingCore ends the recursion: the nested enter notice for InMenu comes
        // back to this same handler and does nothing.
        if (s == EGameState::LoadingCore) machine.SetState(EGameState::InMenu);
    });
    // Subscribed after the loading handler, and the expected order depends on it. The enter notice
    // for LoadingCore reaches the loading handler first, which runs the whole change to InMenu,
    // and only then reaches this log, when the machine already reports InMenu.
    Notices notices(machine);
    machine.SetState(EGameState::LoadingCore);
    EXPECT_EQ(notices.log, (std::vector<std::string>{"exit None (now LoadingCore)", "exit LoadingCore (now InMenu)",
                                                    "enter InMenu (now InMenu)", "enter LoadingCore (now InMenu)"}));
    EXPECT_EQ(machine.State(), EGameState::InMenu);
    // The nested change is the last one made, so its starting state is what remains as the
    // previous state.
    EXPECT_EQ(machine.PreviousState(), EGameState::LoadingCore);
    loading->Dispose();
}

TEST(StateMachineTest, AStateControllerHearsOnlyItsOwnStateUntilDisposed)
{
    auto machine = std::make_shared<StateChangeController>();
    BattleController battle(machine);
    battle.Initialize();
    EXPECT_EQ(battle.inits, 1);
    // InGame is set twice in a row. The first gives an enter, the second an exit and another
    // enter, and the final InMenu an exit: two of each.
    for (EGameState s : {EGameState::LoadingCore, EGameState::InMenu, EGameState::InGame, EGameState::InGame, EGameState::InMenu})
        machine->SetState(s);
    EXPECT_EQ(battle.enters, 2);
    EXPECT_EQ(battle.exits, 2);
    battle.Dispose();
    // InGame again would raise enters to 3 if the controller were still subscribed.
    machine->SetState(EGameState::InGame);
    EXPECT_EQ(battle.enters, 2);
}

TEST(StateMachineTest, StateNamesReadBackExactly)
{
    // Covers the values 0 to 7, each of which has to survive the trip to text and back.
    for (int v = 0; v <= 7; ++v) {
        const auto state = static_cast<EGameState>(v);
        EXPECT_EQ(ParseGameState(ToString(state)), state);
    }
    // A value without a name is printed as its number.
    EXPECT_EQ(ToString(static_cast<EGameState>(42)), "42");
    // Parsing is exact: another letter case, a trailing space or an empty text gives no state.
    EXPECT_FALSE(ParseGameState("inmenu"));
    EXPECT_FALSE(ParseGameState("InMenu "));
    EXPECT_FALSE(ParseGameState(""));
}
