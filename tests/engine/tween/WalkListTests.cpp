// The step visits only the tweens that may have work. Paused tweens and complete ones kept
// alive sleep, and wake at their place in making order, so the order in which tweens step
// (which callers can observe) never depends on how often they slept.
#include "TweenFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/tween/internal/TweenManager.h"

#include <memory>

namespace {

using namespace Engine;
using TweenTesting::TweenTest;

std::size_t Walked() { return detail::TweenManager::Get().WalkCount(); }

TEST_F(TweenTest, SleepingTweensAreNotVisitedAndStepInMakingOrderOnceWoken)
{
    Value values[4];
    const char* names[] = {"a", "b", "c", "d"};
    TweenPtr tweens[4];
    for (int i = 0; i < 4; ++i)
        tweens[i] = Tweens::To(values[i].Get(), values[i].Set(), 1.0f, 10.0f)->OnUpdate(Record(names[i]));
    tweens[1]->Pause();
    tweens[3]->Pause();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "c@1"}));
    EXPECT_EQ(Walked(), 2u) << "the paused ones left the walk";

    // Woken in the other order: they still step where they were made.
    log.clear();
    tweens[3]->Play();
    tweens[1]->Play();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@2", "b@2", "c@2", "d@2"}));
    EXPECT_EQ(Walked(), 4u);
}

TEST_F(TweenTest, ACallbackWakesALaterTweenIntoThisStepAndAnEarlierOneIntoTheNext)
{
    Value early, waker, late;
    auto before = Tweens::To(early.Get(), early.Set(), 1.0f, 10.0f)->OnUpdate(Record("early"));
    TweenPtr after;
    auto middle = Tweens::To(waker.Get(), waker.Set(), 1.0f, 10.0f)->OnUpdate(Record("waker"));
    after = Tweens::To(late.Get(), late.Set(), 1.0f, 10.0f)->OnUpdate(Record("late"));
    before->Pause();
    after->Pause();
    Frames(1);
    ASSERT_EQ(log, (std::vector<std::string>{"waker@1"}));

    log.clear();
    bool woke = false;
    middle->OnUpdate([&] {
        log.push_back("waker@" + std::to_string(Frame()));
        if (woke) return;
        woke = true;
        before->Play();
        after->Play();
    });
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"waker@2", "late@2", "early@3", "waker@3", "late@3"}));
}

TEST_F(TweenTest, ASleepingTweenStillAnswersItsLinkAndItsKill)
{
    // Linked: destroying the object kills it at the next step, paused or not.
    GameObject* owner = GameObject::Create("owner");
    Value linkedValue;
    int linkedKills = 0;
    auto linked = Tweens::To(linkedValue.Get(), linkedValue.Set(), 1.0f, 1.0f)
                      ->SetLink(owner)
                      ->OnKill([&] { ++linkedKills; });
    linked->Pause();

    // Kept complete: asleep until killed, then its closures go at the next step.
    auto held = std::make_shared<int>(0);
    Value keptValue;
    auto kept = Tweens::To(keptValue.Get(), [held, &keptValue](float x) { keptValue.v = x; }, 1.0f, 0.125f)
                    ->SetAutoKill(false);
    Frames(2);
    EXPECT_TRUE(kept->IsComplete());
    EXPECT_TRUE(kept->IsActive());
    EXPECT_EQ(Walked(), 1u) << "only the linked one is watched";

    Destroy(owner);
    kept->Kill();
    EXPECT_EQ(held.use_count(), 2) << "the closure lives until the step drops the tween";
    Frames(2);
    EXPECT_FALSE(linked->IsActive());
    EXPECT_EQ(linkedKills, 1);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(Walked(), 0u);
}

TEST_F(TweenTest, ControlCallsWakeASleepingTween)
{
    struct Case {
        const char* name;
        void (*wake)(Tween&);
        float after;     // the value one frame after the call
        bool active;     // still alive then
    };
    const Case cases[] = {
        {"restart", [](Tween& t) { t.Restart(); }, 0.125f, true},
        {"goto and play", [](Tween& t) { t.Goto(0.5f, true); }, 0.625f, true},
        {"goto the end, auto-killed", [](Tween& t) { t.SetAutoKill(true); t.Goto(1.0f); }, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value value;
        auto tween = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)->SetEase(Ease::Linear)->SetAutoKill(false);
        Frames(8);
        ASSERT_TRUE(tween->IsComplete());
        Frames(1);
        ASSERT_EQ(Walked(), 0u);
        c.wake(*tween);
        Frames(1);
        EXPECT_FLOAT_EQ(value.v, c.after);
        EXPECT_EQ(tween->IsActive(), c.active);
        tween->Kill();
        Frames(1);
    }
}

TEST_F(TweenTest, ManyTweensMadeAndEndedKeepTheControlCallsExact)
{
    // Ended roots leave the list in batches; the searches never see them.
    Value value;
    int target = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i) Tweens::To(value.Get(), value.Set(), 1.0f, 0.125f)->SetTarget(&target);
        Frames(1);
    }
    auto paused = Tweens::To(value.Get(), value.Set(), 1.0f, 1.0f)->SetTarget(&target);
    paused->Pause();
    Frames(1);
    EXPECT_EQ(Tweens::TotalActiveTweens(), 1);
    EXPECT_EQ(Tweens::Play(&target), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(paused->Elapsed(), 0.125f);
}

} // namespace
