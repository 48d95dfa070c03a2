// The projectile contract: what a shooter launches (Initialize, then SetStats) and what
// other parts read of a projectile in flight. BulletFlyBehaviour is the flying kind.
#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "game/combat/records/AttackSkills.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Component;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Combat {

class IBuff;

class IBulletBehaviour {
public:
    using CharacterList = std::vector<Character::ICharacterManager*>;

    virtual ~IBulletBehaviour() = default;

    // In slot order.
    // Travelled distance over GetBulletRange().
    virtual float Progress() const = 0;
    // Clears the projectile and hands its object back to the pool.
    virtual void TurnObjectOff() = 0;
    // false pauses the flight, true resumes it.
    virtual void Activate(bool isActive) = 0;
    virtual bool WasDestroyed() const = 0;
    virtual Character::ICharacterManager* EnemyCharacterManager() const = 0;
    virtual Character::ICharacterManager* CharacterManager() const = 0;
    virtual Engine::Vector3 StartAimPoint() const = 0;
    virtual Engine::Vector3 GetAimPoint() const = 0;
    virtual float GetBulletRange() const = 0;
    // The hit that stopped the flight.
    virtual const std::optional<Engine::RaycastHit>& CollisionHit() const = 0;
    virtual float CurrentDistance() const = 0;
    virtual Engine::Vector3 StartPos() const = 0;
    virtual const Engine::AnimationCurve& AnimationCurve() const = 0;
    virtual Engine::Vector3 Direction() const = 0;
    virtual Engine::Component* Component() = 0;
    // First half of a launch: shooter and aimed character (either may be none), the layer
    // the projectile hits, speed, default aim distance, range, speed curve, the two flags
    // and the characters it never hits (may be none).
    virtual void Initialize(Character::ICharacterManager* characterManager,
                            Character::ICharacterManager* enemyCharacterManager, int currentLayer,
                            const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                            float bulletRange, const Engine::AnimationCurve& speedCurve, bool canRicochet,
                            bool canGoThrough, const CharacterList* ignoreCharacterCollisions) = 0;
    // Second half: direction, height curve, the two aim flags, damage and critical flag,
    // what it may stick into, and an explicit aim point.
    virtual void SetStats(const Engine::Vector3& direction, const Engine::AnimationCurve& curve, bool aimAtRange,
                          bool aimAtPlayer, int damage, bool isCritical,
                          const std::vector<Skills::BulletPierceTargetType>& pierceableTypes,
                          std::optional<Engine::Vector3> targetPosition) = 0;
    virtual void AddBuff(const std::vector<std::shared_ptr<IBuff>>& buffs) = 0;
    virtual void ReInitTarget(Character::ICharacterManager* enemyCharacterManager) = 0;
};

} // namespace Brimrock::Combat
