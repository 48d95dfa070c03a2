// Dynamic elements: the eight adapters between authored and set values, sequences built by
// Append and Join, eases, the show and hide transitions with their waits and fades, and the
// entries that are skipped.
#include "KitFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "meta/kit/DynamicElement.h"
#include "meta/kit/DynamicElementsSequence.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Modules::Quillon;
using KitTesting::KitTest;

namespace {

// The kit's settings, not the tween engine's defaults of the same name.
using TweenSettings = Modules::Quillon::TweenSettings;

// Fills the fields nearly every case needs; delay, inverted, curve, floatValue and colorValue keep
// their defaults, so a test of a fade, a colour or a wait has to set those itself. Linear as the
// default ease makes the value at half time the plain mean of both ends.
TweenSettings Setting(SceneObject* target, TweenType type, float duration, const Vector3& value,
                      JoinType join = JoinType::Append, Ease ease = Ease::Linear)
{
    TweenSettings s;
    s.target = target;
    s.type = type;
    s.duration = duration;
    s.vectorValue = value;
    s.joinType = join;
    s.ease = ease;
    return s;
}

// Compares each axis on its own, so the tolerance is a box and not a distance. It is for values
// read in mid-tween; where a tween has ended, several tests ask for exact equality instead.
bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-3f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

class DynamicElementTest : public KitTest {
protected:
    // An element whose adapters are made now.
    DynamicElement* Element(const std::string& name, std::vector<TweenSettings> settings)
    {
        auto* element = GameObject::Create(name)->AddComponent<DynamicElement>();
        // The settings have to be in place before Initialize, which builds the adapters from them
        // and captures each target's present value as the authored one. Targets must therefore be
        // posed before this helper is called.
        element->animationsSettings = std::move(settings);
        element->Initialize();
        return element;
    }
    // A sequence whose creation hook runs once its lists are filled.
    DynamicElementsSequence* Sequence(const std::function<void(DynamicElementsSequence&)>& fill)
    {
        GameObject* go = GameObject::Create("Screen");
        // The component is added to an inactive object, so its creation hook waits for the
        // SetActive(true) below. Without this the hook would run on empty lists, before fill has
        // had its turn.
        go->SetActive(false);
        auto* sequence = go->AddComponent<DynamicElementsSequence>();
        fill(*sequence);
        go->SetActive(true);
        // Each announcement adds one entry with its time, so a test can check both how often and
        // when it came.
        sequence->OnUiItemShown.Connect([this] { shown.push_back(Now()); });
        sequence->OnUiItemHidden.Connect([this] { hidden.push_back(Now()); });
        return sequence;
    }
    Transform* Object(const std::string& name, const Vector3& position = Vector3::zero)
    {
        Transform* t = GameObject::Create(name)->GetTransform();
        t->SetPosition(position);
        return t;
    }

    std::vector<double> shown;
    std::vector<double> hidden;
};

// All eight adapters run through one loop: jump to the set value, meet the mean at half time, end
// at the authored value. The parent stands at x = 10, so an adapter that mixed up local and world
// space would be off by 10.
TEST_F(DynamicElementTest, EachAdapterJumpsToItsStartValueAndTweensToItsTarget)
{
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform* parent = Object("Parent", {10.0f, 0.0f, 0.0f});
    struct Case {
        TweenType type;
        // The value read from the target; the set value; the authored value.
        std::function<Vector3()> read;
        Vector3 setting;
        Vector3 authored;
        // The table passes transforms, components and game objects alike, so the adapters also
        // have to find the part they need from whichever kind of object they are given.
        SceneObject* target;
    };
    Transform* mover = Object("Mover", {1.0f, 1.0f, 1.0f});
    Transform* local = Object("Local");
    local->SetParent(parent, false);
    local->SetLocalPosition({1.0f, 0.0f, 0.0f});
    auto* rect = GameObject::CreateWithTransform<RectTransform>("Rect", canvasObject->GetTransform())
                     ->GetTransform();
    auto* anchored = static_cast<RectTransform*>(rect);
    anchored->SetAnchoredPosition({5.0f, 6.0f});
    Transform* spinner = Object("Spinner");
    Transform* localSpinner = Object("LocalSpinner");
    localSpinner->SetParent(parent, false);
    Transform* grower = Object("Grower");
    auto* group = GameObject::Create("Group")->AddComponent<CanvasGroup>();
    // The authored alpha lies between 0 and 1, so a fade that ended at a fixed 1 would be noticed.
    // From the set value 1 the half-time value is (1 + 0.25) / 2 = 0.625.
    group->alpha = 0.25f;
    auto* image = GameObject::CreateWithTransform<RectTransform>("Image", canvasObject->GetTransform())->AddComponent<Image>();
    image->color = Color(1.0f, 0.0f, 0.0f, 1.0f);

    const Case cases[] = {
        {TweenType::Move, [&] { return mover->Position(); }, {100, 0, 0}, {1, 1, 1}, mover},
        {TweenType::LocalMove, [&] { return local->LocalPosition(); }, {0, 4, 0}, {1, 0, 0}, local->GetGameObject()},
        {TweenType::AnchoredMove, [&] { auto p = anchored->AnchoredPosition(); return Vector3(p.x, p.y, 0); },
         {-50, 20, 99}, {5, 6, 0}, anchored},
        {TweenType::Rotate, [&] { return spinner->EulerAngles(); }, {0, 90, 0}, {0, 0, 0}, spinner},
        {TweenType::LocalRotate, [&] { return localSpinner->LocalEulerAngles(); }, {0, 0, 45}, {0, 0, 0}, localSpinner},
        {TweenType::Scale, [&] { return grower->LocalScale(); }, {3, 3, 3}, {1, 1, 1}, grower},
        {TweenType::Fade, [&] { return Vector3(group->alpha, 0, 0); }, {1, 0, 0}, {0.25f, 0, 0}, group->GetGameObject()},
        {TweenType::Color, [&] { return Vector3(image->color.r, image->color.g, image->color.b); }, {0, 1, 0}, {1, 0, 0}, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TweenSettings s = Setting(c.target, c.type, 1.0f, c.setting);
        // A fade takes its set value from floatValue and a colour from colorValue, while the other
        // types use vectorValue. Filling all three from the same numbers lets one loop serve every
        // type.
        s.floatValue = c.setting.x;
        s.colorValue = Color(c.setting.x, c.setting.y, c.setting.z, 1.0f);
        // An anchored position has only x and y, and its read function returns 0 for z. The 99 in
        // the table is therefore left out of the expected value.
        const Vector3 expectedSetting = c.type == TweenType::AnchoredMove ? Vector3(c.setting.x, c.setting.y, 0) : c.setting;
        DynamicElement* element = Element("Element", {s});
        // The jump to the set value happens inside this call, so the check after it needs no
        // frame.
        element->StartAnimationFromStartValue();
        EXPECT_TRUE(Near(c.read(), expectedSetting));
        // A frame lasts 0.125 s, so four frames are half of the one-second tween. The move then
        // stands at (100 + 1) / 2 = 50.5 on x and at 0.5 on y.
        Frames(4);
        EXPECT_TRUE(Near(c.read(), (expectedSetting + c.authored) * 0.5f)) << c.read().x << " " << c.read().y;
        Frames(4);
        EXPECT_TRUE(Near(c.read(), c.authored));
    }
}

TEST_F(DynamicElementTest, AMoveRunBySequenceGoesBetweenTheSetValueAndTheAuthoredOne)
{
    struct Case {
        bool inverted;
        Vector3 first;
        Vector3 last;
    };
    const Vector3 offScreen{-2000.0f, 0.0f, 0.0f};
    const Vector3 authored{0.0f, 5.0f, 0.0f};
    // Inverted swaps the two ends: the plain case comes in from off screen, the inverted one
    // leaves for it. Each pass builds its own panel, because the authored value is captured from
    // the panel's position.
    for (const Case& c : {Case{false, offScreen, authored}, Case{true, authored, offScreen}}) {
        SCOPED_TRACE(c.inverted);
        Transform* panel = Object("Panel", authored);
        TweenSettings s = Setting(panel, TweenType::Move, 0.5f, offScreen);
        s.inverted = c.inverted;
        DynamicElement* element = Element("Slide", {s});
        // An entry holds the element, its own delay and its loop count; here that is no delay and
        // one run.
        Sequence([&](DynamicElementsSequence& seq) { seq.showDynamicElementDelays = {{element, 0.0f, 1}}; })
            ->PlayShowTransition();
        EXPECT_EQ(panel->Position(), c.first);
        // Two frames are 0.25 s of 0.5 s, so the panel is at (-1000, 2.5, 0) in both cases.
        Frames(2);
        EXPECT_TRUE(Near(panel->Position(), (c.first + c.last) * 0.5f));
        Frames(2);
        EXPECT_EQ(panel->Position(), c.last);
        // Two more frames show that a single run neither repeats nor springs back after its end.
        Frames(2);
        EXPECT_EQ(panel->Position(), c.last);
    }
}

TEST_F(DynamicElementTest, AppendPlaysAfterWhatCameBeforeAndJoinPlaysAlongside)
{
    for (JoinType second : {JoinType::Append, JoinType::Join}) {
        SCOPED_TRACE(static_cast<int>(second));
        Transform* a = Object("A");
        Transform* b = Object("B");
        DynamicElement* element = Element("Pair", {Setting(a, TweenType::Move, 0.5f, {4, 0, 0}),
                                                   Setting(b, TweenType::Move, 0.5f, {8, 0, 0}, second)});
        int completions = 0;
        element->OnSequenceComplete.Connect([&](DynamicElement* e) {
            EXPECT_EQ(e, element);
            ++completions;
        });
        // Puts both targets at their set values, 4 and 8, without a tween. Animate then leads them
        // back to the authored zero captured when the element was made.
        element->ForceSetTargetValue(AnimationTargetValueType::Start);
        element->Animate(AnimationTargetValueType::Target);
        // After 0.5 s the first tween is done. An appended second one is only about to start and
        // still stands at 8, while a joined one ran at the same time and is at zero.
        Frames(4);
        EXPECT_EQ(a->Position(), Vector3::zero);
        EXPECT_EQ(b->Position(), second == JoinType::Join ? Vector3::zero : Vector3(8, 0, 0));
        // The completion belongs to the whole sequence: a joined pair lasts 0.5 s, an appended
        // pair 1 s. The check after four more frames also shows that it does not come a second
        // time.
        EXPECT_EQ(completions, second == JoinType::Join ? 1 : 0);
        Frames(4);
        EXPECT_EQ(b->Position(), Vector3::zero);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(DynamicElementTest, TheShowWaitCountsFiniteEntriesOnlyAndRunsInRealTime)
{
    Transform* t = Object("T");
    // The full duration includes the delay of an entry: 0.3 s for the move, then 0.1 s of delay
    // and 0.1 s of scaling, 0.5 s in all.
    DynamicElement* half = Element("Half", {Setting(t, TweenType::Move, 0.3f, {1, 0, 0}),
                                           [&] {
                                               TweenSettings s = Setting(t, TweenType::Scale, 0.1f, {2, 2, 2});
                                               s.delay = 0.1f;
                                               return s;
                                           }()});
    // It becomes endless through the loop count -1 in the list below; the element itself has an
    // ordinary duration of 0.25 s.
    DynamicElement* endless = Element("Endless", {Setting(Object("U"), TweenType::Move, 0.25f, {1, 1, 1})});
    ASSERT_FLOAT_EQ(half->FullDuration(), 0.5f);
    DynamicElementsSequence* seq = Sequence([&](DynamicElementsSequence& s) {
        s.showDelay = 0.1f;
        s.showDynamicElementDelays = {{half, 0.2f, 1}, {endless, 0.0f, -1}};
    });
    // Screen delay 0.1, entry delay 0.2 and duration 0.5 give 0.8. The entry with loop count -1
    // has no end to wait for and adds nothing.
    EXPECT_NEAR(seq->CalculateSequenceDelay(seq->showDynamicElementDelays, seq->showDelay), 0.8f, 1e-6f);
    // With no entry of a finite, positive loop count the result is 0, and even the screen delay of
    // 5 is dropped.
    EXPECT_FLOAT_EQ(seq->CalculateSequenceDelay({{endless, 0.0f, -1}, {endless, 1.0f, 0}}, 5.0f), 0.0f);

    // The delayed call ignores the time scale: a paused game still sees the screen shown.
    Time::SetTimeScale(0.0f);
    const double start = Now();
    seq->PlayShowTransition();
    Frames(6);  // 0.75 s
    EXPECT_TRUE(shown.empty());
    // The wait of 0.8 s falls between the sixth frame at 0.75 s and the seventh at 0.875 s. The
    // announcement comes with the first frame at or past it, hence 0.875 and not 0.8.
    Frames(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(shown[0] - start, 0.875);
    Time::SetTimeScale(1.0f);
}

TEST_F(DynamicElementTest, WithTheFadeOnEachTransitionAnnouncesItselfTwice)
{
    auto* group = GameObject::Create("Group")->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    DynamicElementsSequence* seq = Sequence([&](DynamicElementsSequence& s) {
        s.canUseFade = true;
        s.fadeTime = 0.3f;
        s.hideFadeDelay = 0.15f;
        s.canvasGroup = group;
    });
    seq->PlayShowTransition();
    // After 0.25 s neither the fade nor the wait, both 0.3 s long, is over.
    Frames(2);
    EXPECT_TRUE(shown.empty());
    Frames(1);  // 0.375 s: the fade's end and the wait of 0.3 s both passed
    // The end of the fade and the end of the wait each raise the event. A listener must therefore
    // cope with being called twice for one transition.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);

    // The fade-out starts with the frame after its delay of 0.15 s and lasts 0.3 s; the
    // wait of 0.45 s ends before it.
    seq->PlayHideTransition();
    Frames(3);
    EXPECT_TRUE(hidden.empty());
    // At 0.5 s the wait of 0.45 s is over, but the fade is not. Its delay of 0.15 s was first seen
    // to have passed at 0.25 s, so it has run 0.25 s of its 0.3 s and ends with the next frame.
    Frames(1);
    EXPECT_EQ(hidden.size(), 1u);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    Frames(1);
    EXPECT_EQ(hidden.size(), 2u);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    // Without a canvas group only the wait announces.
    seq->canvasGroup.Reset();
    shown.clear();
    seq->PlayShowTransition();
    Frames(3);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DynamicElementTest, AFadingGroupTakesNoInputUntilTheFadeEnds)
{
    auto* group = GameObject::Create("Group")->AddComponent<CanvasGroup>();
    TweenSettings s = Setting(group, TweenType::Fade, 0.5f, {});
    // The set value of a fade is its start alpha; the empty vector passed above plays no part.
    s.floatValue = 0.0f;
    s.delay = 0.25f;
    DynamicElement* element = Element("FadeIn", {s});
    // The alpha drops to 0 at once although the tween still has its delay ahead, so the group does
    // not show at full alpha in the meantime.
    element->StartAnimationFromStartValue();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    Frames(1);
    EXPECT_TRUE(group->interactable);  // still in its delay
    // Four frames are 0.5 s: the delay of 0.25 s and half of the fade. Input is blocked from the
    // start of the fade itself, not from the call.
    Frames(3);
    EXPECT_FALSE(group->interactable);
    EXPECT_GT(group->alpha, 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
}

TEST_F(DynamicElementTest, EasesFollowTheCustomCurveOrFallBackToTheDefault)
{
    struct Case {
        // Kept as a number because 99 is no enumerator of Ease; it is cast only where the setting
        // is built.
        int ease;
        // The value at a quarter of the way from 0 to 10. Linear gives 2.5; OutQuad gives 1 - 0.75
        // * 0.75 = 0.4375 and so 4.375.
        Vector3 afterAQuarter;
        bool warns;
    };
    const Case cases[] = {
        {static_cast<int>(Ease::Linear), {2.5f, 0, 0}, false},
        // The curve is 1 from the start: the tween is at its end at once.
        {static_cast<int>(Ease::INTERNAL_Custom), {10.0f, 0, 0}, false},
        // Out of the library's list: the default ease (OutQuad) with a warning.
        {99, {4.375f, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        Engine::LogCapture capture;
        Transform* t = Object("Eased");
        TweenSettings s = Setting(t, TweenType::Move, 1.0f, {10, 0, 0}, JoinType::Append, static_cast<Ease>(c.ease));
        // Each case gets the constant curve, but only the custom ease reads it: the linear case
        // still comes to 2.5.
        s.curve = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
        DynamicElement* element = Element("Eased", {s});
        // The warning comes while the adapters are made, before anything plays.
        EXPECT_EQ(capture.Contains(LogType::Warning, "Eased (Modules.Quillon.DynamicElement): tween 0 has the ease 99"), c.warns);
        // Here the tween runs the other way, from the authored value to the set one.
        element->Animate(AnimationTargetValueType::Start);
        Frames(2);
        EXPECT_TRUE(Near(t->Position(), c.afterAQuarter)) << t->Position().x;
    }
}

TEST_F(DynamicElementTest, AnElementInTheShowAndTheHideListDoesNotPlayItsHide)
{
    Transform* shared = Object("Shared");
    Transform* hideOnly = Object("HideOnly");
    DynamicElement* both = Element("Both", {Setting(shared, TweenType::Move, 0.5f, {7, 0, 0})});
    DynamicElement* other = Element("Other", {Setting(hideOnly, TweenType::Move, 0.5f, {7, 0, 0})});
    DynamicElementsSequence* seq = Sequence([&](DynamicElementsSequence& s) {
        s.showDynamicElementDelays = {{both, 0.0f, 1}};
        // The first element is in both lists and the second only in this one, so one transition
        // shows both treatments. The shared element takes its set value of 7 but does not travel
        // back to zero.
        s.hideDynamicElementDelays = {{both, 0.0f, 1}, {other, 0.0f, 1}};
    });
    seq->PlayShowTransition();
    Frames(4);
    seq->PlayHideTransition();
    Frames(4);
    EXPECT_EQ(shared->Position(), Vector3(7, 0, 0));  // set to its start value, then stopped there
    EXPECT_EQ(hideOnly->Position(), Vector3::zero);
    EXPECT_EQ(hidden.size(), 1u);
}

TEST_F(DynamicElementTest, AdaptersKeepTheValueCapturedWhenTheyWereMade)
{
    Transform* t = Object("Moved", {1, 0, 0});
    DynamicElement* element = Element("Capture", {Setting(t, TweenType::Move, 0.25f, {9, 0, 0})});
    // Moves the target after the capture. The element has to return it to 1, the captured place,
    // and not to 3.
    t->SetPosition({3, 0, 0});
    element->Initialize();  // made once: no new capture
    element->Animate(AnimationTargetValueType::Target);
    Frames(2);
    EXPECT_EQ(t->Position(), Vector3(1, 0, 0));

    // A second Animate first completes the targets' tweens; Stop kills the sequence where it is.
    element->Animate(AnimationTargetValueType::Start);
    // One frame is half of the 0.25 s tween, so Stop catches the target on its way. Staying there
    // shows that Stop neither completes nor rewinds.
    Frames(1);
    const Vector3 halfway = t->Position();
    element->Stop();
    Frames(2);
    EXPECT_EQ(t->Position(), halfway);
    EXPECT_FALSE(element->TweensSequence()->IsActive());
}

TEST_F(DynamicElementTest, EntriesWithoutAFitTargetAreSkippedWithAWarning)
{
    Engine::LogCapture capture;
    Transform* t = Object("Plain");
    GameObject* gone = GameObject::Create("Gone");
    std::vector<TweenSettings> settings = {Setting(nullptr, TweenType::Move, 0.5f, {1, 0, 0}),
                                           Setting(t, TweenType::Fade, 0.5f, {}),
                                           Setting(gone, TweenType::Scale, 0.5f, {2, 2, 2}),
                                           Setting(t, TweenType::Move, 0.5f, {6, 0, 0})};
    // The settings were filled while this object lived, so the third entry names a destroyed
    // target where the first names none. Both are reported as missing.
    DestroyImmediate(gone);
    DynamicElement* element = Element("Broken", settings);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Broken (Modules.Quillon.DynamicElement): tween 0 is skipped: its target is missing"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "tween 1 is skipped: Plain (Engine.Transform) has no canvas group"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "tween 2 is skipped: its target is missing"));
    element->StartAnimationFromStartValue();
    EXPECT_EQ(t->Position(), Vector3(6, 0, 0));
    // Skipped entries take up no time. With their 0.5 s each still in the sequence, the one valid
    // move would start only after 1.5 s and could not be at zero by now.
    Frames(4);
    EXPECT_EQ(t->Position(), Vector3::zero);

    // A target destroyed after the adapters were made: nothing is touched, nothing fails.
    DestroyImmediate(t->GetGameObject());
    element->StartAnimationFromStartValue();
    Frames(2);
    // Called directly to run the clean-up of an element whose target no longer exists.
    element->OnDisable();
}

} // namespace
