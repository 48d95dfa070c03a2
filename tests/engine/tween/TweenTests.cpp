// Single tweens on the frame loop: timing, time scale, loops, control by id and target,
// links, and callbacks that change tweens during the step.
#include "TweenFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"

#include <stdexcept>

namespace {

using namespace Engine;
using TweenTesting::TweenTest;

// The delay is 2 frames long and the tween starts in the frame that ends it, with no progress yet.
// It then runs from the 5 it read there, not from the 0 at creation: after 4 more frames it is
// halfway, 5 + (10 - 5) * 0.5 = 7.5. Elapsed leaves the delay out, so it reads 0.5 and not 0.75.
TEST_F(TweenTest, ReadsItsStartValueWhenItStartsAfterTheDelay)
{
    Value value;
    int starts = 0;
    auto tween = Tweens::To(value.Get(), value.Set(), 10.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->SetDelay(0.25f)
                     ->OnStart([&] { ++starts; });
    Frames(1);
    value.v = 5.0f;  // changed while the delay runs: the tween starts from here
    Frames(1);
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(value.v, 5.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(value.v, 7.5f);
    EXPECT_FLOAT_EQ(tween->Elapsed(), 0.5f);
    Frames(4);
    EXPECT_FLOAT_EQ(value.v, 10.0f);
    EXPECT_FALSE(tween->IsActive());  // auto-killed
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, TimeScaleZeroHoldsOnlyScaledTweens)
{
    struct Case {
        const char* name;
        bool unscaled;
        bool moves;
    };
    // With the scale at 0, 4 frames move only the unscaled tween, to 0.5. One frame at scale 2
    // then gives the scaled tween 0.25 s, while the unscaled one gains its plain 0.125 s and
    // reaches 0.625.
    const Case cases[] = {{"scaled", false, false}, {"unscaled", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value value;
        auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(c.unscaled);
        Time::SetTimeScale(0.0f);
        Frames(4);
        EXPECT_FLOAT_EQ(value.v, c.moves ? 0.5f : 0.0f);
        Time::SetTimeScale(2.0f);
        Frames(1);
        EXPECT_FLOAT_EQ(value.v, c.moves ? 0.625f : 0.25f);
        // The time scale is global, so it goes back to 1 before the next case. The tween is killed
        // because its getter and setter point into value, which ends with this pass of the loop.
        Time::SetTimeScale(1.0f);
        tween->Kill();
    }
}

TEST_F(TweenTest, DelayedCallsIgnoreTheTimeScaleUnlessAsked)
{
    int unscaledCalls = 0, scaledCalls = 0;
    auto unscaled = Tweens::DelayedCall(0.5f, [&] { ++unscaledCalls; });
    // The third argument, false, puts this call on scaled time; without it a delayed call runs on
    // unscaled time.
    auto scaled = Tweens::DelayedCall(0.5f, [&] { ++scaledCalls; }, false);
    Time::SetTimeScale(0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(unscaled->Elapsed(), 0.25f);
    EXPECT_FLOAT_EQ(unscaled->Duration(), 0.5f);
    Frames(2);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_TRUE(scaled->IsActive());
    // Completing a delayed call makes the call at once.
    scaled->Complete();
    EXPECT_EQ(scaledCalls, 1);
    EXPECT_FALSE(scaled->IsActive());
    // Neither call may repeat: one fired by its time, the other through Complete while the time
    // scale was still 0.
    Frames(8);
    EXPECT_EQ(unscaledCalls, 1);
    EXPECT_EQ(scaledCalls, 1);
}

// A delayed call that only waits is stepped by adding the time; one with an update callback
// takes the full step. Side by side, they must keep the same time and fire in the same frame,
// whatever the frames' lengths and whatever is done to them on the way.
TEST_F(TweenTest, AWaitingDelayedCallKeepsTheTimeOfTheFullStep)
{
    const std::vector<double> sixtieths(40, 1.0 / 60.0);
    const std::vector<double> uneven = {0.1, 0.0166, 0.07, 0.1, 0.05, 0.02, 0.1, 0.0333, 0.1, 0.1};
    const std::vector<double> eighths(8, 0.125);
    struct Case {
        const char* name;
        float delay;
        // Refers to one of the vectors above, which therefore have to outlive the cases.
        const std::vector<double>& frames;
        // Done to both calls before the frame of this index.
        int actAt;
        std::function<void(Tween&)> act;
    };
    // Each list of frames lasts longer than its delay, even after the time a pause or restart
    // costs. Example: "restarted" is at 0.1166 s when it goes back to 0, then adds 0.07, 0.1 and
    // 0.05 and passes 0.2 s in the frame of index 4. Goto's second argument keeps the tween
    // playing; without it the call would stay paused.
    const Case cases[] = {
        {"sixtieths", 0.5f, sixtieths, -1, nullptr},
        {"uneven frames", 1.0f / 3.0f, uneven, -1, nullptr},
        {"frames that end exactly at its time", 0.5f, eighths, -1, nullptr},
        {"paused, then played", 0.3f, sixtieths, 4, [](Tween& t) { t.Pause(); }},
        {"played again after a pause", 0.3f, sixtieths, 6, [](Tween& t) { t.Pause(); t.Play(); }},
        {"sent on by Goto", 0.45f, uneven, 2, [](Tween& t) { t.Goto(0.2f, true); }},
        {"restarted", 0.2f, uneven, 2, [](Tween& t) { t.Restart(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int waitedFrame = -1, fullFrame = -1, waitedPlays = 0, fullPlays = 0;
        auto waiting = Tweens::DelayedCall(c.delay, [&] { waitedFrame = Frame(); }, false)->OnPlay([&] { ++waitedPlays; });
        // The empty OnUpdate is the only difference between the two calls, and it is what sends
        // this one through the full step.
        auto full = Tweens::DelayedCall(c.delay, [&] { fullFrame = Frame(); }, false)
                        ->OnPlay([&] { ++fullPlays; })
                        ->OnUpdate([] {});
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            if (static_cast<int>(i) == c.actAt) {
                c.act(*waiting);
                c.act(*full);
            }
            // Only the case that stays paused gets here: it is held for the frames of index 4 and
            // 5 and played again before index 6. In the other cases both calls are still playing
            // at this point, so Play adds nothing to the counts.
            if (static_cast<int>(i) == c.actAt + 2 && !waiting->IsPlaying()) {
                waiting->Play();
                full->Play();
            }
            Frames(1, c.frames[i]);
            // Compared exactly, not within a tolerance: a rounding difference between the two ways
            // of stepping could otherwise grow until the calls fire in different frames. ASSERT
            // stops at the first frame that differs.
            ASSERT_EQ(waiting->Elapsed(), full->Elapsed()) << "frame " << i;
            ASSERT_EQ(waitedFrame, fullFrame) << "frame " << i;
            ASSERT_EQ(waitedPlays, fullPlays) << "frame " << i;
        }
        // If neither call ever fired, both frames would stay -1 and the comparisons above would
        // still pass.
        EXPECT_NE(waitedFrame, -1) << "the call was made";
    }
}

TEST_F(TweenTest, AnUpdateCallbackGivenToAWaitingDelayedCallRunsEachFrame)
{
    int updates = 0, calls = 0;
    auto call = Tweens::DelayedCall(1.0f, [&] { ++calls; });
    Frames(2);
    // The call has already waited 2 frames, so it has to take up the callback midway, keep the
    // time it has, and go back to plain waiting once the callback is cleared. 6 frames in all make
    // the 0.75 s checked below.
    call->OnUpdate([&] { ++updates; });
    Frames(2);
    EXPECT_EQ(updates, 2);
    call->OnUpdate(nullptr);
    Frames(2);
    EXPECT_EQ(updates, 2);
    EXPECT_FLOAT_EQ(call->Elapsed(), 0.75f);
    Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, KillByIdOrTargetTouchesOnlyItsTweens)
{
    // Only the addresses of these two matter, one as an id and the other as a target; their values
    // are not used.
    int owner = 0, other = 0;
    Value value;
    auto byText = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)->SetId("level_segment_complete");
    auto byObjectId = Tweens::DelayedCall(1.0f, [] {})->SetId(&owner);
    auto byTarget = Tweens::DelayedCall(1.0f, [] {})->SetTarget(&other);
    // Carries a string id and a target of its own, so a kill that matched too widely would take it
    // along.
    auto bystander = Tweens::DelayedCall(1.0f, [] {})->SetId("bystander")->SetTarget(&value);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 4);

    struct Case {
        const char* name;
        std::function<int()> kill;
        TweenPtr victim;
    };
    const Case cases[] = {
        {"string id", [] { return Tweens::Kill("level_segment_complete"); }, byText},
        {"object id", [&] { return Tweens::Kill(&owner); }, byObjectId},
        {"target", [&] { return Tweens::Kill(&other); }, byTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kill(), 1);
        EXPECT_FALSE(c.victim->IsActive());
        // No frame has run since the first kill, so a killed tween stops matching at once and not
        // just with the next step.
        EXPECT_EQ(c.kill(), 0);  // nothing left to kill
    }
    EXPECT_TRUE(bystander->IsActive());
    EXPECT_TRUE(Tweens::IsTweening("bystander"));
    // True because of the bystander's target. The tween that wrote to value is dead, and it never
    // had value set as its target.
    EXPECT_TRUE(Tweens::IsTweening(&value));
    EXPECT_FALSE(Tweens::IsTweening(&owner));
    Frames(1);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 1);
}

TEST_F(TweenTest, KillWithCompleteEndsAtTheEndValueWithCallbacks)
{
    Value value;
    int completes = 0, kills = 0;
    Tweens::To(value.Get(), value.Set(), 3.0f, 1.0f)
        ->SetTarget(&value)
        ->OnComplete([&] { ++completes; })
        ->OnKill([&] { ++kills; });
    Frames(1);
    // The tween has done 1 of its 8 frames. Passing true makes it jump to its end value and run
    // OnComplete before it dies, so both callbacks are counted once.
    EXPECT_EQ(Tweens::Kill(&value, true), 1);
    EXPECT_FLOAT_EQ(value.v, 3.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, LinkKillsOnDestroyButNotOnDeactivate)
{
    GameObject* owner = GameObject::Create("owner");
    Value value;
    int kills = 0, completes = 0;
    auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->SetLink(owner)
                     ->OnKill([&] { ++kills; })
                     ->OnComplete([&] { ++completes; });
    owner->SetActive(false);
    Frames(2);
    EXPECT_TRUE(tween->IsPlaying());
    EXPECT_FLOAT_EQ(value.v, 0.25f);

    Destroy(owner);  // takes effect at the end of the frame
    Frames(2);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 0);
    // The value was 0.25 at Destroy. The object lives to the end of the next frame, so one more
    // step may bring it to 0.375; the step after that has to kill the tween without moving it.
    EXPECT_LE(value.v, 0.375f + 1e-6f);  // never stepped after the object died
}

TEST_F(TweenTest, ALinkOrGuardKillsAtTheFirstVisitAfterItsObjectWent)
{
    // Destroyed at once by a callback in the middle of a step: the watching tweens after that
    // callback in making order die in the same step, the ones before it in the next.
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*watch)(Tween&, GameObject*);
    };
    const Case cases[] = {
        {"link", [](Tween& t, GameObject* object) { t.SetLink(object); }},
        {"guard", [](Tween& t, GameObject* object) { t.SetGuard(object); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and still holds the entries of the case before.
        log.clear();
        GameObject* owner = GameObject::Create("owner");
        GameObject* bystander = GameObject::Create("bystander");
        Value values[3];
        auto watching = [&](int i, const std::string& name, GameObject* object) {
            auto tween = Tweens::To(values[i].Get(), values[i].Set(), 1.0f, 10.0f)
                             ->OnUpdate(Record(name))
                             ->OnKill(Record(name + " killed"));
            c.watch(*tween, object);
            return tween;
        };
        auto before = watching(0, "before", owner);
        // Made between the two watchers, because tweens are stepped in making order. It fires in
        // frame 2, when "before" has had its turn and "after" has not.
        Tweens::DelayedCall(0.25f, [owner] { DestroyImmediate(owner); });
        auto after = watching(1, "after", owner);
        auto other = watching(2, "other", bystander);
        const int start = Frame();
        // Builds a log entry for a frame counted from the start of this case, as the frame count
        // does not begin again.
        auto at = [start](const char* what, int frame) { return what + ("@" + std::to_string(start + frame)); };
        Frames(4);
        // Frame 2 is the one to read closely: "before" still updates, the call destroys the owner,
        // "after" is killed instead of updated, and "other" goes on. "before" is killed at its
        // next visit, in frame 3.
        EXPECT_EQ(log, (std::vector<std::string>{at("before", 1), at("after", 1), at("other", 1), at("before", 2),
                                                 at("after killed", 2), at("other", 2), at("before killed", 3),
                                                 at("other", 3), at("other", 4)}));
        EXPECT_FALSE(before->IsActive());
        EXPECT_FALSE(after->IsActive());
        // This tween would run for 10 s, but the values it writes to end with this pass of the
        // loop.
        other->Kill();
        DestroyImmediate(bystander);
    }
}

TEST_F(TweenTest, LoopTypesTable)
{
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        int frames;  // of 0.25 s; one loop is 1 s
        float value;
        int completedLoops;
        bool complete;
    };
    // A boundary that is not the last shows the next loop's start: 8 frames are 2 s, so restart
    // reads 0 with 2 loops done. At the last one the tween stays on its end value, 1 for restart
    // and 0 for a yoyo of 2 loops. Incremental adds each loop's change, so 1.25 s gives 1.25.
    // Endless yoyo after 13 frames is 0.25 s into its fourth loop, which runs backwards, so it
    // reads 0.75.
    const Case cases[] = {
        {"restart inside loop 2", LoopType::Restart, 3, 5, 0.25f, 1, false},
        {"restart at a loop boundary", LoopType::Restart, 3, 8, 0.0f, 2, false},
        {"restart at the end", LoopType::Restart, 3, 12, 1.0f, 3, true},
        {"yoyo on the way back", LoopType::Yoyo, 2, 5, 0.75f, 1, false},
        {"yoyo ends at the start", LoopType::Yoyo, 2, 8, 0.0f, 2, true},
        {"incremental keeps going", LoopType::Incremental, 3, 5, 1.25f, 1, false},
        {"incremental at the end", LoopType::Incremental, 3, 12, 3.0f, 3, true},
        {"endless restart", LoopType::Restart, -1, 41, 0.25f, 10, false},
        {"endless yoyo", LoopType::Yoyo, -1, 13, 0.75f, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value value;
        int stepCompletes = 0;
        // Auto-kill is off so that the finished cases can still be asked for their state and stay
        // active like the rest.
        auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)
                         ->SetEase(Ease::Linear)
                         ->SetLoops(c.loops, c.type)
                         ->SetAutoKill(false)
                         ->OnStepComplete([&] { ++stepCompletes; });
        Frames(c.frames, 0.25);
        EXPECT_NEAR(value.v, c.value, 1e-5f);
        EXPECT_EQ(tween->CompletedLoops(), c.completedLoops);
        EXPECT_EQ(stepCompletes, c.completedLoops);
        EXPECT_EQ(tween->IsComplete(), c.complete);
        EXPECT_TRUE(tween->IsActive());
        // The endless cases would otherwise go on writing to a value that no longer exists.
        tween->Kill();
    }
}

TEST_F(TweenTest, ALongFrameCrossesSeveralLoopsAndReportsEachOne)
{
    Value value;
    std::vector<float> atLoopEnds;
    Tweens::To(value.Get(), value.Set(), 1.0f, 0.25f)
        ->SetEase(Ease::Linear)
        ->SetLoops(3, LoopType::Yoyo)
        ->SetUpdate(true)  // a scaled frame would be clipped to Time::MaximumDeltaTime
        ->OnStepComplete([&] { atLoopEnds.push_back(value.v); })
        ->OnComplete(Record("complete"));
    // The three loops take 0.75 s, so this one frame of 1 s passes all of them. Each loop still
    // reports its own end, and OnComplete comes once.
    Frames(1, 1.0);
    // Each loop's end value is applied before its OnStepComplete.
    EXPECT_EQ(atLoopEnds, (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(log, std::vector<std::string>{"complete@1"});
}

TEST_F(TweenTest, CompleteAndRestartWithoutAutoKill)
{
    Value value;
    int completes = 0;
    auto tween = Tweens::To(value.Get(), value.Set(), 2.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->SetAutoKill(false)
                     ->OnComplete([&] { ++completes; });
    Frames(2);
    tween->Complete();
    EXPECT_FLOAT_EQ(value.v, 2.0f);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_TRUE(tween->IsActive());
    EXPECT_FALSE(tween->IsPlaying());
    tween->Complete();  // once is enough
    EXPECT_EQ(completes, 1);

    // Restart writes the start value at once, without waiting for a frame, and plays the tween
    // again even though it was complete.
    tween->Restart();
    EXPECT_FLOAT_EQ(value.v, 0.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(value.v, 1.0f);
    // 0.25 s of the 1 s tween to 2 is 0.5. Without the second argument Goto leaves the tween
    // paused, which the next 2 frames confirm.
    tween->Goto(0.25f);
    EXPECT_FLOAT_EQ(value.v, 0.5f);
    EXPECT_FALSE(tween->IsPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(value.v, 0.5f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes)
{
    Value a, b;
    int pauses = 0, plays = 0;
    auto first = Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f)
                     ->SetEase(Ease::Linear)
                     ->OnPause([&] { ++pauses; })
                     ->OnPlay([&] { ++plays; });
    auto second = Tweens::To(b.Get(), b.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    Frames(1);
    // The first start counts as a play, which is why the total is 2 after PlayAll and not 1.
    EXPECT_EQ(plays, 1);
    // Counts both tweens, the scaled and the unscaled one.
    EXPECT_EQ(Tweens::PauseAll(), 2);
    Frames(2);
    EXPECT_FLOAT_EQ(a.v, 0.125f);
    EXPECT_FLOAT_EQ(b.v, 0.125f);
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
    EXPECT_EQ(Tweens::PlayAll(), 2);
    Frames(1);
    EXPECT_FLOAT_EQ(a.v, 0.25f);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(plays, 2);
    second->TogglePause();
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_TRUE(first->IsPlaying());
}

TEST_F(TweenTest, PausePlayingHandsBackExactlyTheTweensItPaused)
{
    Value a, b, c;
    auto playing = Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f);
    auto pausedBefore = Tweens::To(b.Get(), b.Set(), 1.0f, 1.0f);
    pausedBefore->Pause();
    auto sequence = Tweens::Sequence();
    auto nested = Tweens::To(c.Get(), c.Set(), 1.0f, 1.0f);
    sequence->Append(nested);
    Frames(1);

    const std::vector<TweenPtr> paused = Tweens::PausePlaying();
    // ASSERT, since paused[0] and paused[1] are read next. The two come back in making order.
    ASSERT_EQ(paused.size(), 2u) << "the playing tween and the sequence, not the tween inside it";
    EXPECT_EQ(paused[0], playing);
    EXPECT_EQ(paused[1], sequence);
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
    EXPECT_TRUE(Tweens::PausePlaying().empty());
    // Playing just the returned tweens restores the earlier state; PlayAll would also wake
    // pausedBefore.
    for (const TweenPtr& tween : paused) tween->Play();
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_FALSE(pausedBefore->IsPlaying());
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensDuringTheStep)
{
    Value a, b, c, late;
    // Declared ahead of the tweens because maker's callback refers to both, and victim is made
    // only after maker. That order also matters for the step: maker completes before victim has
    // its turn.
    TweenPtr victim, made;
    auto selfKiller = Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear)->OnComplete(Record("never"));
    // Set in a separate statement because the callback needs the finished handle. If the Complete
    // after Kill had an effect, "never" would appear in the log.
    selfKiller->OnUpdate([&] {
        selfKiller->Kill();
        selfKiller->Complete();  // ignored: already killed
    });
    selfKiller->OnKill(Record("selfKiller.kill"));
    auto maker = Tweens::To(b.Get(), b.Set(), 1.0f, 0.125f)->OnComplete([&] {
        log.push_back("maker.complete@" + std::to_string(Frame()));
        victim->Kill();
        made = Tweens::To(late.Get(), late.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear);
    });
    victim = Tweens::To(c.Get(), c.Set(), 1.0f, 1.0f)->OnStart(Record("victim.start"));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"selfKiller.kill@1", "maker.complete@1"}));
    EXPECT_FLOAT_EQ(c.v, 0.0f);     // killed before its turn in the same step
    EXPECT_FLOAT_EQ(late.v, 0.0f);  // made by a callback: starts with the next step
    Frames(1);
    EXPECT_FLOAT_EQ(late.v, 0.125f);
    // Only the tween made by the callback is left: selfKiller and victim were killed, and maker
    // completed and was auto-killed.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 1);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheStepGoesOn)
{
    LogCapture capture;
    Value a, b;
    Tweens::To(a.Get(), a.Set(), 1.0f, 1.0f)->OnUpdate([] { throw std::runtime_error("update broke"); });
    // The return type is written out because a lambda that only throws would otherwise return void
    // and could not serve as a float getter. Made before the b tween, so b moves only if the step
    // gets past both failures.
    auto broken = Tweens::To([]() -> float { throw std::runtime_error("getter broke"); }, [](float) {}, 1.0f, 1.0f);
    Tweens::To(b.Get(), b.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear);
    Frames(2);
    EXPECT_TRUE(capture.ContainsAny("update broke"));
    EXPECT_TRUE(capture.ContainsAny("getter broke"));
    EXPECT_FLOAT_EQ(b.v, 0.25f);
    EXPECT_FALSE(broken->IsActive());  // a tween whose getter throws is killed
}

TEST_F(TweenTest, ShutdownDropsEveryTweenWithoutCallbacks)
{
    Value value;
    int calls = 0;
    auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)
                     ->OnComplete([&] { ++calls; })
                     ->OnKill([&] { ++calls; });
    TweenSettings::defaultEase = Ease::InBounce;
    Frames(1);
    // The handle held here can still be asked for its state afterwards. Shutdown also puts the
    // changed default ease back to OutQuad.
    Runtime::Shutdown();
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
    EXPECT_EQ(TweenSettings::defaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, ValueKindsReachTheirEndValues)
{
    Vector2 v2;
    Vector3 v3;
    Color color(1, 0, 0, 1), faded(0.2f, 0.4f, 0.6f, 1);
    Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(2, 4), 0.5f);
    // Relative makes the end value an offset from the start; from a zero start both are (1, 2, 3).
    Tweens::To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3(1, 2, 3), 0.5f)->SetRelative();
    Tweens::To([&] { return color; }, [&](Color c) { color = c; }, Color(0, 0, 1, 0), 0.5f)->SetEase(Ease::Linear);
    // ToAlpha changes the alpha alone and takes the other channels from the getter as it goes, so
    // the red set to 0.9 halfway is still there at the end.
    Tweens::ToAlpha([&] { return faded; }, [&](Color c) { faded = c; }, 0.0f, 0.5f)->SetEase(Ease::Linear);
    float f = 0.0f;
    Tweens::To([&] { return f; }, [&](float x) { f = x; }, 2, 0.5f);  // an int end value picks the float tween
    Frames(2);
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    faded.r = 0.9f;  // colour channels stay what the owner sets
    Frames(2);
    EXPECT_EQ(v2, Vector2(2, 4));
    EXPECT_EQ(v3, Vector3(1, 2, 3));
    EXPECT_EQ(color, Color(0, 0, 1, 0));
    EXPECT_EQ(faded, Color(0.9f, 0.4f, 0.6f, 0.0f));
    EXPECT_FLOAT_EQ(f, 2.0f);
}

TEST_F(TweenTest, DefaultEaseAndAutoKillComeFromTheSettings)
{
    TweenSettings::defaultEase = Ease::InQuad;
    TweenSettings::defaultAutoKill = false;
    Value value;
    // Names neither an ease nor auto-kill, so both come from the settings: InQuad gives 0.5 * 0.5
    // = 0.25 at half time, and the finished tween stays active. A sequence keeps Linear whatever
    // the default ease is.
    auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(value.v, 0.25f);
    Frames(4);
    EXPECT_TRUE(tween->IsActive());
    EXPECT_EQ(Tweens::Sequence()->GetEase(), Ease::Linear);
}

} // namespace
