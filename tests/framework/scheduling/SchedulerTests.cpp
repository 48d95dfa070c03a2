/*
 * Drives the scheduler through engine frames: callbacks are handed in through IScheduler,
 * Runtime::Step advances time by a chosen number of seconds, and counters or a log show which
 * callbacks ran in which step. The fixture resets the singleton before handing it out, so counts
 * of active tasks start afresh in each test. RunTasks turns a small script of removals and
 * additions into a string of letters that a table of cases is compared with. The threaded tests
 * hand calls in from workers while the main thread does the stepping, and the last two tests count
 * heap allocations.
 */
#include "engine/core/BlockPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/threading/MainThread.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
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
        // Fetched after both resets, since a pointer taken earlier could belong to a scheduler
        // that a reset has done away with.
        scheduler = Scheduler::Instance();
        owner = std::make_shared<int>(1);
    }
    IScheduler* scheduler = nullptr;
    // Held for the whole test because a task whose owner has died does not run; letting go of it
    // early would make the run counts drop to 0.
    std::shared_ptr<int> owner;
};

} // namespace

TEST_F(SchedulerTest, ADelayOfZeroRunsOnTheNextStepNeverTheSameOne)
{
    int runs = 0;
    // Starts at -1 so that a nested call that never ran can be told from one that ran. The nested
    // callback reads runs before adding to it, so in the second step it stores 1 and then makes
    // runs 2.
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
    // Six steps make 1.5 s, so the 0.5 s task fires at steps 2, 4 and 6. A quarter of a second is
    // exact in binary, so the sums reach the interval without rounding.
    for (int i = 0; i < 6; ++i) Runtime::Step(0.25);
    EXPECT_EQ(every, 6);
    EXPECT_EQ(timed, 3);
    LogCapture capture;
    // The same owner and selector name the same task, so this changes its interval instead of
    // adding a task. The count below stays at 2: everyFrame and half.
    scheduler->ScheduleMethod(owner, half, 1.0f, false);
    EXPECT_TRUE(capture.Contains(LogType::Log, "Scheduler: update interval for method"));
    EXPECT_EQ(static_cast<Scheduler*>(scheduler)->ActiveCount(), 2u) << "no second task";
    // Four steps add up to the new 1.0 s and give one more run, 3 to 4. With the old 0.5 s there
    // would have been two.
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
    // The removal wins over the later schedule call for the same selector. The second step that
    // follows shows that the new call is dropped and not merely a step late.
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
    // Pausing by target holds all three tasks of this owner. The step under pause adds nothing to
    // Elapsed, so 0.5 s of the 1.0 s delay remains.
    scheduler->PauseAllMethodForTarget(owner);
    Runtime::Step(0.25);
    EXPECT_FLOAT_EQ(task->Elapsed, 0.5f);
    EXPECT_FLOAT_EQ(task->GetRemainingTime(), 0.5f);
    scheduler->UnpauseAllMethodForTarget(owner);
    Time::SetTimeScale(0.0f);
    // Read after the pause, so the check below counts just the four steps made at time scale 0.
    const int zeroBefore = zeroRuns;
    for (int i = 0; i < 4; ++i) Runtime::Step(0.25);
    EXPECT_EQ(scaledRuns, 0);
    EXPECT_EQ(unscaledRuns, 1);
    EXPECT_EQ(zeroRuns, zeroBefore + 4) << "an interval of 0 runs every step even at time scale 0";
    Time::SetTimeScale(1.0f);
    // Two steps at normal scale take the scaled task from 0.5 to 1.0 s elapsed. It fires here only
    // if neither the pause nor the stopped time was counted.
    Runtime::Step(0.25);
    Runtime::Step(0.25);
    EXPECT_EQ(scaledRuns, 1);
}

namespace {

// A change to the tasks made at a given step, by a task as it runs or, for ' ', before the
// step: '-' unschedules a repeating task, 't' a one-shot by its task, '*' all of the
// owner's, '+' makes a task.
struct Change {
    // Counted from 0, so the second step is 1.
    int step;
    char by;
    char op;
    // The letter of the task acted on; '*' does not read it, and the table passes 0 there.
    char what;
};

// Runs the tasks named by `tasks` (upper case: repeating every step; lower case: a one-shot
// that fires in the second step) for four steps of 0.1 s, making the changes, and returns
// the letters of the tasks that ran, a bar between steps.
std::string RunTasks(IScheduler& scheduler, const std::shared_ptr<int>& owner, const std::string& tasks,
                     const std::vector<Change>& changes)
{
    std::string log;
    // Shared by the loop below and by ran, which compares it with each change's step. A separate
    // loop variable would leave ran looking at step 0 throughout.
    int step = 0;
    std::map<char, Selector> repeating;
    std::map<char, TaskPtr> oneShots;
    // Declared ahead of its body because the three lambdas form a ring: apply calls make, the
    // callbacks that make creates call ran, and ran calls apply. It is filled in before anything
    // can run.
    std::function<void(char)> make;
    auto apply = [&](const Change& c) {
        switch (c.op) {
        // at() throws for a letter that was never made, where operator[] would quietly hand an
        // empty selector to the scheduler.
        case '-': scheduler.UnscheduleMethod(owner, repeating.at(c.what)); break;
        case 't': scheduler.UnscheduleTask(oneShots.at(c.what)); break;
        case '*': scheduler.UnscheduleAllMethodForTarget(owner); break;
        case '+': make(c.what); break;
        }
    };
    auto ran = [&](char letter) {
        // Logged before the changes are applied, so a task that removes itself still shows in the
        // step it ran in.
        log += letter;
        for (const Change& c : changes)
            if (c.step == step && c.by == letter) apply(c);
    };
    make = [&](char letter) {
        if (std::isupper(static_cast<unsigned char>(letter))) {
            // The letter is copied because the parameter is gone when the task runs; ran is taken
            // by reference and must outlive the task.
            repeating[letter] = MakeSelector([&ran, letter] { ran(letter); });
            scheduler.ScheduleMethod(owner, repeating[letter]);
        } else {
            // After one step 0.1 s has passed and after two 0.2 s, so a delay of 0.15 s falls
            // clearly between them, out of reach of rounding.
            oneShots[letter] = scheduler.CallMethodWithDelay(owner, [&ran, letter] { ran(letter); }, 0.15f, false);
        }
    };
    for (char letter : tasks) make(letter);
    for (step = 0; step < 4; ++step) {
        // The bar is added even if the step then runs nothing, so empty steps stay visible, as in
        // "ABCDE|||".
        if (step > 0) log += '|';
        for (const Change& c : changes)
            if (c.step == step && c.by == ' ') apply(c);
        Runtime::Step(0.1);
    }
    // The callbacks refer to locals of this function, so no task may be left when it returns.
    // Since a removal takes effect with the next step, one more step follows; the caller then
    // expects an active count of 0.
    scheduler.UnscheduleAllMethodForTarget(owner);
    Runtime::Step(0.1);
    return log;
}

} // namespace

// The walk of a step is fixed when it starts: a removal made during it takes effect from
// the next step, whatever the place of the task removed, and the tasks left keep the
// order they were made in.
TEST_F(SchedulerTest, TasksRunInTheOrderMadeAndARemovalTakesEffectFromTheNextStep)
{
    struct Case {
        const char* name;
        const char* tasks;
        std::vector<Change> changes;
        const char* log;
    };
    // For "several in one step", A removes E and B during step 0, yet both still run, and E then
    // removes C, which has already run; from step 1 on "AD" is left. For "a one-shot's end closes
    // its hole", b fires in step 1 and is gone, D goes with it, and A must still find C in step 2,
    // which leaves "A".
    const Case cases[] = {
        {"no change", "ABCDE", {}, "ABCDE|ABCDE|ABCDE|ABCDE"},
        {"removed between steps", "ABCDE", {{1, ' ', '-', 'C'}}, "ABCDE|ABDE|ABDE|ABDE"},
        {"a later task removed still runs in this step", "ABCDE", {{0, 'B', '-', 'D'}}, "ABCDE|ABCE|ABCE|ABCE"},
        {"an earlier task removed", "ABCDE", {{0, 'D', '-', 'B'}}, "ABCDE|ACDE|ACDE|ACDE"},
        {"a task removing itself", "ABCDE", {{0, 'C', '-', 'C'}}, "ABCDE|ABDE|ABDE|ABDE"},
        {"several in one step", "ABCDE", {{0, 'A', '-', 'E'}, {0, 'A', '-', 'B'}, {0, 'E', '-', 'C'}}, "ABCDE|AD|AD|AD"},
        {"the same task removed twice", "ABCDE", {{0, 'A', '-', 'B'}, {0, 'C', '-', 'B'}}, "ABCDE|ACDE|ACDE|ACDE"},
        {"a task moved up by a removal is found again", "ABCDE", {{0, 'A', '-', 'B'}, {1, 'A', '-', 'D'}}, "ABCDE|ACDE|ACE|ACE"},
        {"all of the owner's", "ABCDE", {{0, 'B', '*', 0}}, "ABCDE|||"},
        {"a task made during a step runs from the next, last", "ABCDE", {{0, 'B', '+', 'F'}}, "ABCDE|ABCDEF|ABCDEF|ABCDEF"},
        {"made and removed in one step never runs", "ABCDE", {{0, 'B', '+', 'F'}, {0, 'D', '-', 'F'}}, "ABCDE|ABCDE|ABCDE|ABCDE"},
        {"a removal and a new task", "ABCDE", {{0, 'C', '-', 'B'}, {0, 'C', '+', 'F'}, {1, 'F', '-', 'D'}}, "ABCDE|ACDEF|ACEF|ACEF"},
        {"a one-shot in its place among repeating tasks", "AbC", {}, "AC|AbC|AC|AC"},
        {"a one-shot ended before it fires", "AbC", {{0, 'C', 't', 'b'}}, "AC|AC|AC|AC"},
        {"a one-shot ended in its step by a task before it", "AbC", {{1, 'A', 't', 'b'}}, "AC|AbC|AC|AC"},
        {"a one-shot's end closes its hole", "AbCD", {{1, 'A', '-', 'D'}, {2, 'A', '-', 'C'}}, "ACD|AbCD|AC|A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTasks(*scheduler, owner, c.tasks, c.changes), c.log);
        // The cases share one scheduler and one owner, so a task left behind would show up in the
        // next case's log.
        EXPECT_EQ(static_cast<Scheduler*>(scheduler)->ActiveCount(), 0u);
    }
}

// Schedulers are told apart: a task of one handed to another's removal ends nothing there.
TEST_F(SchedulerTest, ATaskOfAnotherSchedulerRemovesNothingHere)
{
    GameObject* go = GameObject::Create("second scheduler");
    auto* other = go->AddComponent<Scheduler>();
    int runs = 0;
    scheduler->ScheduleMethod(owner, MakeSelector([&] { ++runs; }));
    // Ten seconds keep this task pending through the 0.3 s of the test. Both schedulers hold one
    // task, so a removal that went by place alone would end the local one and leave runs at 1.
    TaskPtr foreign = other->CallMethodWithDelay(owner, [] {}, 10.0f, false);
    Runtime::Step(0.1);
    scheduler->UnscheduleTask(foreign);
    Runtime::Step(0.1);
    Runtime::Step(0.1);
    EXPECT_EQ(runs, 3);
    // The call does not reach across to the other scheduler either: the task is still waiting
    // there.
    EXPECT_EQ(other->ActiveCount(), 1u);
    Destroy(go);
}

TEST_F(SchedulerTest, ATaskOfADeadOwnerNeverRuns)
{
    int runs = 0;
    GameObject* go = GameObject::Create("owner");
    scheduler->CallMethodWithDelay(go, [&] { ++runs; }, 0, false);
    Destroy(go);
    auto shared = std::make_shared<int>(3);
    scheduler->CallMethodWithDelay(shared, [&] { ++runs; }, 0, false);
    // Drops the test's reference. The scheduler must not keep a shared owner alive itself, or this
    // call would still run.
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
    // The exception does not leave the step; it is logged, which is why the capture is opened
    // beforehand. The second step shows that the task was removed although its callback threw.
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
    // Joined before the step so that all 8 * 500 = 4000 calls are handed in and a single step can
    // run them. The callbacks run after their threads have ended, so they may refer to this test's
    // locals but not to those of the thread's lambda.
    for (auto& th : threads) th.join();
    Runtime::Step(0.1);
    EXPECT_EQ(onMain.load(), 4000);
    EXPECT_EQ(offMain.load(), 0);
}

// A call handed in from another thread waits in the hand-over until the next step; the
// main thread's operations on its owner must find it there.
TEST_F(SchedulerTest, OperationsOnTheOwnerReachCallsHandedInFromOtherThreads)
{
    struct Case {
        const char* name;
        std::function<void(IScheduler&, const std::shared_ptr<int>&, const TaskPtr&)> operation;
        int runsAfterTwoSteps;
    };
    // The delay is 0, so an operation that missed the waiting call would let it run once. For "a
    // new interval", 10 s is far beyond the two steps of 0.1 s; had the call not been found, it
    // would have run beside a second task.
    const Case cases[] = {
        {"unschedule all", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr&) { s.UnscheduleAllMethodForTarget(o); }, 0},
        {"unschedule method", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr& t) { s.UnscheduleMethod(o, t->Method); }, 0},
        {"pause all", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr&) { s.PauseAllMethodForTarget(o); }, 0},
        {"pause method", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr& t) { s.PauseMethod(o, t->Method); }, 0},
        {"pause, then unpause", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr& t) {
             s.PauseMethod(o, t->Method);
             s.UnpauseAllMethodForTarget(o);
         }, 1},
        {"a new interval", [](IScheduler& s, const std::shared_ptr<int>& o, const TaskPtr& t) { s.ScheduleMethod(o, t->Method, 10.0f, false); }, 0},
        {"another owner", [](IScheduler& s, const std::shared_ptr<int>&, const TaskPtr&) {
             s.UnscheduleAllMethodForTarget(std::make_shared<int>(2));
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        TaskPtr handed;
        // Joining at once makes sure the call has been handed in and that handed can be read here
        // without a race.
        std::thread([&] { handed = Scheduler::Instance()->CallMethodWithDelay(owner, [&] { ++runs; }, 0, false); }).join();
        c.operation(*scheduler, owner, handed);
        Runtime::Step(0.1);
        Runtime::Step(0.1);
        EXPECT_EQ(runs, c.runsAfterTwoSteps);
        // A paused or postponed task is still held and refers to this round's runs, so it is
        // removed, and a step lets the removal take effect before runs goes out of scope.
        scheduler->UnscheduleAllMethodForTarget(owner);
        Runtime::Step(0.1);
    }
}

TEST_F(SchedulerTest, NoCallHandedInBeforeItsOwnersCancelRunsAfterIt)
{
    constexpr int kThreads = 8;
    constexpr int kOwners = 64;
    constexpr int kCallsPerThread = 400;
    std::vector<std::shared_ptr<int>> owners;
    for (int k = 0; k < kOwners; ++k) owners.push_back(std::make_shared<int>(k));
    std::vector<std::atomic<bool>> cancelled(kOwners);
    // Per call (thread * kCallsPerThread + i): handed in before its owner's cancel began;
    // ran after it. Each flag has one writer.
    std::vector<char> handedBeforeCancel(kThreads * kCallsPerThread, 0);
    // Elements of type char are separate memory locations, so threads may write neighbouring ones.
    // A vector<bool> packs its flags into shared words, and such writes would race.
    std::vector<char> ranAfterCancel(kThreads * kCallsPerThread, 0);
    std::atomic<int> handed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kCallsPerThread; ++i) {
                const int id = t * kCallsPerThread + i;
                // 7 and 64 have no common factor, so any 64 calls in a row from one thread visit
                // every owner once: thread 0 goes 0, 7, 14 and on to 63, then 6.
                const int k = (i * 7 + t) % kOwners;
                // id and k are copied because they are gone when the callback runs on the main
                // thread.
                Scheduler::Instance()->CallMethodWithDelay(owners[k], [&, id, k] { ranAfterCancel[id] = cancelled[k].load(); }, 0, false);
                // The call is in the hand-over now; a cancel not yet begun must find it.
                handedBeforeCancel[id] = !cancelled[k].load();
                ++handed;
                if (i % 16 == 0) std::this_thread::yield();
            }
        });
    go.store(true);
    // Cancel eight owners per frame while the threads are still handing calls in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int frame = 0; frame < kOwners / 8; ++frame) {
        // Spreads the cancels over the calls: frame 0 waits for 400 of the 3200 calls, frame 7 for
        // all of them. Past the deadline the frames go on without waiting, so slow threads cannot
        // hang the test.
        while (handed.load() < (frame + 1) * kThreads * kCallsPerThread / (kOwners / 8) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        for (int k = frame * 8; k < frame * 8 + 8; ++k) {
            // The flag is set before the removal starts, so a thread that still reads false has
            // handed its call in before the removal. In the other order, a call arriving between
            // the two would be counted as a violation wrongly.
            cancelled[static_cast<std::size_t>(k)].store(true);
            scheduler->UnscheduleAllMethodForTarget(owners[static_cast<std::size_t>(k)]);
        }
        Runtime::Step(0.016);
    }
    for (auto& th : threads) th.join();
    Runtime::Step(0.016);
    Runtime::Step(0.016);
    int violations = 0;
    // A call that ran before its cancel, or did not run, leaves its second flag at 0 and is no
    // violation. Reading both arrays is free of races here: the threads are joined and the
    // callbacks ran in the steps above.
    for (std::size_t id = 0; id < handedBeforeCancel.size(); ++id)
        if (handedBeforeCancel[id] && ranAfterCancel[id]) ++violations;
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(handed.load(), kThreads * kCallsPerThread);
}

TEST_F(SchedulerTest, DelayedCallsMadeAgainAndAgainReuseTheirBlocks)
{
    int runs = 0;
    long made = 0;
    // Each round makes calls whose tasks the step before ran and let go.
    for (int round = 0; round < 3; ++round) {
        // Only the making of the calls is measured, not the steps. made is overwritten in each
        // round, so the check sees the third one, and the first may allocate.
        const long before = AllocationCount();
        for (int i = 0; i < 20; ++i) scheduler->CallMethodWithDelay(owner, [&runs] { ++runs; }, 0, false);
        made = AllocationCount() - before;
        Runtime::Step(0.016);
        Runtime::Step(0.016);
    }
    EXPECT_EQ(made, 0) << "the first round's blocks serve the later ones";
    EXPECT_EQ(runs, 60);
}

TEST_F(SchedulerTest, AfterItsHeadroomAFewMoreCallsThanEverBeforeTakeNoHeap)
{
    // AddHeadroom and ActiveCount are called on the concrete class; the assertion stops the test
    // before a null pointer is used.
    auto* own = dynamic_cast<Scheduler*>(scheduler);
    ASSERT_NE(own, nullptr);
    int runs = 0;
    auto burst = [&](int calls) {
        const long before = AllocationCount();
        for (int i = 0; i < calls; ++i) scheduler->CallMethodWithDelay(owner, [&runs] { ++runs; }, 0, false);
        Runtime::Step(0.016);
        Runtime::Step(0.016);
        return AllocationCount() - before;
    };
    burst(40);
    // Must follow the first burst, because the room is measured by the most held so far: 40 and an
    // eighth of it, 5, make the 45 of the next burst. The scheduler and the block pool are each
    // asked to make room.
    own->AddHeadroom();
    BlockPool::AddHeadroom();
    EXPECT_EQ(burst(45), 0) << "an eighth more than the most held fits the room made";
    EXPECT_EQ(runs, 85);
    EXPECT_EQ(own->ActiveCount(), 0u);
}
