/*
 * Builds the UI's tweens (fades, slides, pulses, card flips), wires buttons and toggles for
 * effects and click signals, and computes pivots and hint positions. The animation methods start
 * from the current state of the objects and return the tween, with the caller's callback set on
 * its completion. Code that runs later, in callbacks and subscriptions, holds handles and looks
 * the object up again, because it may be destroyed in between. Card flips also share two flags on
 * the FlipRoot, which FlipAndBack, the flip callbacks and the timer use to agree on what may
 * start.
 */
#include "ui/core/UiViewExtensions.h"

#include "engine/core/GameObject.h"
#include "engine/di/SignalBus.h"
#include "engine/log/Debug.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTweens.h"
#include "game/services/core/ISoundService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/FlipRoot.h"
#include "ui/core/UiSignals.h"
#include "ui/core/UiView.h"

namespace Pellik::UiEffects {

using Engine::Handle;
using Engine::RectTransform;
using Engine::SequencePtr;
using Engine::TweenPtr;
using Engine::Tweens;
using Engine::Vector2;
using Engine::Vector3;

namespace TransformTweens = Engine::TransformTweens;

namespace {

// These values serve both the fade-in of a view and the click effect of a button, so a change here
// alters both.
const Vector3 kPunch(0.05f, 0.05f, 0.05f);
constexpr float kPunchDuration = 0.5f;
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1.0f;

template <class T>
T* Required(T* value, const char* name)
{
    // Returns the pointer it was given, so that a check can stand inside a larger expression.
    if (!value) throw Engine::ArgumentNullException(name);
    return value;
}

void Finish(const Engine::TweenPtr& tween, UiViewExtensions::Callback complete, const UiView* view)
{
    if (complete) tween->OnComplete(std::move(complete));
    // Without a view the tween gets no link, so its lifetime is then the caller's concern.
    if (view) tween->SetLink(view->GetGameObject());
}

// The click sound must not cost the click its signal: a sound that cannot play is logged.
void PlayClickSound()
{
    try {
        // A missing sound service is no error: the click goes on silently.
        if (auto sound = Brimrock::Services::ServicesHub::Instance().SoundService())
            sound->PlaySound("button_click", Vector3::zero);
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
    }
}

Engine::CanvasGroup* GroupOf(UiViewCanvasGroup* view)
{
    Required(view, "view");
    Engine::CanvasGroup* group = view->CanvasGroup.Get();
    // The handle is empty both when the field was not set and when its object is gone; either way
    // the caller gets the view's name in the error.
    if (!group) throw Engine::ArgumentException("The view '" + view->Name() + "' has no CanvasGroup", "view");
    return group;
}

RectTransform* BodyOf(UiViewCanvasGroup* view)
{
    Required(view, "view");
    RectTransform* body = view->Body.Get();
    if (!body) throw Engine::ArgumentException("The view '" + view->Name() + "' has no Body", "view");
    return body;
}

void SetFlipFlags(const Handle<FlipRoot>& handle, bool inProcess, bool backShowing)
{
    // The flags are set when a flip ends, and by then the card may have been destroyed.
    if (FlipRoot* flip = handle.Get()) {
        flip->IsInFlipAnimationProcess = inProcess;
        flip->IsFlipBackAnimationFlag = backShowing;
    }
}

// One half shrinks to a line, the other side takes its place and grows back.
SequencePtr Flip(FlipRoot* flipRoot, bool toBack, UiViewExtensions::Callback complete)
{
    Required(flipRoot, "flipRoot");
    RectTransform* front = flipRoot->RootFront.Get();
    RectTransform* back = flipRoot->RootBack.Get();
    if (!front || !back)
        throw Engine::ArgumentException("The card '" + flipRoot->Name() + "' needs RootFront and RootBack", "flipRoot");
    RectTransform* from = toBack ? front : back;
    RectTransform* to = toBack ? back : front;
    auto sequence = Tweens::Sequence();
    // Each half takes DurationFlipAnimation, so a whole flip lasts twice that.
    sequence->Append(TransformTweens::ScaleY(from, 0.0f, UiViewExtensions::DurationFlipAnimation));
    // The swap happens when the first side has shrunk to a line, which hides the change. Both
    // sides are looked up again because this runs after the first half.
    sequence->AppendCallback([fromHandle = Handle<RectTransform>(from), toHandle = Handle<RectTransform>(to)] {
        RectTransform* shown = toHandle.Get();
        RectTransform* hidden = fromHandle.Get();
        if (shown) shown->GetGameObject()->SetActive(true);
        if (hidden) hidden->GetGameObject()->SetActive(false);
        // The incoming side may still have full height, or height 0 from an earlier flip away from
        // it. Setting Y to 0 makes the second half grow from a line in both cases.
        if (shown) shown->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
    });
    sequence->Append(TransformTweens::ScaleY(to, 1.0f, UiViewExtensions::DurationFlipAnimation));
    if (complete) sequence->OnComplete(std::move(complete));
    sequence->SetLink(flipRoot->GetGameObject());
    return sequence;
}

} // namespace

// ------------------------------------------------------------------ fades

SequencePtr UiViewExtensions::FadeIn(UiView* view, RectTransform* rect, Engine::CanvasGroup* canvasGroup,
                                     Callback complete)
{
    Required(rect, "rect");
    Required(canvasGroup, "canvasGroup");
    // The opacity drops at once, before the tween's first step, so the view does not flash at its
    // old opacity.
    canvasGroup->SetAlpha(0.0f);
    auto sequence = Tweens::Sequence();
    sequence->Append(TransformTweens::PunchScale(rect, kPunch, kPunchDuration, kPunchVibrato, kPunchElasticity));
    // Join runs the fade beside the punch instead of after it, so the callback waits for the
    // longer of the two.
    sequence->Join(Engine::UiTweens::Fade(canvasGroup, 1.0f, FadeTime));
    // The tween runs on unscaled time, so a view can still appear while the game's time scale is
    // 0.
    sequence->SetUpdate(true);
    Finish(sequence, std::move(complete), view);
    return sequence;
}

SequencePtr UiViewExtensions::FadeIn(UiViewCanvasGroup* view, Callback complete)
{
    // Both parts are checked before any change is made: a view without a Body or a CanvasGroup
    // throws with its opacity untouched.
    return FadeIn(view, BodyOf(view), GroupOf(view), std::move(complete));
}

TweenPtr UiViewExtensions::FadeOut(UiViewCanvasGroup* view, float duration, Callback complete)
{
    return FadeOut(view, GroupOf(view), duration, std::move(complete));
}

TweenPtr UiViewExtensions::FadeOut(UiViewCanvasGroup* view, Callback complete)
{
    return FadeOut(view, GroupOf(view), DefaultFadeOutTime, std::move(complete));
}

TweenPtr UiViewExtensions::FadeOut(UiView* view, Engine::CanvasGroup* canvasGroup, Callback complete)
{
    return FadeOut(view, canvasGroup, DefaultFadeOutTime, std::move(complete));
}

TweenPtr UiViewExtensions::FadeOut(UiView* view, Engine::CanvasGroup* canvasGroup, float fadeTime, Callback complete)
{
    Required(canvasGroup, "canvasGroup");
    // The object stays active at opacity 0, so hiding it is left to the caller, for instance in
    // `complete`. UiView::Show later sets the opacity of a canvas-group view back to 1.
    TweenPtr tween = Engine::UiTweens::Fade(canvasGroup, 0.0f, fadeTime);
    tween->SetUpdate(true);
    Finish(tween, std::move(complete), view);
    return tween;
}

// ------------------------------------------------------------------ buttons

void UiViewExtensions::EnableButtonEffects(UiView* view) { EnableButtonEffects(Required(view, "view")->GetGameObject()); }

void UiViewExtensions::EnableButtonEffects(Engine::GameObject* object)
{
    Required(object, "object");
    // Inactive buttons are included, so those shown later have the effect too, unlike in
    // AddSignalClick.
    for (Engine::Button* button : object->GetComponentsInChildren<Engine::Button>(true)) AddEffectOnButton(button);
}

void UiViewExtensions::AddEffectOnButton(Engine::Button* button)
{
    Required(button, "button");
    Handle<Engine::Button> handle(button);
    auto subscription = button->OnPointerClickAsObservable()->Subscribe([handle](const Engine::PointerEventData&) {
        Engine::Button* live = handle.Get();
        // The pointer stream does not settle whether the button may be used, so that is tested
        // here. A button disabled by a presenter's Lock(true) therefore does not punch.
        if (!live || !live->Enabled() || !live->IsInteractable()) return;
        Engine::Transform* transform = live->GetTransform();
        // A second click can come in the middle of a punch. The running tween is stopped and the
        // scale put back to 1 first; otherwise the new punch would start from a scale such as 1.03
        // and take that as its rest. Buttons with this effect must therefore rest at scale 1.
        Tweens::Kill(transform);
        transform->SetLocalScale(Vector3::one);
        TransformTweens::PunchScale(transform, kPunch, kPunchDuration, kPunchVibrato, kPunchElasticity)
            ->SetUpdate(true)
            ->OnComplete([target = Handle<Engine::Transform>(transform)] {
                // Ends on exactly 1, whatever rounding the punch leaves behind.
                if (Engine::Transform* t = target.Get()) t->SetLocalScale(Vector3::one);
            });
    });
    // The subscription is tied to the button itself, so it ends with it.
    Engine::AddTo(subscription, static_cast<Engine::Component*>(button));
}

void UiViewExtensions::AddSignalClick(UiView* view, const std::shared_ptr<Engine::SignalBus>& signalBus)
{
    Engine::GameObject* object = Required(view, "view")->GetGameObject();
    // The subscriptions do not keep the bus alive. With a null or expired bus, a button click
    // still plays its sound but fires nothing.
    std::weak_ptr<Engine::SignalBus> bus = signalBus;
    // Takes what is active at this moment; items that a UiCollection adds later are wired by its
    // AddItem. Nothing marks a button as wired, so calling this twice for the same view makes one
    // click sound and fire twice.
    for (Engine::Button* button : object->GetComponentsInChildren<Engine::Button>(false)) {
        Handle<Engine::Button> handle(button);
        // The subscription belongs to the view's object rather than to the button, so the handle
        // is checked in case the button went first.
        Engine::AddTo(button->OnClickAsObservable()->Subscribe([handle, bus] {
            Engine::Button* live = handle.Get();
            if (!live) return;
            PlayClickSound();
            if (auto b = bus.lock()) b->Fire(SignalButtonClick{Handle<RectTransform>(live->GetRectTransform())});
        }),
                      object);
    }
    for (Engine::Toggle* toggle : object->GetComponentsInChildren<Engine::Toggle>(false)) {
        Handle<Engine::Toggle> handle(toggle);
        // Toggles fire on the pointer click without asking whether they are interactable, and play
        // no click sound here.
        Engine::AddTo(toggle->OnPointerClickAsObservable()->Subscribe([handle, bus](const Engine::PointerEventData&) {
            Engine::Toggle* live = handle.Get();
            if (!live) return;
            if (auto b = bus.lock()) b->Fire(SignalButtonClick{Handle<RectTransform>(live->GetRectTransform())});
        }),
                      object);
    }
}

// ------------------------------------------------------------------ slides

SequencePtr UiViewExtensions::CollapseAnimation(UiView* view, RectTransform* rect, EAnimationTarget target,
                                                Callback complete, Engine::Ease ease)
{
    Required(rect, "rect");
    const Engine::Rect area = rect->GetRect();
    const Vector2 at = rect->AnchoredPosition();
    Vector2 end;
    switch (target) {
    // The ends are absolute anchored positions, not offsets, so they suit a rectangle that rests
    // at 0 on the moving axis. With a width of 400, Left ends at x = -520 and Right at x = 520;
    // with a height of 300, Up ends at y = 300. The other axis keeps its value.
    case EAnimationTarget::Left: end = Vector2(-1.3f * area.width, at.y); break;
    case EAnimationTarget::Right: end = Vector2(1.3f * area.width, at.y); break;
    case EAnimationTarget::Up: end = Vector2(at.x, area.height); break;
    case EAnimationTarget::Down: end = Vector2(at.x, -area.height); break;
    // Thrown before the sequence is made, so a bad target leaves no tween behind.
    default: throw Engine::ArgumentOutOfRangeException("target");
    }
    auto sequence = Tweens::Sequence();
    sequence->Append(Engine::UiTweens::AnchorPos(rect, end, ExpandTime)->SetEase(ease));
    Finish(sequence, std::move(complete), view);
    return sequence;
}

SequencePtr UiViewExtensions::ExpandAnimation(UiView* view, RectTransform* rect, EAnimationTarget target,
                                              Callback complete, Engine::Ease ease)
{
    Required(rect, "rect");
    const Vector2 at = rect->AnchoredPosition();
    float width = rect->GetRect().width;
    if (view)
        if (auto* safeArea = view->GetComponentInChildren<Engine::SafeAreaFitter>(false))
            width += safeArea->UnsafeMargins().x;
    Vector2 end;
    switch (target) {
    case EAnimationTarget::Left:
        // The target names the direction of travel, not the side the panel comes from: Left starts
        // at +width and moves left to 0, Right starts at -width and moves right.
        rect->SetAnchoredPosition(Vector2(width, at.y));
        end = Vector2(0.0f, at.y);
        break;
    case EAnimationTarget::Right:
        rect->SetAnchoredPosition(Vector2(-width, at.y));
        end = Vector2(0.0f, at.y);
        break;
    case EAnimationTarget::Up:
    // No start position is set for the vertical targets: the slide begins wherever the rectangle
    // is now, for example where CollapseAnimation left it, and ends at y = 0.
    case EAnimationTarget::Down: end = Vector2(at.x, 0.0f); break;
    default: throw Engine::ArgumentOutOfRangeException("target");
    }
    auto sequence = Tweens::Sequence();
    sequence->Append(Engine::UiTweens::AnchorPos(rect, end, ExpandTime)->SetEase(ease));
    Finish(sequence, std::move(complete), view);
    return sequence;
}

// ------------------------------------------------------------------ pulses and presses

SequencePtr UiViewExtensions::Pulsating(RectTransform* rect, int count, Callback complete)
{
    Required(rect, "rect");
    auto sequence = Tweens::Sequence();
    sequence->Append(TransformTweens::Scale(rect, 1.1f, 0.2f));
    sequence->Append(TransformTweens::Scale(rect, 1.0f, 0.3f));
    // Each pulse starts the next from its completion: a count of 3 plays with 3, 2 and 1 left, 1.5
    // seconds in all, and then calls `complete`. A count of 0 or less still plays one pulse. If
    // the rectangle is gone while pulses remain, the chain stops without calling `complete`. The
    // sequence returned to the caller covers just the first pulse.
    sequence->OnComplete([handle = Handle<RectTransform>(rect), count, complete = std::move(complete)] {
        if (count - 1 > 0) {
            if (RectTransform* live = handle.Get()) Pulsating(live, count - 1, complete);
        } else if (complete) {
            complete();
        }
    });
    return sequence;
}

SequencePtr UiViewExtensions::ButtonPressAnim(Engine::Image* image)
{
    Engine::Transform* transform = Required(image, "image")->GetTransform();
    auto sequence = Tweens::Sequence();
    sequence->Append(TransformTweens::Scale(transform, 0.9f, 0.2f));
    // Ends at scale 1 rather than at the scale the image had before, so the image should rest at
    // 1.
    sequence->Append(TransformTweens::Scale(transform, 1.0f, 0.1f));
    return sequence;
}

// ------------------------------------------------------------------ flips

SequencePtr UiViewExtensions::FlipFrontToBack(FlipRoot* flipRoot, Callback complete)
{
    return Flip(flipRoot, true, std::move(complete));
}

SequencePtr UiViewExtensions::FlipBackToFront(FlipRoot* flipRoot, Callback complete)
{
    return Flip(flipRoot, false, std::move(complete));
}

SequencePtr UiViewExtensions::RunAnimationFlipFrontToBack(FlipRoot* flipRoot)
{
    // The flags change when the flip has finished: no flip in process, back showing.
    return FlipFrontToBack(flipRoot, [handle = Handle<FlipRoot>(flipRoot)] { SetFlipFlags(handle, false, true); });
}

SequencePtr UiViewExtensions::RunAnimationFlipBackToFront(FlipRoot* flipRoot)
{
    return FlipBackToFront(flipRoot, [handle = Handle<FlipRoot>(flipRoot)] { SetFlipFlags(handle, false, false); });
}

TweenPtr UiViewExtensions::StartBackFlipTimer(FlipRoot* flipRoot)
{
    Required(flipRoot, "flipRoot");
    TweenPtr timer = Tweens::DelayedCall(
        DurationShowRootBack,
        [handle = Handle<FlipRoot>(flipRoot)] {
            FlipRoot* flip = handle.Get();
            // Rechecks the card when the time is up: one already turned to its front, or in the
            // middle of a flip marked as in process, is left alone.
            if (flip && !flip->IsInFlipAnimationProcess && flip->IsFlipBackAnimationFlag) RunAnimationFlipBackToFront(flip);
        },
        false);
    timer->SetLink(flipRoot->GetGameObject());
    return timer;
}

void UiViewExtensions::FlipAndBack(FlipRoot* flipRoot)
{
    Required(flipRoot, "flipRoot");
    // Calls made during a flip are dropped, not queued; the flip's completion callback clears the
    // flag.
    if (flipRoot->IsInFlipAnimationProcess) return;
    flipRoot->IsInFlipAnimationProcess = true;
    if (flipRoot->IsFlipBackAnimationFlag) {
        RunAnimationFlipBackToFront(flipRoot);
    } else {
        // The timer starts together with the flip, so its delay includes the flip.
        // DurationShowRootBack must be longer than two DurationFlipAnimation halves: if the timer
        // fires before the flip is done, it does nothing and the card stays on its back.
        StartBackFlipTimer(flipRoot);
        RunAnimationFlipFrontToBack(flipRoot);
    }
}

// ------------------------------------------------------------------ positions

Vector2 UiViewExtensions::GetPivotFromDirectionTarget(EPivotTarget pivotTarget)
{
    switch (pivotTarget) {
    case EPivotTarget::Left: return Vector2(0.0f, 0.5f);
    case EPivotTarget::Right: return Vector2(1.0f, 0.5f);
    case EPivotTarget::Up: return Vector2(0.5f, 1.0f);
    case EPivotTarget::Down: return Vector2(0.5f, 0.0f);
    case EPivotTarget::Center: return Vector2(0.5f, 0.5f);
    }
    // Reached by a value outside the enumerators. As the switch has no default, a compiler can
    // warn when a new enumerator is not handled.
    throw Engine::ArgumentOutOfRangeException("pivotTarget");
}

Vector3 UiViewExtensions::GetHintPosition(RectTransform* rect, EPivotTarget pivotTarget, float scaleFactor)
{
    Required(rect, "rect");
    const Engine::Rect area = rect->GetRect();
    const Vector2 pivot = rect->Pivot();
    // The offsets follow the rectangle's own axes, so the points of a rotated rectangle turn with
    // it.
    const Vector3 up = rect->Up();
    const Vector3 right = rect->Right();
    const float halfWidth = area.width * 0.5f * scaleFactor;
    const float halfHeight = area.height * 0.5f * scaleFactor;
    // Moves from the pivot to the middle. With width 200, scaleFactor 2 and pivot x = 0, halfWidth
    // is 200 and the centre lies 200 to the right of the position; Left then gives the position
    // itself and Right a point 400 along. A pivot of 0.5 makes the shift 0.
    const Vector3 centre = rect->Position() + up * (halfHeight * (1.0f - 2.0f * pivot.y)) +
                           right * (halfWidth * (1.0f - 2.0f * pivot.x));
    switch (pivotTarget) {
    case EPivotTarget::Left: return centre - right * halfWidth;
    case EPivotTarget::Right: return centre + right * halfWidth;
    case EPivotTarget::Up: return centre + up * halfHeight;
    case EPivotTarget::Down: return centre - up * halfHeight;
    case EPivotTarget::Center: return centre;
    }
    throw Engine::ArgumentOutOfRangeException("pivotTarget");
}

} // namespace Pellik::UiEffects
