// The beam: the component on a beam template, handed out by the projectile pool like any
// projectile. In charge mode it aims a thin ray from its owner's bullet origin at a point
// beside the squad (the start of the sweep line, on a circle of the squad's radius plus an
// offset) and shows an indication there; once the main ray is on, the ray's end sweeps to
// the opposite point in |line| / speed seconds, following the squad sideways (not along
// the line), and every damage interval hurts what stands around the end. Walls
// ("HighObstacle", "MapObject") cut the ray. Hits are never critical.
//
// Rulings of this implementation:
//  - Initialize starts a new use: stop distance 999 and no finish handler, whatever the
//    object's previous use left; the skill sets its handler right after, so every
//    turn-off (complete, owner dead, squad too far, level lost, skill disposed) tells it.
//  - Initialize maps the projectile arguments by meaning: bulletSpeed is the sweep
//    speed, distanceToTarget the radius offset and bulletRange the largest angle.
//  - The sweep runs at an even pace (linear easing).
//  - A second TurnObjectOff does nothing.
// Main thread only; the physics step lays the line during the charge.
#pragma once

#include "engine/core/Handle.h"
#include "engine/physics/LayerMask.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/services/debug/IGizmoComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class LineRenderer;
class ParticleSystem;
class GameObject;
class Transform;
}

namespace Brimrock::Combat {

class BulletData;

class BulletBeamBehaviour : public Services::DebugTools::IGizmoComponent, public IBulletBehaviour {
public:
    static constexpr float VerticalOffset = 0.1f;
    static constexpr float DelayBeforeRemove = 3.0f; // seconds from the turn-off to the return
    static constexpr float NewStopAttackDistance = 999.0f;

    // Set with the template: the children holding the charge and the main rays' renderers.
    Engine::Handle<Engine::Transform> chargeBeam;
    Engine::Handle<Engine::Transform> mainBeam;
    BRIM_FIELDS(chargeBeam, mainBeam)

    // --- IBulletBehaviour ---
    float Progress() const override { return 0.0f; }
    void TurnObjectOff() override;
    void Activate(bool) override {}
    bool WasDestroyed() const override { return false; }
    Character::ICharacterManager* EnemyCharacterManager() const override { return nullptr; }
    Character::ICharacterManager* CharacterManager() const override;
    Engine::Vector3 StartAimPoint() const override { return Engine::Vector3::zero; }
    Engine::Vector3 GetAimPoint() const override { return currentPosition; }
    float GetBulletRange() const override { return 0.0f; }
    const std::optional<Engine::RaycastHit>& CollisionHit() const override { return noHit_; }
    float CurrentDistance() const override { return 0.0f; }
    Engine::Vector3 StartPos() const override { return Engine::Vector3::zero; }
    const Engine::AnimationCurve& AnimationCurve() const override { return noCurve_; }
    Engine::Vector3 Direction() const override { return Engine::Vector3::zero; }
    Engine::Component* Component() override { return this; }
    void Initialize(Character::ICharacterManager* characterManager, Character::ICharacterManager* enemyCharacterManager,
                    int currentLayer, const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                    float bulletRange, const Engine::AnimationCurve& speedCurve, bool canRicochet, bool canGoThrough,
                    const CharacterList* ignoreCharacterCollisions) override;
    void SetStats(const Engine::Vector3& direction, const Engine::AnimationCurve& curve, bool aimAtRange,
                  bool aimAtPlayer, int damage, bool isCritical,
                  const std::vector<Skills::BulletPierceTargetType>& pierceableTypes,
                  std::optional<Engine::Vector3> targetPosition) override;
    void AddBuff(const std::vector<std::shared_ptr<IBuff>>& newBuffs) override { buffs = newBuffs; }
    void ReInitTarget(Character::ICharacterManager*) override {}

    // The sweep's settings, the layer of the characters it hurts and who is told of the
    // turn-off; plays the surface effect.
    void SetBeamParameters(float damageRadius, float damageInterval, float stopAttackDistance,
                           const std::string& surfaceVfxName, int layer, std::function<void()> onBeamFinished);
    // Who is told of the turn-off (none: nobody).
    void SetOnBeamFinished(std::function<void()> onBeamFinished) { this->onBeamFinished = std::move(onBeamFinished); }
    // Shows the indication effect and lays the line at once.
    void SetupIndication(const std::string& indicationVfxName);
    // Ends the charge and starts the sweep with its damage ticks.
    void ActivateMainBeam();

    // The sweep's two steps, public for tools and benchmarks: the ray's end at `t` (0 at
    // the line's start, 1 at its end), and one damage tick around it.
    void UpdateEnds(float t);
    void DamageTick();

    // Read-outs.
    bool ChargeMode() const { return chargeMode; }
    bool IsOn() const { return damageDisposable != nullptr; }
    Engine::Vector3 CurrentPosition() const { return currentPosition; }
    Engine::Vector3 SweepStart() const { return startPosition; }
    Engine::Vector3 SweepEnd() const { return endPosition; }
    float StopAttackDistance() const { return stopAttackDistance; }
    bool HasFinishHandler() const { return static_cast<bool>(onBeamFinished); }

    // --- component ---
    void Awake() override;
    void FixedUpdate() override;
    void CustomDrawGizmos() override;

private:
    void ChooseAngle();
    void UpdateInitialPositions();
    void SetRenderersEnabled(const std::vector<Engine::Handle<Engine::LineRenderer>>& set, bool enabled);
    Engine::Transform* LevelRoot() const;

    std::vector<std::shared_ptr<IBuff>> buffs;
    std::vector<Engine::Handle<Engine::LineRenderer>> chargeBeams;
    std::vector<Engine::Handle<Engine::LineRenderer>> mainBeams;
    Engine::Handle<Engine::Transform> beamSource;
    Engine::LayerMask beamLayerMask;
    Engine::Vector3 currentPosition;
    Engine::Vector3 startPosition;
    Engine::Vector3 endPosition;
    float radiusOffset = 0.0f;
    float maxAngle = 0.0f;
    float speed = 1.0f;
    Engine::Vector3 initialDirectionPerpendicular;
    Engine::Vector3 initialTargetPosition;
    Engine::TweenPtr beamTween;
    Engine::Handle<Engine::GameObject> surfaceVfxObject;
    Engine::Handle<Engine::ParticleSystem> surfaceVfx;
    Engine::Handle<Engine::GameObject> indicationVfxObject;
    std::string hitVfxName;
    std::shared_ptr<Engine::CompositeDisposable> damageDisposable;
    Engine::TweenPtr disableDisposable;
    std::function<void()> onBeamFinished;
    Engine::LayerMask damageLayerMask;
    Engine::Handle<BulletData> bulletData;
    int damage = 0;
    bool isCritical = false;
    float damageRadius = 0.0f;
    float damageInterval = 0.5f;
    bool chargeMode = false;
    float angle = 0.0f;
    float stopAttackDistance = NewStopAttackDistance;
    Character::ICharacterManager* owner_ = nullptr;
    Engine::Handle<Engine::GameObject> ownerRoot_;
    std::optional<Engine::RaycastHit> noHit_;
    Engine::AnimationCurve noCurve_;
};

} // namespace Brimrock::Combat
