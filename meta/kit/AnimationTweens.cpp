/*
 * Builds and runs tweens for single entries of animation settings. MakeAnimationTween finds the
 * component an entry needs and creates the matching AnimationTween, whose constructor captures the
 * component's current value. Animate and ForceSetTargetValue then pass that captured value and the
 * configured one to GetTargetValueByType, the first to start a tween and the second to apply the
 * result at once. Each new tween goes through Finish, which adds the delay and easing. Targets are
 * held by handle and looked up on every call, so a target that has gone away makes these calls do
 * nothing.
 */
#include "meta/kit/AnimationTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenSettings.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "framework/common/CustomDebug.h"

namespace Modules::Quillon {

using namespace Engine;
using Corvel::CustomDebug;

// Accepts a null tween, which lets Finish pass one through. A curve takes precedence over the
// named ease, and amplitude and period are then not used.
void TweenParams::ApplyTo(const TweenPtr& tween) const
{
    if (!tween) return;
    tween->SetDelay(delay);
    if (curve) tween->SetEase(*curve);
    else tween->SetEase(ease, amplitude, period);
}

bool TweenSettings::HasKnownEase() const
{
    const int number = static_cast<int>(ease);
    // The ease is compared as a number because a stored setting can hold a value outside the enum.
    // Both ends of the range count as known.
    return number >= static_cast<int>(Ease::Unset) && number <= static_cast<int>(Ease::INTERNAL_Custom);
}

TweenParams TweenSettings::GetTweenParams() const
{
    TweenParams params;
    params.delay = delay;
    // The engine's TweenSettings is named in full because the plain name means this namespace's
    // own settings type here.
    params.amplitude = Engine::TweenSettings::defaultEaseOvershootOrAmplitude;
    params.period = Engine::TweenSettings::defaultEasePeriod;
    // The curve is copied into shared storage, so the parameters do not depend on the settings
    // object staying alive. An ease outside the known range becomes Unset and is not passed on as
    // a raw number.
    if (ease == Ease::INTERNAL_Custom) params.curve = std::make_shared<const AnimationCurve>(curve);
    else params.ease = HasKnownEase() ? ease : Ease::Unset;
    return params;
}

// Returns the tween it was given, so each Animate can create, configure and return it in one
// expression.
TweenPtr AnimationTween::Finish(const TweenPtr& tween) const
{
    settings_.GetTweenParams().ApplyTo(tween);
    return tween;
}

// --- moves ---

MoveAnimationTween::MoveAnimationTween(const TweenSettings& settings, Transform* transform)
    : AnimationTween(settings), transform_(transform), captured_(transform->Position())
{
}

// The captured position is the one read in the constructor, not the one at this call. If the
// object stood at x = 0 when this was made and has since moved to x = 5, the captured x is still
// 0. Returns null when the transform is gone, so callers must check the result.
TweenPtr MoveAnimationTween::Animate(AnimationTargetValueType type)
{
    Transform* t = transform_.Get();
    if (!t) return nullptr;
    return Finish(TransformTweens::Move(t, GetTargetValueByType(type, captured_, settings_.vectorValue), settings_.duration, false));
}

// Sets the position directly, without a tween, so duration, delay and easing play no part.
void MoveAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Transform* t = transform_.Get()) t->SetPosition(GetTargetValueByType(type, captured_, settings_.vectorValue));
}

void MoveAnimationTween::CompleteTargetTweens()
{
    // Tweens are found by their target alone, so this is not limited to the tween this object
    // started: another entry that animates the same transform is affected too.
    if (auto* target = transform_.Get()) Tweens::Kill(target, true);
}

LocalMoveAnimationTween::LocalMoveAnimationTween(const TweenSettings& settings, Transform* transform)
    : AnimationTween(settings), transform_(transform), captured_(transform->LocalPosition())
{
}

// Both the captured and the configured position are relative to the parent, so moving the parent
// does not make them stale, unlike the world positions of MoveAnimationTween.
TweenPtr LocalMoveAnimationTween::Animate(AnimationTargetValueType type)
{
    Transform* t = transform_.Get();
    if (!t) return nullptr;
    return Finish(
        TransformTweens::LocalMove(t, GetTargetValueByType(type, captured_, settings_.vectorValue), settings_.duration, false));
}

void LocalMoveAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Transform* t = transform_.Get()) t->SetLocalPosition(GetTargetValueByType(type, captured_, settings_.vectorValue));
}

void LocalMoveAnimationTween::CompleteTargetTweens()
{
    if (auto* target = transform_.Get()) Tweens::Kill(target, true);
}

AnchoredMoveAnimationTween::AnchoredMoveAnimationTween(const TweenSettings& settings, RectTransform* rect)
    : AnimationTween(settings), rect_(rect), captured_(rect->AnchoredPosition())
{
}

TweenPtr AnchoredMoveAnimationTween::Animate(AnimationTargetValueType type)
{
    RectTransform* r = rect_.Get();
    if (!r) return nullptr;
    // The setting is a three-part vector shared with the other tween types; only x and y apply
    // here, so (10, 20, 5) becomes (10, 20).
    const Vector2 setting(settings_.vectorValue.x, settings_.vectorValue.y);
    return Finish(UiTweens::AnchorPos(r, GetTargetValueByType(type, captured_, setting), settings_.duration));
}

void AnchoredMoveAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    const Vector2 setting(settings_.vectorValue.x, settings_.vectorValue.y);
    if (RectTransform* r = rect_.Get()) r->SetAnchoredPosition(GetTargetValueByType(type, captured_, setting));
}

void AnchoredMoveAnimationTween::CompleteTargetTweens()
{
    if (auto* target = rect_.Get()) Tweens::Kill(target, true);
}

// --- rotations and scale ---

RotateAnimationTween::RotateAnimationTween(const TweenSettings& settings, Transform* transform)
    : AnimationTween(settings), transform_(transform), captured_(transform->EulerAngles())
{
}

// Works on world Euler angles; the local variant below has the same shape but reads and writes
// angles relative to the parent. Capturing in one space and applying in the other would turn the
// object wrongly under a rotated parent.
TweenPtr RotateAnimationTween::Animate(AnimationTargetValueType type)
{
    Transform* t = transform_.Get();
    if (!t) return nullptr;
    return Finish(TransformTweens::Rotate(t, GetTargetValueByType(type, captured_, settings_.vectorValue), settings_.duration,
                                          RotateMode::Fast));
}

void RotateAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Transform* t = transform_.Get()) t->SetEulerAngles(GetTargetValueByType(type, captured_, settings_.vectorValue));
}

void RotateAnimationTween::CompleteTargetTweens()
{
    if (auto* target = transform_.Get()) Tweens::Kill(target, true);
}

LocalRotateAnimationTween::LocalRotateAnimationTween(const TweenSettings& settings, Transform* transform)
    : AnimationTween(settings), transform_(transform), captured_(transform->LocalEulerAngles())
{
}

TweenPtr LocalRotateAnimationTween::Animate(AnimationTargetValueType type)
{
    Transform* t = transform_.Get();
    if (!t) return nullptr;
    return Finish(TransformTweens::LocalRotate(t, GetTargetValueByType(type, captured_, settings_.vectorValue),
                                               settings_.duration, RotateMode::Fast));
}

void LocalRotateAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Transform* t = transform_.Get()) t->SetLocalEulerAngles(GetTargetValueByType(type, captured_, settings_.vectorValue));
}

void LocalRotateAnimationTween::CompleteTargetTweens()
{
    if (auto* target = transform_.Get()) Tweens::Kill(target, true);
}

ScaleAnimationTween::ScaleAnimationTween(const TweenSettings& settings, Transform* transform)
    : AnimationTween(settings), transform_(transform), captured_(transform->LocalScale())
{
}

// Uses the local scale throughout: for capture, tween and direct set.
TweenPtr ScaleAnimationTween::Animate(AnimationTargetValueType type)
{
    Transform* t = transform_.Get();
    if (!t) return nullptr;
    return Finish(TransformTweens::Scale(t, GetTargetValueByType(type, captured_, settings_.vectorValue), settings_.duration));
}

void ScaleAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Transform* t = transform_.Get()) t->SetLocalScale(GetTargetValueByType(type, captured_, settings_.vectorValue));
}

void ScaleAnimationTween::CompleteTargetTweens()
{
    if (auto* target = transform_.Get()) Tweens::Kill(target, true);
}

// --- UI ---

FadeAnimationTween::FadeAnimationTween(const TweenSettings& settings, CanvasGroup* group)
    : AnimationTween(settings), group_(group), captured_(group->alpha)
{
}

TweenPtr FadeAnimationTween::Animate(AnimationTargetValueType type)
{
    CanvasGroup* g = group_.Get();
    if (!g) return nullptr;
    // The callbacks copy the handle and do not capture this object or the raw pointer, because the
    // tween may still be running after either is gone. Each callback looks the group up again
    // before touching it.
    Handle<CanvasGroup> group = group_;
    TweenPtr tween = UiTweens::Fade(g, GetTargetValueByType(type, captured_, settings_.floatValue), settings_.duration);
    // The group ignores input from the start of the fade until it completes. Completion sets
    // interactable to true without consulting its earlier value.
    tween->OnStart([group] {
        if (CanvasGroup* live = group.Get()) live->interactable = false;
    });
    tween->OnComplete([group] {
        if (CanvasGroup* live = group.Get()) live->interactable = true;
    });
    return Finish(tween);
}

void FadeAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    // Changes only the alpha; interactable is switched by the tween's callbacks alone.
    if (CanvasGroup* g = group_.Get()) g->alpha = GetTargetValueByType(type, captured_, settings_.floatValue);
}

void FadeAnimationTween::CompleteTargetTweens()
{
    if (auto* target = group_.Get()) Tweens::Kill(target, true);
}

ColorAnimationTween::ColorAnimationTween(const TweenSettings& settings, Image* image)
    : AnimationTween(settings), image_(image), captured_(image->color)
{
}

// Uses the colour setting, so an entry's vector and float values have no effect here.
TweenPtr ColorAnimationTween::Animate(AnimationTargetValueType type)
{
    Image* i = image_.Get();
    if (!i) return nullptr;
    return Finish(UiTweens::ColorTo(i, GetTargetValueByType(type, captured_, settings_.colorValue), settings_.duration));
}

void ColorAnimationTween::ForceSetTargetValue(AnimationTargetValueType type)
{
    if (Image* i = image_.Get()) i->color = GetTargetValueByType(type, captured_, settings_.colorValue);
}

// The colour tween targets the image as the graphic it changes.
void ColorAnimationTween::CompleteTargetTweens()
{
    if (Image* image = image_.Get()) Tweens::Kill(static_cast<Graphic*>(image), true);
}

// --- factory ---

namespace {

// The target as a T: the component itself, or the T of the object it is (or is on).
template <class T>
T* Resolve(SceneObject* target)
{
    if (!target) return nullptr;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        // A transform is taken from the object directly and then cast, so asking for a
        // RectTransform on an object with a plain Transform gives null. Other component types are
        // looked up on the object.
        if constexpr (std::is_base_of_v<Transform, T>) return dynamic_cast<T*>(object->GetTransform());
        else return object->GetComponent<T>();
    }
    // A target that already is a T is used as it stands, which keeps the exact component chosen
    // when the object has several of that type.
    if (auto* typed = dynamic_cast<T*>(target)) return typed;
    auto* component = dynamic_cast<Component*>(target);
    if (!component) return nullptr;
    // Falls back to the component's owner: a Transform given as the target of a Fade entry leads
    // to the CanvasGroup on the same object. The recursion goes one level at most, since the owner
    // is handled by the GameObject branch or is null.
    return Resolve<T>(component->GetGameObject());
}

// Supplies the last words of the "has no" warning below; the default covers the move, rotation and
// scale types that work on a Transform.
const char* KindOf(TweenType type)
{
    switch (type) {
    case TweenType::AnchoredMove: return "rectangle";
    case TweenType::Fade: return "canvas group";
    case TweenType::Color: return "image";
    default: return "transform";
    }
}

} // namespace

// Returns null, after one warning, when the type is unknown or no fitting component is found, so
// the caller must skip null results. The owner and entry number serve only to identify the entry
// in the log.
std::unique_ptr<AnimationTween> MakeAnimationTween(const TweenSettings& settings, const std::string& owner, int entry)
{
    SceneObject* target = settings.target.Get();
    std::unique_ptr<AnimationTween> made;
    switch (settings.type) {
    case TweenType::Move:
        // The constructors read from the component at once, so each case creates its tween only
        // after Resolve has returned a non-null pointer.
        if (auto* t = Resolve<Transform>(target)) made = std::make_unique<MoveAnimationTween>(settings, t);
        break;
    case TweenType::LocalMove:
        if (auto* t = Resolve<Transform>(target)) made = std::make_unique<LocalMoveAnimationTween>(settings, t);
        break;
    case TweenType::AnchoredMove:
        if (auto* r = Resolve<RectTransform>(target)) made = std::make_unique<AnchoredMoveAnimationTween>(settings, r);
        break;
    case TweenType::Rotate:
        if (auto* t = Resolve<Transform>(target)) made = std::make_unique<RotateAnimationTween>(settings, t);
        break;
    case TweenType::LocalRotate:
        if (auto* t = Resolve<Transform>(target)) made = std::make_unique<LocalRotateAnimationTween>(settings, t);
        break;
    case TweenType::Scale:
        if (auto* t = Resolve<Transform>(target)) made = std::make_unique<ScaleAnimationTween>(settings, t);
        break;
    case TweenType::Fade:
        if (auto* g = Resolve<CanvasGroup>(target)) made = std::make_unique<FadeAnimationTween>(settings, g);
        break;
    case TweenType::Color:
        if (auto* i = Resolve<Image>(target)) made = std::make_unique<ColorAnimationTween>(settings, i);
        break;
    // Returns directly, so an unknown type is reported once and does not also produce the
    // missing-component warning, even when the target is null.
    default:
        CustomDebug::LogWarning("[DynamicElement] " + owner + ": tween " + std::to_string(entry) + " has the unknown type " +
                                std::to_string(static_cast<int>(settings.type)) + " and is skipped");
        return nullptr;
    }
    if (!made) {
        // Tells a missing target apart from one that exists but lacks the component, such as a
        // Fade entry whose object has no canvas group.
        const std::string why = target ? target->ToString() + " has no " + KindOf(settings.type) : "its target is missing";
        CustomDebug::LogWarning("[DynamicElement] " + owner + ": tween " + std::to_string(entry) + " is skipped: " + why);
    }
    return made;
}

} // namespace Modules::Quillon
