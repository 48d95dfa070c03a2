// The axe: its model spins while it flies; at its first hit it lodges at a randomised
// point and angle in the wall or the character it hit and is turned off destroyDelaySeconds
// later. In a wall it also sinks after the level's destroy delay; it does not enter the
// stuck-projectile table.
//
// The timer and the sinking belong to the launch that started them.
//
// Main thread only.
#pragma once

#include "engine/rx/Disposables.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"

namespace Brimrock::Combat {

class BulletAxeBehaviour final : public BulletFlyBehaviour {
public:
    void Initialize(Character::ICharacterManager* characterManager, Character::ICharacterManager* enemyCharacterManager,
                    int currentLayer, const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                    float bulletRange, const Engine::AnimationCurve& speedCurve, bool canRicochet, bool canGoThrough,
                    const CharacterList* ignoreCharacterCollisions) override;
    void OnDestroy() override;

protected:
    void OnAfterMove() override;
    void OnCustomCollisionEnter(const Engine::RaycastHit& hit) override;
    void HandleBulletCollision(TargetType targetType, Engine::Transform* target, const Engine::Vector3& targetPosition,
                               const Engine::Vector3& collisionPoint, const Engine::Vector3& movementDirection,
                               bool shouldShowVfx) override;

private:
    void ResetBullet();
    void SetViewToCollisionPoint(const Engine::Vector3& point);
    void RandomizeFinalPosition();
    void DisposeTimer();

    Engine::DisposablePtr destroyTimer;
    Engine::Vector3 collisionNormal;
};

} // namespace Brimrock::Combat
