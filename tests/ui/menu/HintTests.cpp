// The hint layer on the run's fake clock (1/60 s frames): the simple hint's fade-in,
// wait and fade-out, a new hint during the wait or the fade-in, time scale 0, and Hide.
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/services/data/ShopRecords.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/menu/UiHintView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace UiCoreTest;
using Pellik::UiHintView;
using Pellik::UiViewHintPresenter;

namespace {

// Keeps the hint presenter, built over a hand-made template, and counts the layer's hides. Tests
// call ShowSimpleHint, move the clock with RunTo, and read the text, the alpha and the shown state
// from the view.
class HintTest : public UiCoreTest::UiCoreTest {
protected:
    void SetUp() override
    {
        UiCoreTest::SetUp();
        container_->Bind<Brimrock::Data::UiSettings>().FromInstance(std::make_shared<Brimrock::Data::UiSettings>());
        // The template is built under the templates' own root, and the canvas is where the layer
        // belongs.
        Pellik::DiContainerUiExtensions::BindViewPresenter<UiHintView, UiViewHintPresenter>(*container_, MakeHintTemplate(),
                                                                                           canvas_);
        // A screen made after the layer, which Show puts the layer in front of.
        MakeBox("Later", canvas_->GetTransform());
        container_->Start();
        hints_ = container_->Resolve<UiViewHintPresenter>();
        // Subscribed after Start, so the count concerns only hides that come after the setup.
        keep_ = hints_->OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { ++hides_; });
        // Tests run SetUp again on the same fixture object, so the count of the round before has
        // to be cleared here.
        hides_ = 0;
    }
    void TearDown() override
    {
        // The callback holds this and counts hides, so it ends before the base takes the scene
        // down.
        keep_->Dispose();
        // Some tests stop game time, and the time scale is shared by all tests.
        Time::SetTimeScale(1.0f);
        UiCoreTest::TearDown();
    }

    UiHintView* MakeHintTemplate()
    {
        RectTransform* root = UiTest::MakeRect("Hints", templates_->GetTransform());
        auto* view = root->GetGameObject()->AddComponent<UiHintView>();
        // The hint views sit under this inner root and not directly under the layer, so the layer
        // and its hints are shown and hidden separately.
        RectTransform* hintRoot = UiTest::MakeRect("Root", root);
        view->Root = hintRoot;
        RectTransform* note = UiTest::MakeRect("HintNotification", hintRoot);
        auto* hint = note->GetGameObject()->AddComponent<Pellik::UiViewHintNotification>();
        // The fades are read from this group's alpha.
        hint->CanvasGroup = note->GetGameObject()->AddComponent<CanvasGroup>();
        // The body is an object of its own inside the notification; its scale is checked after an
        // interrupted hint.
        hint->Body = MakeBox("Body", note)->GetGameObject()->GetComponent<RectTransform>();
        hint->TextCaption = MakeLabel("TextCaption", hint->Body.Get());
        view->HintNotification = hint;
        // A hint kind no code shows: hidden with the rest.
        MakeBox("Other", hintRoot);
        return view;
    }

    // Frames until `seconds` of frame time have passed since `since`.
    void RunTo(float since, float seconds)
    {
        // The goal is a point in time, not a length, so calls can follow each other. With since 10
        // and the clock at 10, 0.55 s gives 33 frames; a following call for 1.95 s runs the
        // remaining 1.4 s, 84 frames. Rounding keeps a small float error from costing a frame.
        const auto frames = static_cast<std::int64_t>(std::lround((since + seconds - Time::UnscaledTime()) * 60.0f));
        // A goal already reached runs no frame.
        if (frames > 0) Runtime::Run(frames);
    }

    Pellik::UiViewHintNotification* Note() const { return hints_->View()->HintNotification.Get(); }
    // A hint is visible only when both the layer and the notification are shown, so hiding either
    // one makes this false.
    bool Shown() const { return hints_->IsShow() && Note()->IsShow(); }
    float Alpha() const { return Note()->CanvasGroup->Alpha(); }

    std::shared_ptr<UiViewHintPresenter> hints_;
    DisposablePtr keep_;
    int hides_ = 0;
};

} // namespace

TEST_F(HintTest, InitializeLeavesTheLayerAndEveryHintViewHidden)
{
    EXPECT_FALSE(hints_->IsShow());
    // Goes over every child of the root, so it covers the notification and also the kind that no
    // code shows.
    for (Transform* child : hints_->View()->Root->Children()) EXPECT_FALSE(child->GetGameObject()->ActiveSelf());
}

TEST_F(HintTest, AHintFadesInStaysItsDurationFromTheLastCallAndFadesOut)
{
    struct Case {
        const char* name;
        float secondCallAt; // negative: one call only
    };
    // The fade-in takes up to half a second, so 0.25 s falls inside it and 1 s falls in the wait.
    const Case cases[] = {{"one hint", -1.0f}, {"a second hint during the wait", 1.0f}, {"a second hint during the fade-in", 0.25f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The test framework has already run SetUp once, so each round ends the current setup
        // before making a new one. The last setup is ended by the framework's own TearDown.
        TearDown();
        SetUp();
        const float first = Time::UnscaledTime();
        hints_->ShowSimpleHint("Can't buy\nNot enough money");
        EXPECT_TRUE(Shown());
        // The box named Later was made after the layer, so the layer is the last child only
        // because showing a hint moves it there.
        EXPECT_EQ(hints_->View()->GetTransform()->GetSiblingIndex(), canvas_->GetTransform()->ChildCount() - 1);
        EXPECT_EQ(Note()->TextCaption->text, "Can't buy\nNot enough money");
        // The call shows the hint at once but fully transparent; the alpha rises in the frames
        // that follow.
        EXPECT_EQ(Alpha(), 0.0f);
        float last = first;
        if (tc.secondCallAt >= 0.0f) {
            RunTo(first, tc.secondCallAt);
            // Read from the clock, because RunTo stops on a whole frame and the later times are
            // measured from the real moment of the call.
            last = Time::UnscaledTime();
            hints_->ShowSimpleHint("Second");
            EXPECT_EQ(Note()->TextCaption->text, "Second");
        }
        RunTo(last, 0.55f);
        EXPECT_EQ(Alpha(), 1.0f) << "fully shown half a second after the call";
        // After a second hint at 1 s this is 2.95 s from the first call, well past the 2.25 s by
        // which a lone hint is gone. The first hint's close must therefore have been dropped.
        RunTo(last, 1.95f);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(Alpha(), 1.0f) << "no earlier call closes it";
        RunTo(last, 2.1f);
        EXPECT_TRUE(Shown());
        EXPECT_LT(Alpha(), 1.0f) << "fading out";
        // By 2.25 s the fade-out has finished, and the layer is hidden along with the hint.
        RunTo(last, 2.25f);
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(hints_->IsShow());
        EXPECT_EQ(hides_, 1);
        // Runs far past every close that either call could have planned; the count must stay at
        // one.
        RunTo(last, 5.0f);
        EXPECT_EQ(hides_, 1) << "nothing closes it again";
    }
}

TEST_F(HintTest, AtTimeScaleZeroTheHintFadesInButWaitsToClose)
{
    // Set before the hint is shown, so its whole wait falls in stopped game time.
    Time::SetTimeScale(0.0f);
    const float start = Time::UnscaledTime();
    hints_->ShowSimpleHint("Paused");
    RunTo(start, 0.55f);
    EXPECT_EQ(Alpha(), 1.0f) << "the fades run unscaled";
    // About ten seconds of unscaled time pass, several times a hint's normal life, and none of it
    // counts towards the wait.
    RunTo(start, 10.0f);
    EXPECT_TRUE(Shown());
    Time::SetTimeScale(1.0f);
    const float resumed = Time::UnscaledTime();
    // Still shown 1.4 s after game time starts again, so the wait had not been used up while time
    // stood. By 1.75 s the wait and the fade-out are both over.
    RunTo(resumed, 1.4f);
    EXPECT_TRUE(Shown());
    RunTo(resumed, 1.75f);
    EXPECT_FALSE(Shown());
}

TEST_F(HintTest, HideLeavesNothingThatClosesLater)
{
    // 2.08 s lies between the end of the wait and 2.25 s, when a hint left alone is gone.
    for (float hideAt : {0.25f, 1.0f, 2.08f}) {  // fading in, waiting, fading out
        SCOPED_TRACE(hideAt);
        TearDown();
        SetUp();
        const float start = Time::UnscaledTime();
        hints_->ShowSimpleHint("Gone soon");
        RunTo(start, hideAt);
        // Hide works at once in each of the three phases: the layer and the notification are both
        // off before another frame runs.
        hints_->Hide();
        EXPECT_FALSE(hints_->IsShow());
        EXPECT_FALSE(Note()->IsShow());
        EXPECT_EQ(hides_, 1);
        // Goes beyond the time at which the hint would have closed by itself, so a close left
        // waiting would raise the count to 2.
        RunTo(start, 5.0f);
        EXPECT_EQ(hides_, 1) << "no close ran after Hide";

        // The next hint is whole again.
        const float again = Time::UnscaledTime();
        // Shown on the same layer without a new setup, so whatever the interrupted hint left
        // behind would still be there.
        hints_->ShowSimpleHint("Again");
        RunTo(again, 0.55f);
        EXPECT_EQ(Alpha(), 1.0f);
        // A Hide in the middle of a fade must not leave the body at a partial size for the next
        // hint.
        EXPECT_EQ(Note()->Body->LocalScale(), Vector3::one);
    }
}
