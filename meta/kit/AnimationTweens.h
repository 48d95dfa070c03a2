// The kit's data-driven tweens: one editor-set TweenSettings per animated property, and
// one adapter per TweenType that plays it between two values: the value its target had
// when the adapter was made (the authored value) and the value written in the setting.
//
// Value choice of every adapter: with `inverted` false, Start is the setting's value and
// Target (or None) the authored one; with `inverted` true, the other way round.
//
// A setting's target may be the component the adapter needs (a transform, a rectangle, a
// canvas group, an image) or an object that has one. MakeAnimationTween refuses a setting
// whose target is missing or has nothing of the kind (a warning names the element and the
// entry); an adapter whose target dies later does nothing.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class Transform;
} // namespace Engine

namespace Modules::Quillon {

enum class TweenType : int { Move = 0, LocalMove = 1, AnchoredMove = 2, Rotate = 3, LocalRotate = 4, Scale = 5, Fade = 6, Color = 7 };
enum class JoinType : int { Join = 0, Append = 1 };
enum class AnimationTargetValueType : int { None = 0, Target = 1, Start = 2 };

// Start delay and easing of one tween.
struct TweenParams {
    float delay = 0.0f;
    Engine::Ease ease = Engine::Ease::Unset;
    float amplitude = 0.0f;
    float period = 0.0f;
    // Set when the ease is the custom curve.
    std::shared_ptr<const Engine::AnimationCurve> curve;

    void ApplyTo(const Engine::TweenPtr& tween) const;
};

struct TweenSettings {
    // The object animated.
    Engine::Handle<Engine::SceneObject> target;
    TweenType type = TweenType::Move;
    // Append: after everything already in the element's sequence; Join: together with the
    // tween added before it.
    JoinType joinType = JoinType::Join;
    float delay = 0.0f;     // seconds
    float duration = 0.0f;  // seconds
    // Ease::INTERNAL_Custom selects `curve`.
    Engine::Ease ease = Engine::Ease::Unset;
    Engine::AnimationCurve curve;
    bool inverted = false;
    // Fade: the alpha.
    float floatValue = 0.0f;
    // Moves (AnchoredMove uses x and y), rotations (Euler degrees), scale.
    Engine::Vector3 vectorValue;
    // Color.
    Engine::Color colorValue;
    BRIM_FIELDS(target, type, joinType, delay, duration, ease, curve, inverted, floatValue, vectorValue, colorValue)

    // Whether `ease` is one the tween library knows.
    bool HasKnownEase() const;
    // The start delay and the ease (the library's default when the number is unknown).
    TweenParams GetTweenParams() const;
};

class IAnimationTween {
public:
    virtual ~IAnimationTween() = default;
    // Starts a tween of the property from its current value to the chosen value; nullptr
    // when there is nothing left to animate.
    virtual Engine::TweenPtr Animate(AnimationTargetValueType type) = 0;
    // Writes the chosen value at once.
    virtual void ForceSetTargetValue(AnimationTargetValueType type) = 0;
};

// An adapter of one setting.
class AnimationTween : public IAnimationTween {
public:
    explicit AnimationTween(const TweenSettings& settings) : settings_(settings) {}
    const TweenSettings& Settings() const { return settings_; }
    // Completes and kills the running tweens of the adapter's target.
    virtual void CompleteTargetTweens() = 0;

protected:
    template <class V>
    const V& GetTargetValueByType(AnimationTargetValueType type, const V& captured, const V& setting) const
    {
        const bool start = type == AnimationTargetValueType::Start;
        return start != settings_.inverted ? setting : captured;
    }
    Engine::TweenPtr Finish(const Engine::TweenPtr& tween) const;

    TweenSettings settings_;
};

// One adapter per TweenType; each captures the authored value when made.
class MoveAnimationTween final : public AnimationTween {
public:
    MoveAnimationTween(const TweenSettings& settings, Engine::Transform* transform);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Transform> transform_;
    Engine::Vector3 captured_;
};

class LocalMoveAnimationTween final : public AnimationTween {
public:
    LocalMoveAnimationTween(const TweenSettings& settings, Engine::Transform* transform);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Transform> transform_;
    Engine::Vector3 captured_;
};

class AnchoredMoveAnimationTween final : public AnimationTween {
public:
    AnchoredMoveAnimationTween(const TweenSettings& settings, Engine::RectTransform* rect);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::RectTransform> rect_;
    Engine::Vector2 captured_;
};

class RotateAnimationTween final : public AnimationTween {
public:
    RotateAnimationTween(const TweenSettings& settings, Engine::Transform* transform);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Transform> transform_;
    Engine::Vector3 captured_;
};

class LocalRotateAnimationTween final : public AnimationTween {
public:
    LocalRotateAnimationTween(const TweenSettings& settings, Engine::Transform* transform);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Transform> transform_;
    Engine::Vector3 captured_;
};

class ScaleAnimationTween final : public AnimationTween {
public:
    ScaleAnimationTween(const TweenSettings& settings, Engine::Transform* transform);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Transform> transform_;
    Engine::Vector3 captured_;
};

// The canvas group is not interactable while the fade plays.
class FadeAnimationTween final : public AnimationTween {
public:
    FadeAnimationTween(const TweenSettings& settings, Engine::CanvasGroup* group);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::CanvasGroup> group_;
    float captured_ = 0.0f;
};

class ColorAnimationTween final : public AnimationTween {
public:
    ColorAnimationTween(const TweenSettings& settings, Engine::Image* image);
    Engine::TweenPtr Animate(AnimationTargetValueType type) override;
    void ForceSetTargetValue(AnimationTargetValueType type) override;
    void CompleteTargetTweens() override;

private:
    Engine::Handle<Engine::Image> image_;
    Engine::Color captured_;
};

// The adapter of a setting, or nullptr (with a warning naming `owner` and the entry) when
// its target is missing or has nothing of the kind its type animates.
std::unique_ptr<AnimationTween> MakeAnimationTween(const TweenSettings& settings, const std::string& owner, int entry);

} // namespace Modules::Quillon
