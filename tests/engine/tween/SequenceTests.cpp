// Sequences on the frame loop: timeline order, joins, intervals, callbacks, nesting, loops,
// and changes made from inside their own callbacks.
#include "TweenFixture.h"

#include "engine/log/LogCapture.h"

namespace {

using namespace Engine;
using TweenTesting::TweenTest;

// The timeline: x runs from 0 to 0.5 s, the interval reaches 0.75 s, and the callback sits there
// with no length. Join starts y where the item before it starts, so y runs from 0.75 to 1.25 s. In
// frames of 0.125 s these times are frames 4, 6 and 10 of the log.
TEST_F(TweenTest, SequenceWithIntervalCallbackAndJoinFollowsTheFrameLoop)
{
    Value x, y;
    auto sequence = Tweens::Sequence();
    sequence->Append(Tweens::To(x.Get(), x.Set(), 1.0f, 0.5f)
                         ->SetEase(Ease::Linear)
                         ->OnStart(Record("x.start"))
                         ->OnComplete(Record("x.complete")))
        ->AppendInterval(0.25f)
        ->AppendCallback(Record("callback"))
        ->Join(Tweens::To(y.Get(), y.Set(), 2.0f, 0.5f)
                   ->SetEase(Ease::Linear)
                   ->OnStart(Record("y.start"))
                   ->OnComplete(Record("y.complete")));
    sequence->OnComplete(Record("sequence.complete"));
    EXPECT_FLOAT_EQ(sequence->Duration(), 1.25f);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 1);  // the children belong to the sequence

    Frames(2);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    Frames(4);  // 0.75 s: x done, the interval passed, the callback and y's start happen
    EXPECT_FLOAT_EQ(x.v, 1.0f);
    EXPECT_FLOAT_EQ(y.v, 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(y.v, 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(y.v, 2.0f);
    EXPECT_FALSE(sequence->IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"x.start@1", "x.complete@4", "callback@6", "y.start@6", "y.complete@10",
                                             "sequence.complete@10"}));
}

// Before the prepends, inner fills 0 to 0.25 s and the inserted callback sits at 0.5 s. The
// prepended interval shifts both: inner.start falls at 0.25 s (frame 2), inner.end at 0.5 s (frame
// 4) and "at 0.5" at 0.75 s (frame 6), which is also the new duration. "first" sits at time 0 and
// fires in the first frame.
TEST_F(TweenTest, InsertPrependAndNestedSequencesPlaceItemsOnTheTimeline)
{
    Value v;
    auto inner = Tweens::Sequence();
    inner->AppendCallback(Record("inner.start"))
        ->Append(Tweens::To(v.Get(), v.Set(), 1.0f, 0.25f)->SetEase(Ease::Linear))
        ->AppendCallback(Record("inner.end"));
    auto outer = Tweens::Sequence();
    outer->Append(inner)
        ->InsertCallback(0.5f, Record("at 0.5"))
        ->PrependInterval(0.25f)  // everything moves 0.25 s later
        ->PrependCallback(Record("first"));
    outer->OnComplete(Record("outer.complete"));
    EXPECT_FLOAT_EQ(outer->Duration(), 0.75f);
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "inner.start@2", "inner.end@4", "at 0.5@6",
                                             "outer.complete@6"}));
    EXPECT_FLOAT_EQ(v.v, 1.0f);
}

TEST_F(TweenTest, SequenceLoopsReplayTheirCallbacksAndChildren)
{
    struct Case {
        const char* name;
        LoopType type;
        float callbackAt;
        std::vector<int> firedAtFrames;  // over 2 loops of 1 s in frames of 0.125 s
        float valueAt1_25;
    };
    // Frame 8 ends exactly at 1 s, where the loops meet. Restart begins loop 2 there, so a
    // callback at time 0 fires in frame 8, not 9. Yoyo runs loop 2 backwards: 0.25 s is met again
    // at 1.75 s, frame 14, while a callback at 1 s is the turning point and fires once.
    const Case cases[] = {
        {"restart", LoopType::Restart, 0.5f, {4, 12}, 0.25f},
        {"restart fires time 0 as each loop begins", LoopType::Restart, 0.0f, {1, 8}, 0.25f},
        {"yoyo crosses it both ways", LoopType::Yoyo, 0.25f, {2, 14}, 0.75f},
        {"yoyo turns at the end once", LoopType::Yoyo, 1.0f, {8}, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame count runs on from case to case, so fired frames are counted from here.
        const int base = Frame();
        std::vector<int> fired;
        Value v;
        auto sequence = Tweens::Sequence();
        sequence->Append(Tweens::To(v.Get(), v.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear))
            ->InsertCallback(c.callbackAt, [&] { fired.push_back(Frame() - base); });
        sequence->SetLoops(2, c.type);
        Frames(10);
        EXPECT_FLOAT_EQ(v.v, c.valueAt1_25);  // restart loops replay the child from its start
        Frames(6);
        EXPECT_EQ(fired, c.firedAtFrames);
        EXPECT_FALSE(sequence->IsActive());
    }
}

TEST_F(TweenTest, CompletingASequenceRunsEveryChildInOrder)
{
    Value v;
    int callbacks = 0;
    auto sequence = Tweens::Sequence();
    // No frame runs before Complete, so it has to start and finish the children itself. The
    // OnStart check proves that the first tween has written its 5 before the second begins.
    sequence->Append(Tweens::To(v.Get(), v.Set(), 5.0f, 1.0f))
        ->AppendCallback([&] { ++callbacks; })
        ->Append(Tweens::To(v.Get(), v.Set(), 10.0f, 1.0f)->OnStart([&] { EXPECT_FLOAT_EQ(v.v, 5.0f); }));
    sequence->Complete();
    EXPECT_FLOAT_EQ(v.v, 10.0f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenTest, ACallbackMayKillOrCompleteItsOwnSequence)
{
    struct Case {
        const char* name;
        bool complete;
        float endValue;
        int laterCallbacks;
    };
    // Kill at 0.25 s leaves v at 0, since its tween would start at 0.5 s. Complete plays the rest
    // at once: v reaches 1 and the callback at 0.75 s still runs.
    const Case cases[] = {{"kill", false, 0.0f, 0}, {"complete", true, 1.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value v;
        int early = 0, later = 0;
        auto sequence = Tweens::Sequence();
        sequence->InsertCallback(0.25f, [&] {
            ++early;
            if (c.complete) sequence->Complete();
            else sequence->Kill();
        });
        sequence->Insert(0.5f, Tweens::To(v.Get(), v.Set(), 1.0f, 0.5f))->InsertCallback(0.75f, [&] { ++later; });
        // 8 frames cover the full 1 s timeline, so a sequence that went on after the callback
        // would show in v or in the counts.
        Frames(8);
        EXPECT_EQ(early, 1);
        EXPECT_EQ(later, c.laterCallbacks);
        EXPECT_FLOAT_EQ(v.v, c.endValue);
        EXPECT_FALSE(sequence->IsActive());
    }
}

TEST_F(TweenTest, SequencesRefuseChangesOnceStartedAndNestedTweensRefuseDirectControl)
{
    LogCapture capture;
    Value v;
    auto child = Tweens::To(v.Get(), v.Set(), 1.0f, 1.0f);
    auto sequence = Tweens::Sequence();
    sequence->Append(child);
    Frames(1);
    // A refused call still returns the sequence, so the chain goes on, but the item count and the
    // duration stay as they were.
    sequence->AppendInterval(1.0f)->AppendCallback([] {});
    EXPECT_EQ(sequence->ItemCount(), 1);
    EXPECT_FLOAT_EQ(sequence->Duration(), 1.0f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "cannot change once it started"));

    child->Kill();
    child->Pause();
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(capture.Contains(LogType::Warning, "inside a sequence"));

    // A started tween cannot join a sequence.
    auto running = Tweens::To(v.Get(), v.Set(), 1.0f, 1.0f);
    Frames(1);
    Tweens::Sequence()->Append(running);
    EXPECT_FALSE(running->IsNested());
    EXPECT_TRUE(capture.Contains(LogType::Warning, "already started"));

    // Only 2 of its 8 frames have passed, so the sequence is still alive here, and killing it
    // reaches the child that refused a direct Kill.
    sequence->Kill();
    EXPECT_FALSE(child->IsActive());
}

// A sequence that is gone gives its item list to the next one built: the new sequence must
// play its own items only, none of the old one's tweens or callbacks.
TEST_F(TweenTest, ASequenceBuiltOnAKilledOnesListPlaysOnlyItsOwnItems)
{
    Value a, b, c;
    auto first = Tweens::Sequence();
    first->Append(Tweens::To(a.Get(), a.Set(), 1.0f, 0.1f)->OnComplete(Record("a")))
        ->AppendCallback(Record("first.callback"))
        ->Append(Tweens::To(b.Get(), b.Set(), 1.0f, 0.1f)->OnComplete(Record("b")));
    first->Kill();
    Frames(1); // the step lets go of the killed sequence
    auto second = Tweens::Sequence();
    second->PrependCallback(Record("second.callback"))
        ->Append(Tweens::To(c.Get(), c.Set(), 1.0f, 0.1f)->OnComplete(Record("c")));
    EXPECT_EQ(second->ItemCount(), 2);
    EXPECT_FLOAT_EQ(second->Duration(), 0.1f);
    // 1.5 s is far longer than either sequence, so a leftover tween or callback of the first would
    // have had time to show.
    Frames(12);
    EXPECT_FLOAT_EQ(a.v, 0.0f);
    EXPECT_FLOAT_EQ(b.v, 0.0f);
    EXPECT_FLOAT_EQ(c.v, 1.0f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].substr(0, 16), "second.callback@");
    EXPECT_EQ(log[1].substr(0, 2), "c@");
    EXPECT_FALSE(second->IsActive());
}

} // namespace
