// The screens' shared effects: fades of a whole view, the press punch of buttons, the
// click wiring (click sound and SignalButtonClick), slides, pulses, card flips and hint
// positions.
//
// Time bases: fades and the button punch run on unscaled time, so they play during a
// pause or a slow-down; slides, pulses, presses, flips and the flip-back timer run on
// game time. Every effect returns its tween (or sequence), already playing; `complete`
// is optional and runs when the effect ends. Main thread only.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>

namespace Engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class SignalBus;
} // namespace Engine

namespace Pellik {
class UiView;
class UiViewCanvasGroup;
class FlipRoot;
} // namespace Pellik

namespace Pellik::UiEffects {

// The side a slide goes to or comes from.
enum class EAnimationTarget { Left = 0, Right = 1, Up = 2, Down = 3 };
// The side of a rectangle a hint points at.
enum class EPivotTarget { Left = 0, Right = 1, Up = 2, Down = 3, Center = 4 };

class UiViewExtensions {
public:
    using Callback = std::function<void()>;

    static constexpr float ExpandTime = 0.4f;            // slides
    static constexpr float FadeTime = 0.5f;              // fade-in
    static constexpr float DurationFlipAnimation = 0.2f; // each half of a flip
    static constexpr float DurationShowRootBack = 3.0f;  // how long a flipped card shows its back
    // The fade-out of FadeOut without a duration.
    static constexpr float DefaultFadeOutTime = 1.0f / 6.0f;

    // --- fades (unscaled) ---
    // Opacity to 0 at once, then a punch of rect's scale by 0.05 over 0.5 s (vibrato 10,
    // elasticity 1) while the opacity fades to 1 over 0.5 s.
    static Engine::SequencePtr FadeIn(UiView* view, Engine::RectTransform* rect, Engine::CanvasGroup* canvasGroup,
                                      Callback complete = {});
    // The same with the view's Body and CanvasGroup.
    static Engine::SequencePtr FadeIn(UiViewCanvasGroup* view, Callback complete = {});
    // The view's CanvasGroup to 0 over `duration`. The view stays active: a screen that
    // fades out hides itself in `complete`.
    static Engine::TweenPtr FadeOut(UiViewCanvasGroup* view, float duration, Callback complete = {});
    static Engine::TweenPtr FadeOut(UiViewCanvasGroup* view, Callback complete = {});
    static Engine::TweenPtr FadeOut(UiView* view, Engine::CanvasGroup* canvasGroup, Callback complete = {});
    static Engine::TweenPtr FadeOut(UiView* view, Engine::CanvasGroup* canvasGroup, float fadeTime, Callback complete);

    // --- buttons ---
    // AddEffectOnButton for every button in the object's tree, inactive ones included.
    static void EnableButtonEffects(UiView* view);
    static void EnableButtonEffects(Engine::GameObject* object);
    // On each pointer click while the button is enabled and interactable: its
    // transform's tweens stop (uncompleted), its scale goes to 1, and an unscaled punch of
    // 0.05 over 0.5 s plays, ending at scale 1. Lasts as long as the button; a second
    // call adds a second reaction.
    static void AddEffectOnButton(Engine::Button* button);
    // For every button active in the view's tree now: each click of it (interactable)
    // plays the sound "button_click" at the origin, then fires SignalButtonClick with its
    // rectangle. For every active toggle: each pointer click fires SignalButtonClick (no
    // sound, interactable or not). The wiring ends with the view's object. Without a bus
    // the buttons still sound.
    static void AddSignalClick(UiView* view, const std::shared_ptr<Engine::SignalBus>& signalBus);

    // --- slides (game time) ---
    // Moves rect's anchored position over 0.4 s out to the side: Left (-1.3 w, y), Right
    // (1.3 w, y), Up (x, h), Down (x, -h). Another target: ArgumentOutOfRangeException.
    static Engine::SequencePtr CollapseAnimation(UiView* view, Engine::RectTransform* rect, EAnimationTarget target,
                                                 Callback complete = {}, Engine::Ease ease = Engine::Ease::Unset);
    // Brings rect in over 0.4 s: Left from (w, y) to (0, y), Right from (-w, y) to
    // (0, y), Up and Down from where it is to (x, 0); w grows by the left unsafe margin of
    // a safe-area fitter active in the view's tree.
    static Engine::SequencePtr ExpandAnimation(UiView* view, Engine::RectTransform* rect, EAnimationTarget target,
                                               Callback complete = {}, Engine::Ease ease = Engine::Ease::Unset);

    // --- pulses and presses (game time) ---
    // Uniform scale to 1.1 over 0.2 s and back to 1 over 0.3 s, `count` times (at least
    // once); then `complete`. Returns the first pulse.
    static Engine::SequencePtr Pulsating(Engine::RectTransform* rect, int count, Callback complete = {});
    // The image's scale to 0.9 over 0.2 s, then to 1 over 0.1 s.
    static Engine::SequencePtr ButtonPressAnim(Engine::Image* image);

    // --- flips (game time) ---
    // RootFront's y scale to 0 over 0.2 s; then the back replaces the front and grows
    // from y 0 to 1 over 0.2 s; then `complete`. FlipBackToFront is the mirror image.
    static Engine::SequencePtr FlipFrontToBack(FlipRoot* flipRoot, Callback complete = {});
    static Engine::SequencePtr FlipBackToFront(FlipRoot* flipRoot, Callback complete = {});
    // The flips with the flags kept: to the back ends with the back showing, to the
    // front with neither flag.
    static Engine::SequencePtr RunAnimationFlipFrontToBack(FlipRoot* flipRoot);
    static Engine::SequencePtr RunAnimationFlipBackToFront(FlipRoot* flipRoot);
    // After 3 s: when no flip runs and the back shows, flips to the front.
    static Engine::TweenPtr StartBackFlipTimer(FlipRoot* flipRoot);
    // A tap on a card: ignored while a flip runs; turns the back to the front, or the
    // front to the back with the 3 s timer that turns it back by itself.
    static void FlipAndBack(FlipRoot* flipRoot);

    // --- positions ---
    // Left (0, 0.5), Right (1, 0.5), Up (0.5, 1), Down (0.5, 0), Center (0.5, 0.5);
    // another value: ArgumentOutOfRangeException naming "pivotTarget".
    static Engine::Vector2 GetPivotFromDirectionTarget(EPivotTarget pivotTarget);
    // The world position of rect's centre (its pivot taken into account), moved half
    // its extent towards the chosen side, sizes scaled by scaleFactor.
    static Engine::Vector3 GetHintPosition(Engine::RectTransform* rect, EPivotTarget pivotTarget, float scaleFactor);
};

} // namespace Pellik::UiEffects

namespace Pellik {

// Constants nothing reads yet.
struct UiConstants {
    static constexpr float HintPressedTime = 0.5f;
    static constexpr float UiUpdateTime = 0.5f;
};

} // namespace Pellik
