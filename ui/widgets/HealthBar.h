// A character's world-space health bar: the root that is shown and hidden as a whole,
// the anchors for an ultimate bar and a bullet bar, the fill and the trail behind it, the
// hit pulse, and the two-layer switch: the bar's own active flag (the master switch) and
// the root's passing visibility, which a hit opens for a number of seconds of physics time.
//
// The fill and the trail are rectangles moved along their local X axis: at 0 the bar is
// full, at `emptyPosition` (minus the fill's width for a centred pivot) it is empty. A hit
// moves the fill at once and lets the trail follow after `delay`; healing moves the fill
// after `delay` and snaps the trail when it arrives.
//
// The bar follows the game's event bus: health changes, deaths and revivals of its own
// character (matched by identity), and the in-run card choice, which shows every bar while
// it is open and hides them when a card is picked.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/characters/records/Stats.h"

#include <memory>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class HealthBar : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::RectTransform> ultimateBarRoot;
    Engine::Handle<Engine::RectTransform> bulletBarRoot;
    Engine::Handle<Engine::Transform> root; // the visible part of the bar
    Engine::Handle<Engine::RectTransform> mainProgress;     // the fill
    Engine::Handle<Engine::RectTransform> animatedProgress; // the trail behind it
    Engine::Handle<Engine::Image> highlight;                // its alpha is the hit pulse
    float fillSpeed = 1.0f;        // seconds of movement per 100 units of X travel
    float delay = 0.4f;            // seconds before the trail (healing: the fill) moves
    float barHitScale = 1.3f;      // the root's scale at the start of the hit pulse
    float hitScaleDuration = 0.4f; // seconds of the hit pulse
    bool showHealthAmount = false;
    Engine::Handle<Engine::Text> healthAmountText; // may be absent
    bool lookAtCamera = true;

    BRIM_FIELDS(ultimateBarRoot, bulletBarRoot, root, mainProgress, animatedProgress, highlight, fillSpeed, delay,
                barHitScale, hitScaleDuration, showHealthAmount, healthAmountText, lookAtCamera)

    void Awake() override;
    // The visibility countdown, in physics time.
    void FixedUpdate() override;
    // Turns the bar to the game camera.
    void LateUpdate() override;
    void OnDestroy() override;

    // Binds the bar to its character with the health that counts as full, draws it full
    // at once and starts listening; the bar is switched on only when the developer
    // preference "are_healthbars_enabled" is set.
    virtual void Initialize(int initHealth, Character::ICharacterManager* manager);
    // An immediate update hides the bar; any other shows it and restarts the countdown.
    // animateMain: the fill waits and moves, the trail snaps after it (healing); otherwise
    // the fill snaps and the trail waits and moves (damage).
    virtual void UpdateProgressBar(bool isImmediate, bool animateMain);
    virtual void SubscribeOnEvents();
    // Nothing while the switch is off; otherwise shows or hides the root and starts or
    // stops the countdown.
    virtual void SetBarVisibility(bool isVisible);
    // A new full and current health for the bar's own character. Not wired to the bus.
    virtual void CharacterEvents_OnStatsUpdated(Engine::Object* sender, Character::Stats targetStats,
                                                Character::Stats currentStats);
    // Shows or hides the root; with globalActivity also stores isActive as the switch.
    void SetBarActive(bool isActive, bool globalActivity);

    Engine::RectTransform* UltimateBarRoot() const { return ultimateBarRoot.Get(); }
    Engine::RectTransform* BulletBarRoot() const { return bulletBarRoot.Get(); }
    bool IsBarActive() const { return isBarActive; }
    bool IsBarVisible() const { return isBarVisible; }
    Character::ICharacterManager* Manager() const { return manager; }
    int InitHealth() const { return initHealth; }
    int CurrentHealth() const { return currentHealth; }
    float EmptyPosition() const { return emptyPosition; }
    float CurrentVisibilityTimer() const { return currentVisibilityTimer; }
    Engine::Transform* LookingAt() const { return lookingAtTransform.Get(); }

protected:
    // The fill's X for the current health: 0 full, emptyPosition empty; a bar without a
    // full health (0 or less) shows empty.
    float TargetPosition() const;
    // Seconds for the fill to travel to `target` (0 when immediate).
    float TravelDuration(float target, bool isImmediate) const;
    void WriteHealthAmount();
    void KillProgressTween();
    // Twice the X of the fill's rectangle: its left edge, doubled.
    void ComputeEmptyPosition();
    // Both rectangles back to X 0, health values kept.
    void ResetProgressPositions();
    // The hit pulse: the root jumps to barHitScale and shrinks back while the highlight fades.
    void ScaleBar();
    void FindCamera();
    // The first steps of every initialization: the camera, the character, the empty
    // position, both rectangles at 0, the health values, the visibility time, no text.
    void Bind(int health, Character::ICharacterManager* character);

    Character::ICharacterManager* manager = nullptr;
    const Engine::Object* managerObject_ = nullptr; // the character as an object, if it is one
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Engine::Handle<Engine::Transform> lookingAtTransform;
    int initHealth = 0;
    int currentHealth = 0;
    float emptyPosition = 0.0f;
    Engine::TweenPtr animatedProgressTween;
    Engine::TweenPtr scaleSequence;
    Engine::Vector3 rootScale = Engine::Vector3::one;
    float barVisibilityTimer = 0.0f;
    float currentVisibilityTimer = 0.0f;
    bool isBarActive = true;
    bool isBarVisible = false;
    bool isInitComplete = false;

    // Events are the bar's when their sender is its character (the same object).
    bool IsOwnCharacter(const Engine::Object* sender) const;
    bool IsOwnCharacter(const Character::ICharacterManager* sender) const;

private:
    void OnHealthChanged(int amount, int health, Engine::Object* sender);

    bool listeningToHealth_ = false;
};

// A bar whose width grows with its character's full health, between the widths of
// minMaxWidth at the health borders set when it is made (its own health, and half again).
// It stays switched on whatever the developer preference, and it never marks its
// initialization complete, so only a hero's bar follows later changes.
class DynamicHealthBar : public HealthBar {
public:
    static constexpr float HealthGrowFactor = 1.5f;

    Engine::Handle<Engine::RectTransform> rootRect; // its width is set
    Engine::Vector2 minMaxWidth{100.0f, 200.0f};    // widths at the lower and upper border

    BRIM_FIELDS_DERIVED(HealthBar, rootRect, minMaxWidth)

    void Initialize(int initHealth, Character::ICharacterManager* manager) override;
    void CharacterEvents_OnStatsUpdated(Engine::Object* sender, Character::Stats targetStats,
                                        Character::Stats currentStats) override;
    void UpdateHealthBarWidth();

    const Engine::Vector2& MinMaxValueBorders() const { return minMaxValueBorders; }

private:
    Engine::Vector2 minMaxValueBorders;
};

// A bar for screen layouts: no camera facing, no visibility countdown, no hit pulse; the
// fill snaps and the trail follows 0.4 s later.
class UiHealthBar : public HealthBar {
public:
    static constexpr float TrailDelay = 0.4f;

    void LateUpdate() override {}
    void Initialize(int initHealth, Character::ICharacterManager* manager) override;
    void UpdateProgressBar(bool isImmediate, bool animateMain) override;
};

} // namespace Brimrock::Ui
