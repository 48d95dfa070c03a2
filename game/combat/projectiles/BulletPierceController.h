// The sticking of one projectile object: it announces the stuck projectile to the level's
// table, hangs it under what it hit, places and turns it, pushes its model in by a random
// depth and lets it settle with an elastic turn; later it gives it back to the pool.
//
// One per projectile object, made on its first launch that may stick and kept for all its
// later launches. Every launch and every sticking gets a new stamp: a release asked for by
// an old table entry does nothing once the object was launched again.
//
// Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/combat/records/AttackSkills.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Brimrock::Data {
class BulletsData;
}

namespace Brimrock::Combat {

class IBulletBehaviour;

class BulletPierceController : public std::enable_shared_from_this<BulletPierceController> {
public:
    using TargetType = Skills::BulletPierceTargetType;

    // `pierceDepth` (min, max) from the template; `onLifeTimeElapsed` is what releasing
    // does to the projectile (its TurnObjectOff).
    BulletPierceController(const Engine::Vector2& pierceDepth, IBulletBehaviour* bullet,
                           std::function<void()> onLifeTimeElapsed);

    // Each launch: the model back to its rest position; older stamps go stale.
    void Reset();
    // Sticks the projectile into `target` at `hitPoint` (announced to the table first).
    void Initialize(TargetType type, Engine::Transform* target, const Engine::Vector3& targetPosition,
                    const Engine::Vector3& directionToTarget, const Engine::Vector3& movementDirection,
                    const Engine::Vector3& hitPoint);
    // Stops the projectile's tweens and gives it back.
    void ReleaseBullet();
    // ReleaseBullet, unless the projectile was launched again since `stamp`.
    void ReleaseBullet(std::uint64_t stamp);
    // Euler angles (degrees) for the stuck projectile's local rotation under its parent.
    Engine::Vector3 GetPierceRotation(const Engine::Vector3& startDirection, const Engine::Vector3& centerPoint,
                                      const Engine::Vector3& hitPos) const;

    // The current launch or sticking.
    std::uint64_t Stamp() const { return stamp_; }
    IBulletBehaviour* Bullet() const { return bullet; }
    Engine::Transform* BulletTransform() const { return bulletTransform.Get(); }

private:
    void PerformPierce(const Engine::Vector3& movementDirection, const Engine::Vector3& rotation);

    std::function<void()> onBulletReleased;
    IBulletBehaviour* bullet = nullptr;
    Engine::Vector2 pierceDepth;
    std::shared_ptr<Data::BulletsData> bulletsData;
    Engine::Handle<Engine::Transform> bulletTransform;
    Engine::Handle<Engine::Transform> childTransform;
    Engine::Vector3 initialChildPosition;
    std::uint64_t stamp_ = 0;
};

} // namespace Brimrock::Combat
