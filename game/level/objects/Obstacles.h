// Attacking obstacles (spikes, fire holes and the like) that hurt the characters standing
// in them, and the wall-shake settings of solid obstacles.
//
// Every obstacle takes its numbers from the data hub's obstacle record of its type. Only
// colliders on the player layer count: the character found on an entering collider (or
// its parents) is taken when it is a hero, or any character when the record says
// canHitEnemy; any player-layer collider that leaves drops it. A hit deals damageAmount
// times the location's difficulty truncated to a whole number (1.9 deals the base, 2.0
// doubles it), pushing along the obstacle's forward axis.
//
// Timers are delayed calls on unscaled time tied to the obstacle's object: they run on
// while the game is slowed or paused and end when the obstacle is destroyed.
//
//   StaticObstacle               hits at once, then every damageWaitTime while taken
//   ToggleObstacle               0.1 s after it is enabled, waits the tile's parameter 0
//                                (when positive), then alternates sleep (sleepTime,
//                                "Sleep") and attack (attackTime, "Attack", hits as above)
//   AnimationControlledObstacle  "Prepare" when taken; its animation's events OnHit,
//                                OnStartAttack and OnStopAttack hit and show the effect
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/IEventsService.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class Collider;
}

namespace Brimrock::Level {

class IVfxService;

class BaseAttackObstacle : public Engine::MonoBehaviour {
public:
    Data::AttackingObstaclesTypes type = Data::AttackingObstaclesTypes::None;
    Engine::Handle<Engine::Transform> vfxRoot; // where the attack effect plays
    BRIM_FIELDS(type, vfxRoot)

    // The record of `type`; a type the obstacle records lack fails here.
    virtual void Initialize();
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    // Hits the taken character, when there is one.
    void AttackCharacter();
    void SetAnimationTrigger(std::string_view id);
    void AddVfx();
    // Stops the effect's particles and clears vfxRoot's children 0.5 s (real time) later,
    // or at once when there are no particles: pooled effects go back to the pool, anything
    // else is destroyed.
    void RemoveVfx();

    Character::ICharacterManager* Enemy() const { return enemy_.Get(); }
    const Data::ObstacleInfo& Info() const { return info_; }

    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

protected:
    // A delayed call of one of the obstacle's steps, on unscaled time; it dies with the obstacle.
    // The step is a template argument, so that the call holds the handle alone and fits the
    // callback's own storage: an obstacle's cycle costs no heap block per step.
    template <auto Step>
    Engine::TweenPtr After(float seconds)
    {
        using Self = typename StepOwner<decltype(Step)>::Type;
        Engine::Handle<Self> self(static_cast<Self*>(this));
        return Delayed(seconds, [self] {
            if (Self* obstacle = self.Get()) (obstacle->*Step)();
        });
    }
    template <class Step>
    struct StepOwner;
    template <class Self>
    struct StepOwner<void (Self::*)()> {
        using Type = Self;
    };
    Engine::TweenPtr Delayed(float seconds, std::function<void()> call);
    static void KillTween(Engine::TweenPtr& tween);

    Data::ObstacleInfo info_;
    Engine::Handle<Engine::Animator> animator_;
    Engine::Handle<Character::ICharacterManager> enemy_;
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::shared_ptr<IVfxService> vfx_;
};

class StaticObstacle final : public BaseAttackObstacle {
public:
    void Activate() override { DamageStep(); }
    void Deactivate() override { KillTween(damageTween_); }
    void DamageStep();

private:
    Engine::TweenPtr damageTween_;
};

class ToggleObstacle final : public BaseAttackObstacle {
public:
    static constexpr float StartWait = 0.1f;

    void Activate() override
    {
        if (attackState_) DamageStep();
    }
    void Deactivate() override {}

    void GetParameters();
    void SleepStep();
    void AttackStep();
    void DamageStep();

    bool AttackState() const { return attackState_; }
    float Delay() const { return delay_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::TweenPtr damageTween_;
    Engine::TweenPtr cycleTween_;
    bool attackState_ = false;
    float delay_ = 0.0f;
};

class AnimationControlledObstacle final : public BaseAttackObstacle {
public:
    void Activate() override { SetAnimationTrigger("Prepare"); }
    void Deactivate() override {}

    // Animation events.
    void OnHit() { AttackCharacter(); }
    void OnStartAttack() { AddVfx(); }
    void OnStopAttack() { RemoveVfx(); }
    bool OnMessage(std::string_view method, const std::any& argument) override;
};

// How hard a character bounces off this wall; nothing acts on it yet.
class ShakeObstacle final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::MeshRenderer> mesh;
    float wallBounceStrength = 0.4f; // editor range 0.05 .. 2
    float wallBounceDuration = 0.7f;
    BRIM_FIELDS(mesh, wallBounceStrength, wallBounceDuration)

    void Shake() {}
};

} // namespace Brimrock::Level
