// The flying projectile: launched by Initialize and SetStats, it follows its height curve
// (or flies straight once the curve ends) on every physics step, tests the way ahead with
// sphere casts against its layer mask, bounces off walls when it may, publishes one
// CharacterEvents.DamageCharacter per character hit and gives its object back to the
// scene-object pool after its destroy effect. The template's trails are switched on at
// each launch, switched off when a flight ends at a target and emptied when the object is
// cleared, so a pooled copy never draws a streak from where it flew before.
//
// Rulings of this implementation:
//  - A ricochet records no hit: the flight goes on straight from the contact point along
//    the reflected direction, until maxWalls walls were touched; the next wall ends it.
//  - A hit on a character of the ignore list records nothing: the projectile flies on.
//  - A zero direction ends the flight at once with the destroy effect.
//  - A projectile that may stick into what it hit hands itself to its pierce controller
//    (game/combat/projectiles/BulletPierceController.h); a wall-stuck one sinks after the
//    level's destroy delay and is released when the sinking ends.
//  - Trigger colliders (pick-up radii, hazard areas, the bodies of the dead) are not hit.
//  - Every delayed action carries the launch it belongs to and does nothing once the
//    object was given back or launched again.
//
// Main thread only; the physics step drives the flight.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "game/combat/projectiles/BulletData.h"
#include "game/combat/projectiles/BulletPierceController.h"
#include "game/combat/projectiles/IBulletBehaviour.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Level {
class IVfxService;
}
namespace Brimrock::Helpers {
class FakeShadow;
}

namespace Brimrock::Combat {

class BulletFlyBehaviour : public Engine::MonoBehaviour, public IBulletBehaviour {
public:
    enum class TargetType { None = 0, Environment = 2, Character = 3 };

    // --- IBulletBehaviour ---
    float Progress() const override;
    void TurnObjectOff() override;
    void Activate(bool isActive) override { isPaused = !isActive; }
    bool WasDestroyed() const override { return wasDestroyed; }
    Character::ICharacterManager* EnemyCharacterManager() const override;
    Character::ICharacterManager* CharacterManager() const override;
    Engine::Vector3 StartAimPoint() const override { return startAimPoint; }
    Engine::Vector3 GetAimPoint() const override;
    float GetBulletRange() const override;
    const std::optional<Engine::RaycastHit>& CollisionHit() const override { return collisionHit; }
    float CurrentDistance() const override { return currentDistance; }
    Engine::Vector3 StartPos() const override { return startPos; }
    const Engine::AnimationCurve& AnimationCurve() const override { return curve; }
    Engine::Vector3 Direction() const override { return DirectionFunc(); }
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
    void ReInitTarget(Character::ICharacterManager* enemyCharacterManager) override;

    // --- component ---
    void Awake() override;
    void FixedUpdate() override;

    // The sticking of this object, once a launch that may stick made it.
    BulletPierceController* PierceController() const { return pierceController.get(); }

    // Progress above which the collision test also looks backwards.
    float collisionCheckDoubleProgress = 0.5f;

protected:
    // The flight's overridable steps, in the order of the flight.
    virtual bool CheckHasCollision() const { return collisionHit.has_value(); }
    virtual void OnAfterMove() {}
    virtual void OnFinishDistance();
    virtual bool HasCollision(const Engine::Vector3& prevPosition, const Engine::Vector3& nextPosition, float progress,
                              Engine::RaycastHit& hit);
    virtual void OnCustomCollisionEnter(const Engine::RaycastHit& hit);
    virtual void ShowDestroyVfx(const Engine::Vector3& hitPosition, std::function<void()> destroyAction);
    virtual void HandleBulletCollision(TargetType targetType, Engine::Transform* target,
                                       const Engine::Vector3& targetPosition, const Engine::Vector3& collisionPoint,
                                       const Engine::Vector3& movementDirection, bool shouldShowVfx);
    virtual void ClearObject();
    virtual Engine::Vector3 DirectionFunc() const;
    virtual void CheckNearbyTargets();

    bool CheckTargetPierceAvailability(TargetType targetType, Engine::Transform* target) const;
    // A wall-stuck projectile sinks and is released when the sinking ends.
    void DelayedDestroyAction();
    // The sinking of the stuck launch `launch`, then its release; nothing once the object
    // flies again.
    void SinkStuck(std::uint32_t launch, float sinking);
    // The delayed action, dropped unless this launch is still the current one.
    std::function<void()> ForThisLaunch(std::function<void(BulletFlyBehaviour&)> action);
    std::shared_ptr<BulletPierceController> MakePierceController();

    // One step of the flight at `progress` of `range` (the step's GetBulletRange, taken once:
    // it follows the aimed character, which stands still within a step): along the curve or
    // straight on, facing the way it moved; then OnAfterMove.
    void MoveStep(float progress, float range, Engine::Vector3& prev, Engine::Vector3& next);
    // The look rotation along `moved`, with up upwards.
    const Engine::Quaternion& LookAlong(const Engine::Vector3& moved);
    // Faces `transform` along `moved` as it goes to `next`.
    void MoveFacing(Engine::Transform& transform, const Engine::Vector3& next, const Engine::Vector3& moved);
    // The range while the aim point stays put (at the range, or at a point fixed at the
    // launch), worked out again whenever what it depends on is set; an aim that follows a
    // character is measured at each step.
    void KeepRange();
    float RangeNow() const;
    // Every trail under `object` switched on or off (a switched-off trail keeps its points
    // until cleared), or emptied.
    static void EnableTrails(Engine::GameObject* object, bool enable);
    static void ClearTrails(Engine::GameObject* object);
    // The game root effects are made under, or none.
    static Engine::Transform* GameRoot();
    // The destroy effect at `hitPosition`, without the return that follows it.
    void PlayDestroyVfx(const Engine::Vector3& hitPosition);
    // Spins the template's model about its spin axis by one physics step.
    void SpinView();
    float GetDistanceToMove(float progress) const;
    Engine::Vector3 GetNextPosition(const Engine::Vector3& currentPosition, float distanceToMove, float range);
    Engine::Vector3 GetCurvedPosition(float distance, float range) const;
    void SetStartDirection();
    // A hit that is none: a character's layer without a character, or an ignored one.
    bool IsPassedThrough(const Engine::RaycastHit& hit) const;
    bool WouldRicochet(const Engine::RaycastHit& hit) const;
    // Whether the hit ricochets; when it does, the flight turns at the contact point.
    bool TryRicochet(const Engine::RaycastHit& hit, const Engine::Vector3& contactCentre);

    // What a physics step of a flight reads and writes, declared together: hundreds of
    // projectiles step every frame, and each step then touches a few of the object's cache
    // lines rather than most of them. The aim (aimAtRange, aimAtPlayer, bulletRange,
    // startPos, startAimPoint) is set by Initialize and SetStats only, which keep the range.
    bool isPaused = false;
    bool wasDestroyed = false;
    bool aimAtRange = false;
    bool aimAtPlayer = false;
    bool lastHasCurveData = false;
    float currentDistance = 0.0f;
    float bulletRange = 0.0f;
    float bulletSpeed = 0.0f;
    Engine::Vector3 direction;
    Engine::Vector3 startPos;
    Engine::Vector3 startAimPoint;
    Engine::Vector3 lastDirection;
    Engine::LayerMask layerMask;

private:
    // Once a ricochet turned the flight, it goes straight whatever the curve says.
    bool straightOnly_ = false;
    // The template's settings a step reads, taken at each launch: the settings component
    // sits elsewhere in memory, behind a handle. Until then what a template without
    // settings flies with.
    bool clampYPos_ = true;
    float castRadius_ = 0.4f;
    // Where and which way the last collision cast went, for the contact point; the way is
    // made unit only for a hit, which few steps have.
    Engine::Vector3 castOrigin_;
    Engine::Vector3 castWay_;
    // The last few moves rotations were built for, and those rotations: a steady flight
    // moves by one of a few vectors step after step (its positions round now up, now
    // down). A zero move faces identity, as the look rotation of a zero vector does.
    struct Look {
        Engine::Vector3 moved;
        Engine::Quaternion rotation;
    };
    std::array<Look, 4> looks_{};
    std::uint8_t nextLook_ = 0;
    // The move the rotation last set was built for, and the local rotation it gave under
    // that parent at that parent's pose: while all four hold, facing the same way again
    // would store the very same rotation, and only the position is set.
    Engine::Vector3 facingMoved_;
    Engine::Quaternion facingLocal_;
    const Engine::Transform* facingParent_ = nullptr;
    std::uint64_t facingParentSerial_ = 0;
    bool rangeSteady_ = false;
    float steadyRange_ = 0.0f;

protected:
    Engine::AnimationCurve speedCurve;
    Engine::AnimationCurve curve;
    std::optional<Engine::RaycastHit> collisionHit;

    // Read at launches and hits only.
    std::shared_ptr<Services::Events::IEventsService> eventService;
    Level::IVfxService* vfxService = nullptr;
    int damage = 0;
    bool isCritical = false;
    bool canGoThrough = false;
    bool canRicochet = false;
    float distanceToTarget = 0.0f;
    int currentWallsTouched = 0;
    std::string destroyVfxName;
    CharacterList ignoreCharacterCollisions;
    std::vector<Skills::BulletPierceTargetType> pierceableTypes;
    // Taken on the first launch that may stick; serves every later launch of the object.
    std::shared_ptr<BulletPierceController> pierceController;
    // Made with the object (as the pool grows), so that its first launch that may stick,
    // in the middle of a fight, takes it rather than a heap block.
    std::shared_ptr<BulletPierceController> restingPierceController_;
    Engine::Handle<Helpers::FakeShadow> shadow;
    Engine::Handle<BulletData> bulletData;
    Engine::Vector3 transformAimOffset;
    std::vector<std::shared_ptr<IBuff>> buffs;
    std::optional<Engine::Vector3> targetPosition;

private:
    // Who fired and at whom, held by their roots' handles so a character destroyed in
    // flight reads as none.
    struct CharacterRef {
        Character::ICharacterManager* manager = nullptr;
        Engine::Handle<Engine::GameObject> root;
        Character::ICharacterManager* Get() const;
        void Set(Character::ICharacterManager* value);
    };
    CharacterRef shooter_;
    CharacterRef enemy_;
    // A new stamp for a launch or a return; the destroy actions still waiting are dropped.
    void NextLaunch();
    // The destroy action at `slot`, when `launch` is still the current one.
    void RunDestroyAction(std::uint32_t launch, std::uint32_t slot);

    // Stamps every launch and every return, for the delayed actions.
    std::uint64_t launch_ = 0;
    // The destroy actions ShowDestroyVfx put off in this launch, by the order they came.
    std::vector<std::function<void()>> destroyActions_;
};

} // namespace Brimrock::Combat
