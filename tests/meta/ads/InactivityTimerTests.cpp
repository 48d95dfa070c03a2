// The inactivity timer over the scripted input: a held pointer keeps the count at 0 and
// raises nothing; after the release it grows by the scaled frame time and raises each
// frame; a false condition holds it where it is.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "meta/ads/InactivityTimer.h"
#include "tests/support/EngineFixture.h"

using Modules::Advertising::InactivityTimer;

namespace {

class Inactivity : public BrimTest::EngineTest {
protected:
    static constexpr double kFrame = 0.125;
    void SetUp() override
    {
        EngineTest::SetUp();
        Corvel::AutoSingleton<InactivityTimer>::ResetForTests();
        timer = InactivityTimer::Instance();
        timer->OnUpdateInactivityTimer().Connect([this] { ++ticks; });
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Corvel::AutoSingleton<InactivityTimer>::ResetForTests();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }

    InactivityTimer* timer = nullptr;
    int ticks = 0;
};

} // namespace

TEST_F(Inactivity, AHeldFingerKeepsTheCountAtZeroAndAReleaseLetsItGrow)
{
    Frames(2);
    EXPECT_FLOAT_EQ(timer->InactivityTime(), 0.25f);
    EXPECT_EQ(ticks, 2);

    Engine::ScriptedInput::BeginTouch(0, {10, 10});
    Frames(3);
    EXPECT_EQ(timer->InactivityTime(), 0.0f);
    EXPECT_EQ(ticks, 2) << "no tick while held";

    Engine::ScriptedInput::EndTouch(0);
    Frames(3); // the first is the frame the finger lifts in: no longer pressed
    EXPECT_FLOAT_EQ(timer->InactivityTime(), 0.375f) << "from 0 again";
    const int afterRelease = ticks;
    EXPECT_EQ(afterRelease, 5);

    Engine::ScriptedInput::PressMouse(0);
    Frames(2);
    EXPECT_EQ(timer->InactivityTime(), 0.0f) << "the left mouse button counts as the pointer";
    EXPECT_EQ(ticks, afterRelease);
}

TEST_F(Inactivity, AFalseConditionHoldsTheCountAndTheTimeScaleApplies)
{
    Frames(2);
    bool allowed = false;
    timer->SetUpdateTimerCondition([&allowed] { return allowed; });
    Frames(4);
    EXPECT_FLOAT_EQ(timer->InactivityTime(), 0.25f) << "held, not reset";
    EXPECT_EQ(ticks, 2);
    allowed = true;
    Engine::Time::SetTimeScale(2.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(timer->InactivityTime(), 0.5f);
    EXPECT_EQ(ticks, 3);
    timer->ResetInactivityTimer();
    EXPECT_EQ(timer->InactivityTime(), 0.0f);
    EXPECT_EQ(InactivityTimer::Instance(), timer) << "one per process";
}
