// The target marker: shows the player which enemies the heroes aim at. The presenter on
// the enemy's root counts the heroes aiming at it (CharacterEvents.OnPlayerTargetChanged)
// and drives a marker under the enemy, made on first use from the common object
// "CharacterTargetMarker" as a child of the enemy: the first aim scales it in from its
// current size; a short delay (unscaled) after the last hero leaves, it turns to its
// disabled colour and shrinks away, then is switched off. A new aim during the delay or
// the fade cancels it. Every frame, after the updates, the marker stands level at floor
// height under the enemy.
//
// The enemy asset service adds the presenter (the TargetVisual part) right after the enemy
// is assembled and registers it with the enemy's manager.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Brimrock::Combat {

// On the marker's template: its renderer and its two colours.
class CharacterTargetMarkerView final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Renderer> meshRenderer;
    Engine::Color enabledColor = Engine::Color::white;
    Engine::Color disabledColor = Engine::Color::white;
    BRIM_FIELDS(meshRenderer, enabledColor, disabledColor)

    // The "_Color" property of the marker's own material.
    void SetTargetColor(const Engine::Color& color);
    void SetEnabledColor() { SetTargetColor(enabledColor); }
    void SetDisabledColor() { SetTargetColor(disabledColor); }

    void Awake() override;

private:
    int colorId_ = 0;
};

class CharacterTargetVisualPresenter final : public Engine::MonoBehaviour {
public:
    // Stores both and reads the show duration and hide delay from the game timings.
    void Initialize(Engine::Transform* character, Engine::Transform* scaleRoot);
    // Destroys the marker (the enemy service, when it destroys the enemy).
    void DestroyCharacterTargetPosition();

    CharacterTargetMarkerView* Marker() const { return characterTargetMarker_.Get(); }
    int UsedBy() const { return usedBy_; }
    float ScaleDuration() const { return scaleDuration_; }
    float HideDelay() const { return hideDelay_; }
    float BaseScale() const { return baseScale_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnPlayerTargetChanged(Engine::Transform* target, bool enable);
    bool CreateMarker();
    void Show(float duration);
    void Hide(float duration);
    void StopScaleTween();

    Engine::Handle<CharacterTargetMarkerView> characterTargetMarker_;
    Engine::Handle<Engine::Transform> character_;
    Engine::Handle<Engine::Transform> scaleRoot_;
    Engine::TweenPtr scaleTween_;
    float scaleDuration_ = 0.25f;
    float hideDelay_ = 0.2f;
    float baseScale_ = 1.0f;
    int usedBy_ = 0;
    bool listening_ = false;
};

} // namespace Brimrock::Combat
