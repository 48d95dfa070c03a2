// The physical half of a character's knock-back: a hit gives the rigid body a force (and
// the character goes back to its mover once the body has come to rest), a death gives a
// stronger push that leaves the body physical for good, and a body that is being pushed
// passes a weaker push on to the enemies it bumps into.
//
// Main thread; stepped by the character's push handler on the physics step.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/records/PushParameters.h"

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Helpers {
class RagdollSwitcher;
}

namespace Brimrock::Character {

class ICharacterManager;

class PhysicPushHandler {
public:
    // A hit push lasts at least this long before the body's rest ends it, seconds.
    static constexpr float MinPushingTime = 0.1f;
    // Below this speed the pushed body is at rest, metres per second.
    static constexpr float RestSpeed = 0.2f;

    PhysicPushHandler(Engine::Rigidbody* body, ICharacterManager* character,
                      Services::Events::IEventsService* events);

    // Force `force` along `direction` and `forceUp` upwards, torque about the body's own
    // right axis (both as forces); the body turns freely unless `noRotation`.
    void PhysicPush(const Engine::Vector3& direction, float force, float forceUp, float torque, bool noRotation);
    // An enemy's bump (`fromEnemy`) does not renew a push that is running.
    void HitPush(const Engine::Vector3& direction, const PushParametersPtr& parameters, bool fromEnemy);
    // Multiplies the death multiplier again at every call; switches the ragdoll on.
    void DeathPush(const Engine::Vector3& direction, const PushParametersPtr& parameters,
                   float characterDeathPushMultiplier, bool noRotation, Helpers::RagdollSwitcher* ragdollSwitcher);
    void CustomFixedUpdate();
    // Passes a share of the running hit push on to `enemy` as a hit without damage.
    void TryPushAnotherEnemy(ICharacterManager* enemy);
    // The body is physical from now on, also after a push.
    void NeverBeKinematic();

    bool IsPushing() const { return isPushing; }
    float DeathPushMultiplier() const { return deathPushMultiplier; }

private:
    float chainReactionForceMultiplier = 0.1f;
    float chainReactionMinForce = 100.0f;
    Engine::Handle<Engine::Rigidbody> body;
    ICharacterManager* character = nullptr;
    PushParametersPtr parameters;
    // The weaker settings passed on to bumped enemies, and the settings they were made from.
    PushParametersPtr chain_;
    PushParametersPtr chainSource_;
    bool isKinematic = false;
    float deltaTime = 0.02f;
    bool isPushing = false;
    float pushingTime = 0.0f;
    float deathPushMultiplier = 1.0f;
    Services::Events::IEventsService* events_ = nullptr;
};

} // namespace Brimrock::Character
