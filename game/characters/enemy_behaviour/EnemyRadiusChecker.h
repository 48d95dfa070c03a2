// The aggro radius of an enemy: a trigger sphere on a child "RadiusCollider" that raises
// OnZoneEntered when a hero's body enters it, unless a tall wall stands between the enemy
// and the hero. The behaviour states add it to the enemy's root on demand and share it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "game/services/events/EventKinds.h"

namespace Engine {
class Transform;
}

namespace Brimrock::Character::EnemyBehaviour {

class EnemyRadiusChecker final : public Engine::MonoBehaviour {
public:
    // The first call makes the child and its sphere; every call sets the radius, enables
    // the sphere and keeps the flag.
    void Initialize(float radius, bool canCheckBehindWalls);
    // Switches the sphere off (when there is one).
    void Disable();
    // Whether the first thing a thin cast toward the hero meets is a tall wall; never with
    // canCheckBehindWalls. Low obstacles do not hide a hero.
    bool IsEnemyBehindWall(Engine::Transform* hero) const;

    Services::Events::Listeners<>& OnZoneEntered() { return zoneEntered_; }
    Engine::SphereCollider* Collider() const { return myCollider_.Get(); }

    // A contact of the sphere, from its relay on the child.
    void SphereEntered(Engine::Collider* other);

private:
    Services::Events::ListenerList<> zoneEntered_;
    Engine::Handle<Engine::SphereCollider> myCollider_;
    bool canCheckBehindWalls_ = false;
};

// On the "RadiusCollider" child: hands the sphere's own contacts to the checker, so that
// the contacts of the enemy's other colliders never count.
class EnemyRadiusRelay final : public Engine::MonoBehaviour {
public:
    Engine::Handle<EnemyRadiusChecker> checker;
    void OnTriggerEnter(Engine::Collider* other) override;
};

} // namespace Brimrock::Character::EnemyBehaviour
