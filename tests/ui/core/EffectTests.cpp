// The shared UI effects on the fake frame clock, at time scale 1 and 0: fades and the
// button punch play on unscaled time, slides, pulses, flips and counters on game time.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/SafeAreaFitter.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/AnimationUtils.h"
#include "ui/core/FlipRoot.h"
#include "ui/core/UiViewExtensions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UiCoreTest;
using Pellik::UiEffects::EAnimationTarget;
using Pellik::UiEffects::EPivotTarget;
using Pellik::UiEffects::UiViewExtensions;
using Pellik::Utils::AnimationUtils;

namespace {

// Starts an effect, steps the runtime through a stretch of real time, and looks at the view
// partway and after the end. Effects advance when Runtime::Step runs, so a check placed before the
// next Play sees what the call itself did at once. The time scale is global state and decides how
// much game time a step is worth, so tests that depend on it set it first. Completion callbacks
// add to a counter that may run on through several effects, which is why the expected value
// climbs.
class EffectTest : public UiCoreTest::UiCoreTest {
protected:
    // Plays `seconds` of real time in 0.05 s frames.
    static void Play(double seconds)
    {
        // The small margin absorbs rounding in the summed steps: Play(0.25) runs five frames, at t
        // = 0 to 0.2, even if the sum lands a hair below 0.25. A time that is no multiple of 0.05
        // is rounded up to the next whole frame.
        for (double t = 0.0; t < seconds - 1e-6; t += 0.05) Runtime::Step(0.05);
    }

    // A shown canvas-group view on the canvas.
    PanelView* ShownPanel()
    {
        PanelView* panel = Instantiate(MakePanelTemplate(), canvas_->GetTransform());
        return panel;
    }
};

const float kTimeScales[] = {1.0f, 0.0f};

} // namespace

TEST_F(EffectTest, FadesPlayOnUnscaledTimeAndLeaveTheViewActive)
{
    for (float scale : kTimeScales) {
        SCOPED_TRACE(scale);
        Time::SetTimeScale(scale);
        PanelView* panel = ShownPanel();
        int done = 0;
        UiViewExtensions::FadeIn(panel, [&] { ++done; });
        EXPECT_FLOAT_EQ(panel->CanvasGroup->Alpha(), 0.0f); // even from full opacity
        Play(0.25);
        EXPECT_GT(panel->CanvasGroup->Alpha(), 0.0f);
        EXPECT_LT(panel->CanvasGroup->Alpha(), 1.0f);
        EXPECT_NE(panel->Body->LocalScale(), Vector3::one);
        Play(0.3);
        EXPECT_EQ(done, 1);
        EXPECT_FLOAT_EQ(panel->CanvasGroup->Alpha(), 1.0f);
        EXPECT_EQ(panel->Body->LocalScale(), Vector3::one);

        UiViewExtensions::FadeOut(panel, 0.2f, [&] { ++done; });
        Play(0.1);
        EXPECT_EQ(done, 1);
        Play(0.15);
        EXPECT_EQ(done, 2);
        EXPECT_FLOAT_EQ(panel->CanvasGroup->Alpha(), 0.0f);
        EXPECT_TRUE(panel->IsShow());

        panel->CanvasGroup->SetAlpha(1.0f);
        UiViewExtensions::FadeOut(panel, [&] { ++done; }); // 1/6 s
        Play(0.2);
        EXPECT_EQ(done, 3);
    }
}

TEST_F(EffectTest, AButtonPunchRestartsFromScaleOneAndEndsThere)
{
    for (float scale : kTimeScales) {
        SCOPED_TRACE(scale);
        Time::SetTimeScale(scale);
        Button* button = MakeButton("Punch", canvas_->GetTransform());
        UiViewExtensions::EnableButtonEffects(button->GetGameObject());
        Click(button);
        Play(0.05);
        EXPECT_NE(button->GetTransform()->LocalScale(), Vector3::one);
        // The second press comes while the scale is off one. The restart puts it back to one
        // before punching again, so quick presses do not build on an already changed scale.
        Click(button);
        EXPECT_EQ(button->GetTransform()->LocalScale(), Vector3::one);
        // The first press is now 0.5 s old and the second 0.45 s. The next 0.1 s make it 0.55 s
        // since the restart, by which time the scale is back at one.
        Play(0.45);
        EXPECT_NE(button->GetTransform()->LocalScale(), Vector3::one); // the restarted punch still runs
        Play(0.1);
        EXPECT_EQ(button->GetTransform()->LocalScale(), Vector3::one);

        button->interactable = false;
        Click(button);
        Play(0.1);
        EXPECT_EQ(button->GetTransform()->LocalScale(), Vector3::one);
    }
}

TEST_F(EffectTest, PulsesPlayOnGameTimeAndCompleteOnce)
{
    RectTransform* rect = MakeBox("Pulse", canvas_->GetTransform());
    int done = 0;
    Time::SetTimeScale(0.0f);
    UiViewExtensions::Pulsating(rect, 3, [&] { ++done; });
    Play(1.0);
    EXPECT_EQ(rect->LocalScale(), Vector3::one);

    Time::SetTimeScale(1.0f);
    Play(0.2);
    EXPECT_NEAR(rect->LocalScale().x, 1.1f, 1e-4f);
    // Game time is now 1.2 s, two pulses of 0.6 s. The last 0.6 s bring it to 1.8 s, where the
    // third pulse ends and the callback runs; a further second shows that it does not run again.
    Play(1.0); // two pulses done
    EXPECT_EQ(done, 0);
    Play(0.6);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(rect->LocalScale().x, 1.0f, 1e-5f);
    Play(1.0);
    EXPECT_EQ(done, 1);
}

TEST_F(EffectTest, SlidesMoveOutAndInOnGameTime)
{
    // collapsedTo is where the collapse ends, expandFrom where the expansion puts the rectangle at
    // once, expandTo where it comes to rest. Left and Right change x and keep y at 20; Up and Down
    // change y and keep x at 10. The expansion ends at 0 on its own axis, not at the position the
    // rectangle had before.
    struct Case {
        EAnimationTarget target;
        Vector2 collapsedTo;
        Vector2 expandFrom;
        Vector2 expandTo;
    };
    // A 200 x 100 rectangle at (10, 20).
    const Case cases[] = {
        {EAnimationTarget::Left, {-260, 20}, {200, 20}, {0, 20}},
        {EAnimationTarget::Right, {260, 20}, {-200, 20}, {0, 20}},
        {EAnimationTarget::Up, {10, 100}, {10, 20}, {10, 0}},
        {EAnimationTarget::Down, {10, -100}, {10, 20}, {10, 0}},
    };
    PanelView* panel = ShownPanel();
    RectTransform* rect = MakeBox("Slide", panel->GetTransform(), {200, 100}, {10, 20});
    for (const auto& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.target));
        rect->SetAnchoredPosition({10, 20});
        int done = 0;
        Time::SetTimeScale(0.0f);
        UiViewExtensions::CollapseAnimation(panel, rect, tc.target, [&] { ++done; });
        Play(0.5);
        EXPECT_EQ(rect->AnchoredPosition(), Vector2(10, 20));
        Time::SetTimeScale(1.0f);
        Play(0.45);
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(Vector2::Distance(rect->AnchoredPosition(), tc.collapsedTo) < 1e-3f);

        rect->SetAnchoredPosition({10, 20});
        UiViewExtensions::ExpandAnimation(panel, rect, tc.target, [&] { ++done; });
        EXPECT_EQ(rect->AnchoredPosition(), tc.expandFrom);
        Play(0.45);
        EXPECT_EQ(done, 2);
        EXPECT_TRUE(Vector2::Distance(rect->AnchoredPosition(), tc.expandTo) < 1e-3f);
    }
    EXPECT_THROW(UiViewExtensions::CollapseAnimation(panel, rect, static_cast<EAnimationTarget>(7)), ArgumentOutOfRangeException);
    EXPECT_THROW(UiViewExtensions::ExpandAnimation(panel, rect, static_cast<EAnimationTarget>(-1)), ArgumentOutOfRangeException);
}

TEST_F(EffectTest, ExpandingFromTheLeftCountsTheUnsafeMargin)
{
    Screen::SetSafeArea(Rect(30, 0, 770, 600));
    PanelView* panel = ShownPanel();
    auto* fitter = UiTest::MakeRect("Safe", panel->GetTransform())->GetGameObject()->AddComponent<SafeAreaFitter>();
    fitter->Apply();
    ASSERT_FLOAT_EQ(fitter->UnsafeMargins().x, 30.0f);
    RectTransform* rect = MakeBox("Slide", panel->GetTransform(), {200, 100}, {10, 20});
    UiViewExtensions::ExpandAnimation(panel, rect, EAnimationTarget::Left);
    // The start is the width plus the left margin, 200 + 30 = 230, against 200 in the slide test
    // without a margin.
    EXPECT_EQ(rect->AnchoredPosition(), Vector2(230, 20));
}

TEST_F(EffectTest, CountersStepOnceATenthAndEndOnTheTotal)
{
    Text* label = MakeLabel("Counter", canvas_->GetTransform());
    int done = 0;
    // The second number is a change, not a target: 5 with -3 counts down to 2.
    AnimationUtils::SetUiTextAnimation(label, 5, -3, [&] { ++done; });
    std::vector<std::string> seen;
    // The first 0.05 s puts the samples halfway between the steps, at 0.05, 0.15, 0.25 and 0.35 s,
    // so rounding cannot move a step across a check.
    Runtime::Step(0.05);
    seen.push_back(label->text);
    for (int i = 0; i < 3; ++i) {
        Runtime::Step(0.1);
        seen.push_back(label->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2"}));
    EXPECT_EQ(done, 1);

    AnimationUtils::SetUiTextAnimation(label, 42, 0, [&] { ++done; });
    label->text = "-";
    Runtime::Step(0.05);
    EXPECT_EQ(label->text, "42");
    EXPECT_EQ(done, 2);

    // Past ten units the count jumps to the total after ten steps.
    AnimationUtils::SetUiTextAnimation(label, 0, 25);
    // Steps at 0.1 to 0.9 s have counted from 0 to 9; the tenth, at 1.0 s, would give 10 and shows
    // 25 instead.
    Play(0.95);
    EXPECT_EQ(label->text, "9");
    Play(0.1);
    EXPECT_EQ(label->text, "25");

    auto property = std::make_shared<ReactiveProperty<int>>(0);
    AnimationUtils::SetPropertyAnimation(property, 1, 2);
    Runtime::Step(0.05);
    EXPECT_EQ(property->Value(), 1);
    Runtime::Step(0.15);
    EXPECT_EQ(property->Value(), 2);
    Runtime::Step(0.15);
    EXPECT_EQ(property->Value(), 3);
}

TEST_F(EffectTest, IntervalCallbacksRunCountTimesAndNothingForNoCount)
{
    int calls = 0;
    int done = 0;
    // A count of zero or less starts nothing and returns null; neither callback runs, not even the
    // final one.
    EXPECT_EQ(AnimationUtils::IntervalCallBack(0, 0.1f, [&] { ++calls; }, [&] { ++done; }), nullptr);
    EXPECT_EQ(AnimationUtils::IntervalCallBack(-2, 0.1f, [&] { ++calls; }, [&] { ++done; }), nullptr);
    Play(0.5);
    EXPECT_EQ(calls + done, 0);

    AnimationUtils::IntervalCallBack(3, 0.1f, [&] { ++calls; }, [&] { ++done; });
    Runtime::Step(0.05);
    EXPECT_EQ(calls, 1);
    // One long frame covers two intervals and makes both calls, at 0.1 and 0.2 s, so a slow frame
    // loses none. The final callback comes an interval after the last call, at 0.3 s.
    Runtime::Step(0.2);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(done, 0);
    Runtime::Step(0.1);
    EXPECT_EQ(done, 1);
}

TEST_F(EffectTest, AFlippedCardIgnoresTapsWhileTurningAndTurnsBackByItself)
{
    RectTransform* card = UiTest::MakeRect("Card", canvas_->GetTransform());
    auto* flip = card->GetGameObject()->AddComponent<Pellik::FlipRoot>();
    flip->RootFront = MakeBox("Front", card);
    flip->RootBack = MakeBox("Back", card);
    flip->RootBack->GetGameObject()->SetActive(false);
    auto showing = [flip] {
        return std::string(flip->RootFront->GetGameObject()->ActiveSelf() ? "front" : "") +
               (flip->RootBack->GetGameObject()->ActiveSelf() ? "back" : "");
    };

    UiViewExtensions::FlipAndBack(flip);
    EXPECT_TRUE(flip->IsInFlipAnimationProcess);
    Play(0.1);
    UiViewExtensions::FlipAndBack(flip); // during the flip: nothing
    // 0.45 s after the first tap the 0.4 s flip is over. Had the tap in between restarted it, it
    // would still be running.
    Play(0.35);
    EXPECT_EQ(showing(), "back");
    EXPECT_FALSE(flip->IsInFlipAnimationProcess);
    EXPECT_TRUE(flip->IsFlipBackAnimationFlag);
    EXPECT_EQ(flip->RootBack->LocalScale(), Vector3::one);

    Time::SetTimeScale(0.0f); // the timer runs on game time
    Play(5.0);
    EXPECT_EQ(showing(), "back");
    Time::SetTimeScale(1.0f);
    Play(2.6); // 3.05 s of game time since the tap, then the flip's 0.4 s
    Play(0.45);
    EXPECT_EQ(showing(), "front");
    EXPECT_FALSE(flip->IsFlipBackAnimationFlag);
    EXPECT_EQ(flip->RootFront->LocalScale(), Vector3::one);

    UiViewExtensions::FlipAndBack(flip);
    Play(0.45);
    EXPECT_EQ(showing(), "back");
    // A tap on the back turns it at once; the old timer then finds the front showing.
    UiViewExtensions::FlipAndBack(flip);
    Play(0.45);
    EXPECT_EQ(showing(), "front");
    // The first tap of this round is 0.9 s old here and 3.9 s old afterwards, past the 3 s timer
    // and a flip. A timer that turned the card regardless would leave the back showing.
    Play(3.0);
    EXPECT_EQ(showing(), "front");
}

TEST_F(EffectTest, HintPositionsAndPivotsBySide)
{
    // The hint point is the corner plus the pivot times the size: Right gives (400 + 1 * 200, 300
    // + 0.5 * 100) = (600, 350). The same fractions serve as the pivot and as the place on the
    // rectangle.
    struct Case {
        EPivotTarget side;
        Vector2 pivot;
        Vector3 hint; // of a 200 x 100 rectangle at (400, 300) with pivot (0, 0), scale 1
    };
    const Case cases[] = {
        {EPivotTarget::Left, {0, 0.5f}, {400, 350, 0}},  {EPivotTarget::Right, {1, 0.5f}, {600, 350, 0}},
        {EPivotTarget::Up, {0.5f, 1}, {500, 400, 0}},    {EPivotTarget::Down, {0.5f, 0}, {500, 300, 0}},
        {EPivotTarget::Center, {0.5f, 0.5f}, {500, 350, 0}},
    };
    RectTransform* rect = UiTest::MakeRect("Hint", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {}});
    rect->SetPosition({400, 300, 0});
    for (const auto& tc : cases) {
        SCOPED_TRACE(static_cast<int>(tc.side));
        EXPECT_EQ(UiViewExtensions::GetPivotFromDirectionTarget(tc.side), tc.pivot);
        EXPECT_TRUE(Vector3::Distance(UiViewExtensions::GetHintPosition(rect, tc.side, 1.0f), tc.hint) < 1e-3f);
    }
    // The scale factor scales the sizes: the centre of a pivot-(0, 0) rect moves with it.
    EXPECT_TRUE(Vector3::Distance(UiViewExtensions::GetHintPosition(rect, EPivotTarget::Center, 2.0f),
                                  Vector3(600, 400, 0)) < 1e-3f);
    const auto bad = static_cast<EPivotTarget>(5);
    try {
        UiViewExtensions::GetPivotFromDirectionTarget(bad);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "pivotTarget");
    }
    EXPECT_THROW(UiViewExtensions::GetHintPosition(rect, bad, 1.0f), ArgumentOutOfRangeException);
}

TEST_F(EffectTest, GoldenRatioPointsAndCountdownSteps)
{
    const Vector3 start(1, 2, 3);
    for (int i = 0; i < 3; ++i) {
        const Vector3 p = AnimationUtils::GetInitialGoldenRatioPosition(start, i, 10.0f);
        EXPECT_FLOAT_EQ(p.z, 3.0f);
        // Index 0 lies 10 away, index 1 about 3.82. At index 2 the factor turns negative (1 -
        // 1.236), and fabs makes it the distance 2.36.
        EXPECT_NEAR(Vector3::Distance(p, start), std::fabs(10.0f * (1.0f - 0.6180469f * i)), 1e-3f);
    }

    // One call takes next from left and end. In the second row 3 h 0 min 7 s on the way to 1 h
    // becomes 2 h 0 min 6 s: an hour and a second go in the same call. When left and end are equal
    // the time stays as it is.
    struct Case {
        TimeSpan left, end, next;
    };
    const Case cases[] = {
        {TimeSpan(2, 3, 4, 5), TimeSpan(1, 3, 4, 5), TimeSpan(1, 3, 4, 0)},   // a day off, then 5 s
        {TimeSpan(0, 3, 0, 7), TimeSpan(0, 1, 0, 0), TimeSpan(0, 2, 0, 6)},   // an hour, then 1 s
        {TimeSpan(0, 0, 2, 0), TimeSpan(0, 0, 0, 0), TimeSpan(0, 0, 1, 0)},   // a minute
        {TimeSpan(0, 0, 0, 3), TimeSpan(0, 0, 0, 3), TimeSpan(0, 0, 0, 3)},   // at the end
    };
    for (const auto& tc : cases) EXPECT_EQ(AnimationUtils::UpdateAnimatedLeftTime(tc.left, tc.end), tc.next);
}
