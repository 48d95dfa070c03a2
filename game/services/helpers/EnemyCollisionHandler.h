// Contact handling of an enemy that rams or body-checks: while a movement state runs, a
// contact with a character sends it a hit (the enemy's attack damage for a hero, a push
// without damage for another enemy), a contact with an obstacle and a squad that comes
// within the player radius are reported on the character family. The enemy behaviour
// controller adds the component on demand and initialises it for every movement state;
// it stays on the enemy, inactive between states and until the state's wind-up ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/IAttackController.h"

#include <memory>
#include <optional>

namespace Brimrock::Character {
class IHeroesGroupService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Helpers {

class EnemyCollisionHandler final : public Engine::MonoBehaviour {
public:
    // Starts handling for one movement state. The radii are optional: a wall radius
    // keeps the wall collider solid at that radius (without one it becomes a trigger),
    // a player radius turns on the squad-distance test. windUpTime is seconds of game
    // time before the handler reacts (about 0: at once).
    void Initialize(Character::ICharacterManager* characterManager, Combat::IAttackController* attackController,
                    bool endStateOnCollision, std::optional<float> wallColliderRadius,
                    std::optional<float> playerColliderRadius, bool damagePlayer, float windUpTime);

    bool IsActive() const { return active; }
    // The capsule a movement state turns: the first on the CharacterMovement layer, else
    // the enemy's first capsule.
    Engine::CapsuleCollider* BodyCapsule() const;
    Engine::CapsuleCollider* WallCollider() const { return wallCollider.Get(); }

    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;

private:
    void Arm(std::optional<float> wallColliderRadius);
    void OnStateFinished(Character::ICharacterManager* character);
    void Listen();
    void StopListening();
    void RestoreCollider();
    void CancelPendingArm();

    Engine::Handle<Character::ICharacterManager> characterManager;
    Engine::Handle<Combat::IAttackController> attackController;
    Engine::Handle<Engine::CapsuleCollider> wallCollider;
    std::optional<float> playerColliderRadius;
    float savedColliderRadius = 0.0f;
    bool wasTrigger = false;
    bool endStateOnCollision = false;
    bool damagePlayer = false;
    bool active = false;

    // Whether a state is running: the collider holds the state's settings and the
    // state-finished listener acts.
    bool stateRunning_ = false;
    Corvel::Scheduling::TaskPtr pendingArm_;
    std::shared_ptr<Services::Events::IEventsService> events_;
    // The events the state-finished listener is on (none before the first state).
    std::shared_ptr<Services::Events::IEventsService> listenedEvents_;
    // The character the state-finished listener is added for.
    const void* listenedKey_ = nullptr;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup_;
};

} // namespace Brimrock::Helpers
