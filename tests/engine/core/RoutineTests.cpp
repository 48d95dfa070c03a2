// Per-object routines: when each kind of wait resumes, and that a routine never outlives
// its owner's being active and enabled.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Routines.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Binary-exact frame time, so that sums of frames meet the waits exactly.
constexpr double kFrame = 0.125;

struct Owner : MonoBehaviour {
    std::vector<std::string> log;
    // Starts a routine from inside its own Update, once.
    bool startInUpdate = false;
    // Taken inside Update, so a test can tell the starting frame from the one in which the routine
    // resumes.
    std::int64_t startedInFrame = -1;
    void Update() override;
};

// Marks its flag when the routine's frame is freed.
struct FrameGuard {
    // Must outlive the routine's frame, because the destructor writes through it.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// Logs one entry per step and a final "end", so a count of n gives n + 1 entries over n waits. The
// log is held by pointer and must stay valid for as long as the routine can resume.
Routine Steps(std::vector<std::string>* log, int count, bool* freed = nullptr)
{
    // Declared before the guard so that it is destroyed after it: the guard's destructor still
    // writes here when no flag was passed.
    bool unused = false;
    FrameGuard guard{freed ? freed : &unused};
    for (int i = 0; i < count; ++i) {
        log->push_back("step " + std::to_string(i) + " @" + std::to_string(Time::FrameCount()));
        co_await WaitForNextFrame{};
    }
    log->push_back("end @" + std::to_string(Time::FrameCount()));
}

// Defined outside the struct because it calls Steps, which is declared after Owner.
void Owner::Update()
{
    if (!startInUpdate) return;
    // Reset before the start, so later frames do not start another routine.
    startInUpdate = false;
    startedInFrame = Time::FrameCount();
    Routines::Start(this, Steps(&log, 1));
}

// The wait is taken by value, which keeps it in the coroutine's frame across the suspension; a
// reference to the caller's temporary would dangle. Here resumedAt must outlive the routine.
template <class Wait>
Routine WaitOnce(Wait wait, std::int64_t* resumedAt)
{
    co_await wait;
    *resumedAt = Time::FrameCount();
}

class RoutineTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        object = GameObject::Create("Owner");
        owner = object->AddComponent<Owner>();
        Runtime::Step(kFrame); // Start has run
    }
    void TearDown() override
    {
        // The scale is shared engine state that the wait cases change, so it goes back to 1 before
        // the next test.
        Time::SetTimeScale(1.0f);
        BrimTest::EngineTest::TearDown();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Runtime::Step(kFrame);
    }

    GameObject* object = nullptr;
    Owner* owner = nullptr;
};

struct WaitCase {
    const char* name;
    int kind; // 0 next frame, 1 scaled seconds, 2 real seconds
    double seconds;
    float timeScale;
    // Frames stepped after the start before the routine resumes.
    int framesToResume;
};

// Joins the fixture's owner and frame helper with a table of waits, so each row runs as a test of
// its own.
class RoutineWaitTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesAfterTheWaitAndNeverInTheFrameItBegan)
{
    const WaitCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    std::int64_t resumedAt = -1;
    const std::int64_t startFrame = Time::FrameCount();
    if (c.kind == 0) Routines::Start(owner, WaitOnce(WaitForNextFrame{}, &resumedAt));
    else if (c.kind == 1) Routines::Start(owner, WaitOnce(WaitForSeconds{c.seconds}, &resumedAt));
    else Routines::Start(owner, WaitOnce(WaitForSecondsRealtime{c.seconds}, &resumedAt));
    // Still -1 right after Start: even a wait of zero seconds does not finish inside the call.
    EXPECT_EQ(resumedAt, -1);
    // The two spare frames cannot hide a late resume, because resumedAt records the frame in which
    // it happened.
    Frames(c.framesToResume + 2);
    EXPECT_EQ(resumedAt, startFrame + c.framesToResume);
    EXPECT_EQ(Routines::CountOf(owner), 0);
}

// Frames follow from the 0.125 step: 0.5 s takes 0.5 / 0.125 = 4. At half speed a frame adds
// 0.0625 scaled seconds, so the same wait takes 8. Real-time waits ignore the scale: 0.5 s still
// takes 4 frames, and 0.25 s takes 2 even at scale 0.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
                         testing::Values(WaitCase{"NextFrame", 0, 0, 1.0f, 1},
                                         WaitCase{"ScaledHalfSecond", 1, 0.5, 1.0f, 4},
                                         WaitCase{"ScaledAtHalfSpeed", 1, 0.5, 0.5f, 8},
                                         WaitCase{"ScaledZeroIsNextFrame", 1, 0, 1.0f, 1},
                                         WaitCase{"RealtimeIgnoresTimeScale", 2, 0.5, 0.5f, 4},
                                         WaitCase{"RealtimeWhilePaused", 2, 0.25, 0.0f, 2}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RunsToItsFirstWaitInsideStartThenOneStepPerFrame)
{
    const std::int64_t frame = Time::FrameCount();
    const RoutineId id = Routines::Start(owner, Steps(&owner->log, 2));
    // Zero is what Start returns for a refused routine.
    ASSERT_NE(id, 0u);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"step 0 @" + std::to_string(frame)}));
    EXPECT_TRUE(Routines::IsRunning(id));
    // Two frames bring step 1 and the end; the third shows that nothing is logged after that.
    Frames(3);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"step 0 @" + std::to_string(frame),
                                                    "step 1 @" + std::to_string(frame + 1),
                                                    "end @" + std::to_string(frame + 2)}));
    EXPECT_FALSE(Routines::IsRunning(id));
}

TEST_F(RoutineTest, ARoutineStartedDuringAFrameWaitsForTheNext)
{
    owner->startInUpdate = true;
    // The first frame runs Update and starts the routine, the second resumes it. Were it also
    // stepped in its starting frame, "end" would carry f instead of f + 1.
    Frames(2);
    const std::int64_t f = owner->startedInFrame;
    EXPECT_EQ(owner->log, (std::vector<std::string>{"step 0 @" + std::to_string(f), "end @" + std::to_string(f + 1)}));
}

// The order of the values matters: up to 1 the owner survives, and from 2 on it is destroyed.
struct EndCase {
    const char* name;
    int how; // 0 deactivate the object, 1 disable the component, 2 destroy the object, 3 destroy the component
};

class RoutineEndTest : public RoutineTest, public testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndTest, TheOwnersEndDropsThePendingStepsAndFreesTheRoutine)
{
    bool freed = false;
    Routines::Start(owner, Steps(&owner->log, 5, &freed));
    Frames(1);
    // One entry from inside Start and one from the frame just stepped; the routine is now
    // suspended with steps left to drop.
    ASSERT_EQ(owner->log.size(), 2u);
    // Destroys between frames take effect at once: the owner is not touched after them.
    const std::vector<std::string> before = owner->log;
    switch (GetParam().how) {
    case 0: object->SetActive(false); break;
    case 1: owner->SetEnabled(false); break;
    case 2: Destroy(object); break;
    case 3: Destroy(owner); break;
    }
    Frames(1);
    // Set by the guard's destructor, so the coroutine frame was really destroyed and not just left
    // suspended.
    EXPECT_TRUE(freed);
    // Only in these cases does the owner still exist, so only here may its log be read again.
    if (GetParam().how <= 1) {
        // Coming back does not revive it.
        object->SetActive(true);
        owner->SetEnabled(true);
        Frames(3);
        EXPECT_EQ(owner->log, before);
    }
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, RoutineEndTest,
                         testing::Values(EndCase{"ObjectDeactivated", 0}, EndCase{"ComponentDisabled", 1},
                                         EndCase{"ObjectDestroyed", 2}, EndCase{"ComponentDestroyed", 3}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StopAllDropsOnlyThatOwnersRoutines)
{
    Owner* other = GameObject::Create("Other")->AddComponent<Owner>();
    Frames(1);
    Routines::Start(owner, Steps(&owner->log, 5));
    Routines::Start(owner, Steps(&owner->log, 5));
    const RoutineId kept = Routines::Start(other, Steps(&other->log, 5));
    EXPECT_EQ(Routines::StopAll(owner), 2);
    Frames(2);
    // Both stopped routines wrote their first step inside Start and nothing after it, while the
    // kept one adds two more entries in two frames.
    EXPECT_EQ(owner->log.size(), 2u);
    EXPECT_EQ(other->log.size(), 3u);
    EXPECT_TRUE(Routines::IsRunning(kept));
    EXPECT_TRUE(Routines::Stop(kept));
    // A second Stop finds nothing running under that id and reports false.
    EXPECT_FALSE(Routines::Stop(kept));
}

Routine StopsItself(Owner* owner, int* afterStop, int* resumed)
{
    // The routine is executing when it is stopped, so its frame has to stay alive until the next
    // co_await, where it ends without being resumed.
    Routines::StopAll(owner);
    ++*afterStop; // the rest of this step still runs
    co_await WaitForNextFrame{};
    ++*resumed;
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait)
{
    int afterStop = 0;
    int resumed = 0;
    Routines::Start(owner, StopsItself(owner, &afterStop, &resumed));
    Frames(2);
    EXPECT_EQ(afterStop, 1);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(Routines::CountOf(owner), 0);
}

Routine Throws(int* resumed)
{
    co_await WaitForNextFrame{};
    ++*resumed;
    throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine)
{
    LogCapture capture;
    int resumed = 0;
    Routines::Start(owner, Throws(&resumed));
    Routines::Start(owner, Steps(&owner->log, 3));
    // One frame more than the three waits of Steps, which therefore finishes with its four entries
    // although the other routine threw in the first frame.
    Frames(4);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "routine broke") || capture.Contains(LogType::Error, "routine broke"));
    EXPECT_EQ(owner->log.size(), 4u);
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(RoutineTest, AnInactiveOwnerIsRefusedWithAWarning)
{
    LogCapture capture;
    object->SetActive(false);
    // The log stays empty, so the body of Steps does not begin until Start accepts the routine.
    EXPECT_EQ(Routines::Start(owner, Steps(&owner->log, 2)), 0u);
    EXPECT_TRUE(owner->log.empty());
    EXPECT_EQ(Routines::RunningCount(), 0u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Owner"));
}

} // namespace
