// The application state's three streams and its reachability answer, and the clocks.
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/flow/ApplicationState.h"
#include "game/flow/TimeProvider.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace Brimrock::Flow;
using Engine::Application;

namespace {
class ApplicationStateTest : public BrimTest::EngineTest {};
} // namespace

// Losing focus counts as a pause, with the sense turned round: focus false publishes true. The
// latest notice decides the state and repeats are not filtered, which gives true, true, false,
// false for the four calls.
TEST_F(ApplicationStateTest, FocusPauseAndQuitEachPublishUntilDisposed)
{
    ApplicationState state;
    state.Initialize();
    std::vector<bool> paused;
    int quits = 0;
    auto a = state.OnApplicationPause()->Subscribe([&](bool p) { paused.push_back(p); });
    auto b = state.OnApplicationQuit()->Subscribe([&] { ++quits; });
    EXPECT_FALSE(state.IsPaused());

    Application::NotifyFocus(false);
    EXPECT_TRUE(state.IsPaused());
    // One trip to the background may bring both a focus loss and a pause: each publishes.
    Application::NotifyPause(true);
    EXPECT_TRUE(state.IsPaused());
    Application::NotifyPause(false);
    // The end of the pause is enough, although the focus has not come back yet.
    EXPECT_FALSE(state.IsPaused());
    Application::NotifyFocus(true);
    Application::Quitting().Emit();
    EXPECT_EQ(paused, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(quits, 1);

    state.Dispose();
    Application::NotifyFocus(false);
    Application::Quitting().Emit();
    EXPECT_EQ(paused.size(), 4u);
    EXPECT_EQ(quits, 1);
    // The focus loss after Dispose no longer reaches the state, which keeps its last value.
    EXPECT_FALSE(state.IsPaused());
    // The application is shared by the tests, so the focus is given back.
    Application::NotifyFocus(true);
    a->Dispose();
    b->Dispose();
}

TEST_F(ApplicationStateTest, OnlyNoReachabilityAtAllMeansNoInternet)
{
    const std::pair<Engine::NetworkReachability, bool> cases[] = {
        {Engine::NetworkReachability::NotReachable, false},
        {Engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {Engine::NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    ApplicationState state;
    const auto before = Application::InternetReachability();
    for (const auto& [reachability, expected] : cases) {
        Application::SetInternetReachability(reachability);
        // The answer follows the current reachability on each call, with no Initialize before it.
        EXPECT_EQ(state.HasInternet(), expected) << static_cast<int>(reachability);
    }
    Application::SetInternetReachability(before);
}

TEST_F(ApplicationStateTest, TheTimeProviderReadsTheEngineClocks)
{
    TimeProviderEngine time;
    // Runs one step, so that the engine has a frame time to compare.
    Engine::Runtime::Step();
    EXPECT_FLOAT_EQ(time.DeltaTime(), Engine::Time::DeltaTime());
    EXPECT_FLOAT_EQ(time.FixedDeltaTime(), 0.02f);
    // Compared to the tick, so the engine clock must stand still between the two reads.
    EXPECT_EQ(time.GetUtcTime().Ticks(), Engine::Clock::UtcNowTicks());
    EXPECT_EQ(time.GetUtcTime().Kind(), Engine::DateTimeKind::Utc);
}
