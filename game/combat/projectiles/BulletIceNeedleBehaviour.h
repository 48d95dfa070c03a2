// The ice needle: flies as BulletFlyBehaviour does, but only collides once it has covered
// 80 percent of the way to its aim point (earlier walls and enemies are flown through); a
// character whose body the armed needle is already inside (a target a few metres away) is
// hit there.
// It sticks where it hits: into the enemy it hurt (with the skill's buffs applied and the
// hit effect under the enemy) or into the surface (with the surface effect), and goes back
// to the pool after the template's destroy delay. At the end of its range it vanishes
// without an effect. Launched with go-through and ricochet off, it stops at its first hit.
#pragma once

#include "game/combat/projectiles/BulletFlyBehaviour.h"

namespace Brimrock::Combat {

class BulletIceNeedleBehaviour : public BulletFlyBehaviour {
public:
    // Progress past which the needle collides.
    static constexpr float CollisionProgress = 0.8f;

    // `destroyVfxName` is the effect on a hit enemy (the skill's enemyHitFx).
    void Initialize(Character::ICharacterManager* characterManager, Character::ICharacterManager* enemyCharacterManager,
                    int currentLayer, const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                    float bulletRange, const Engine::AnimationCurve& speedCurve, bool canRicochet, bool canGoThrough,
                    const CharacterList* ignoreCharacterCollisions) override;

protected:
    void OnFinishDistance() override;
    bool HasCollision(const Engine::Vector3& prevPosition, const Engine::Vector3& nextPosition, float progress,
                      Engine::RaycastHit& hit) override;
    void OnCustomCollisionEnter(const Engine::RaycastHit& hit) override;
    void CheckNearbyTargets() override {}

    // The nearest character body the needle's sphere at `position` overlaps, as a hit.
    bool TouchedCharacter(const Engine::Vector3& position, float radius, const Engine::Vector3& way,
                          Engine::RaycastHit& hit) const;
    void EnemyCollision(Character::ICharacterManager* enemy, const Engine::RaycastHit& hit);
    void SetBulletToCollisionPointAndDestroy(Engine::Transform* parent, const Engine::RaycastHit& hit);
    void ShowSurfaceFx(const Engine::RaycastHit& hit);
    void ShowDestroyFx(Character::ICharacterManager* enemy, const Engine::RaycastHit& hit);
    void ApplyBuffs(Character::ICharacterManager* enemy);
    void DestroyBulletAfterDelay();
};

} // namespace Brimrock::Combat
