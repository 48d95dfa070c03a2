#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/threading/MainThread.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <thread>

using namespace Corvel::Scheduling;
using namespace Engine;

namespace {

class SchedulerTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Scheduler::ResetForTests();
        Modules::General::Services::ResetForTests();
        scheduler = Scheduler::Instance();
        owner = std::make_shared<int>(1);
    }
    IScheduler* scheduler = nullptr;
    std::shared_ptr<int> owner;
};

} // namespace

TEST_F(SchedulerTest, ADelayOfZeroRunsOnTheNextStepNeverTheSameOne)
{
    int runs = 0;
    int runsAtNestedCall = -1;
    scheduler->CallMethodWithDelay(owner, [&] {
        ++runs;
        scheduler->CallMethodWithDelay(owner, [&] { runsAtNestedCall = runs; ++runs; }, 0, false);
    }, 0, false);
    Runtime::Step(0.016);
    EXPECT_EQ(runs, 1) << "made between steps: runs in the next step";
    Runtime::Step(0.016);
    EXPECT_EQ(runs, 2) << "made during a step: runs in the following one";
    EXPECT_EQ(runsAtNestedCall, 1);
    Runtime::Step(0.016);
    EXPECT_EQ(runs, 2) << "one-shots remove themselves";
}

TEST_F(SchedulerTest, RepeatingTasksAndIntervalUpdates)
{
    int every = 0;
    auto everyFrame = MakeSelector([&] { ++every; });
    scheduler->ScheduleMethod(owner, everyFrame);
    int timed = 0;
    auto half = MakeSelector([&] { ++timed; });
    scheduler->ScheduleMethod(owner, half, 0.5f, false);
    for (int i = 0; i < 6; ++i) Runtime::Step(0.25);
    EXPECT_EQ(every, 6);
    EXPECT_EQ(timed, 3);
    LogCapture capture;
    scheduler->ScheduleMethod(owner, half, 1.0f, false);
    EXPECT_TRUE(capture.Contains(LogType::Log, "Scheduler: update interval for method"));
    EXPECT_EQ(static_cast<Scheduler*>(scheduler)->ActiveCount(), 2u) << "no second task";
    for (int i = 0; i < 4; ++i) Runtime::Step(0.25);
    EXPECT_EQ(timed, 4) << "the count restarted with the new interval";
}

TEST_F(SchedulerTest, UnscheduleThenScheduleBeforeTheStepLeavesItUnscheduled)
{
    int runs = 0;
    auto sel = MakeSelector([&] { ++runs; });
    scheduler->ScheduleMethod(owner, sel);
    Runtime::Step(0.1);
    scheduler->UnscheduleMethod(owner, sel);
    scheduler->ScheduleMethod(owner, sel);
    Runtime::Step(0.1);
    Runtime::Step(0.1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, PauseKeepsElapsedAndTimeScaleZeroStopsOnlyScaledTasks)
{
    int scaledRuns = 0, unscaledRuns = 0, zeroRuns = 0;
    auto task = scheduler->CallMethodWithDelay(owner, [&] { ++scaledRuns; }, 1.0f, false);
    scheduler->CallMethodWithDelay(owner, [&] { ++unscaledRuns; }, 0.5f, true);
    scheduler->ScheduleMethod(owner, MakeSelector([&] { ++zeroRuns; }));
    Runtime::Step(0.25);
    Runtime::Step(0.25); // scaled task: 0.5 elapsed
    scheduler->PauseAllMethodForTarget(owner);
    Runtime::Step(0.25);
    EXPECT_FLOAT_EQ(task->Elapsed, 0.5f);
    EXPECT_FLOAT_EQ(task->GetRemainingTime(), 0.5f);
    scheduler->UnpauseAllMethodForTarget(owner);
    Time::SetTimeScale(0.0f);
    const int zeroBefore = zeroRuns;
    for (int i = 0; i < 4; ++i) Runtime::Step(0.25);
    EXPECT_EQ(scaledRuns, 0);
    EXPECT_EQ(unscaledRuns, 1);
    EXPECT_EQ(zeroRuns, zeroBefore + 4) << "an interval of 0 runs every step even at time scale 0";
    Time::SetTimeScale(1.0f);
    Runtime::Step(0.25);
    Runtime::Step(0.25);
    EXPECT_EQ(scaledRuns, 1);
}

TEST_F(SchedulerTest, ATaskOfADeadOwnerNeverRuns)
{
    int runs = 0;
    GameObject* go = GameObject::Create("owner");
    scheduler->CallMethodWithDelay(go, [&] { ++runs; }, 0, false);
    Destroy(go);
    auto shared = std::make_shared<int>(3);
    scheduler->CallMethodWithDelay(shared, [&] { ++runs; }, 0, false);
    shared.reset();
    scheduler->CallMethodWithDelay(nullptr, [&] { ++runs; }, 0, false);
    Runtime::Step(0.1);
    Runtime::Step(0.1);
    EXPECT_EQ(runs, 0);
}

TEST_F(SchedulerTest, AThrowingCallbackStillRemovesItsOneShot)
{
    LogCapture capture;
    int runs = 0;
    scheduler->CallMethodWithDelay(owner, [&] {
        ++runs;
        throw std::runtime_error("boom");
    }, 0, false);
    Runtime::Step(0.1);
    Runtime::Step(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "boom"));
}

TEST_F(SchedulerTest, CallsFromManyThreadsAllArriveOnTheMainThread)
{
    std::atomic<int> onMain{0};
    std::atomic<int> offMain{0};
    const auto mainId = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                Scheduler::Instance()->CallMethodWithDelay(owner, [&] {
                    (std::this_thread::get_id() == mainId ? onMain : offMain)++;
                }, 0, false);
        });
    for (auto& th : threads) th.join();
    Runtime::Step(0.1);
    EXPECT_EQ(onMain.load(), 4000);
    EXPECT_EQ(offMain.load(), 0);
}
