#include "game/services/helpers/EnemyCollisionHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collision.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <memory>

namespace Brimrock::Helpers {

using Character::ICharacterManager;
using Services::Events::ListenerId;

namespace {

bool IsObstacleLayer(int layer)
{
    return layer == Services::LayerManager::HighObstacleLayer() || layer == Services::LayerManager::LowObstacleLayer();
}

} // namespace

Engine::CapsuleCollider* EnemyCollisionHandler::BodyCapsule() const
{
    // A template with a movement capsule moves on that one and keeps its first capsule, the
    // one the heroes' shots and blows find, solid all the time.
    const int movementLayer = Services::LayerManager::CharacterMovementLayer();
    // Asked at every charge of a charging enemy: the list is lent, not made.
    static Engine::BufferLender<std::vector<Engine::CapsuleCollider*>> capsuleLists;
    auto capsules = capsuleLists.Borrow();
    GetGameObject()->GetComponentsInChildren(*capsules);
    for (Engine::CapsuleCollider* capsule : *capsules)
        if (capsule->GetGameObject()->Layer() == movementLayer) return capsule;
    return GetComponentInChildren<Engine::CapsuleCollider>();
}

void EnemyCollisionHandler::Initialize(ICharacterManager* manager, Combat::IAttackController* attack,
                                       bool endOnCollision, std::optional<float> wallColliderRadius,
                                       std::optional<float> playerRadius, bool withPlayerDamage, float windUpTime)
{
    // A new state before the previous one reported its end: put the collider back first,
    // so the values saved below are the collider's own and not the old state's.
    CancelPendingArm();
    if (stateRunning_) RestoreCollider();
    active = false;

    auto& hub = Services::ServicesHub::Instance();
    events_ = hub.EventsService();
    heroesGroup_ = hub.HeroesGroupService();

    playerColliderRadius = playerRadius;
    characterManager = manager;
    attackController = attack;
    damagePlayer = withPlayerDamage;
    endStateOnCollision = endOnCollision;

    wallCollider = BodyCapsule();
    if (Engine::CapsuleCollider* collider = wallCollider.Get()) {
        wasTrigger = collider->IsTrigger();
        savedColliderRadius = collider->Radius();
    }
    stateRunning_ = true;

    if (Engine::Mathf::Approximately(windUpTime, 0.0f)) {
        Arm(wallColliderRadius);
    } else {
        pendingArm_ = Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
            this, [this, wallColliderRadius] {
                pendingArm_.reset();
                Arm(wallColliderRadius);
            },
            windUpTime, false);
    }

    Listen();
}

void EnemyCollisionHandler::Listen()
{
    // Added once and kept for the handler's life: a state change only flips stateRunning_,
    // so a new state costs no listener. The only receivers of this event are these
    // handlers, each for its own character, so where in the list it sits changes nothing:
    // it is added for its own character only, and again when a state starts for another.
    const void* key = Services::Events::ListenerKey(characterManager.Get());
    if (listenedEvents_ == events_ && listenedKey_ == key) return;
    StopListening();
    listenedEvents_ = events_;
    listenedKey_ = key;
    if (!listenedEvents_) return;
    listenedEvents_->CharacterEvents().OnStateFinished().AddFor(key, ListenerId::Of(this), [this](ICharacterManager* character) {
        if (stateRunning_) OnStateFinished(character);
    });
}

// With a wall radius of 0.8 the capsule turns solid at 0.8; without one it turns into a trigger
// and keeps its radius. Either setting lasts until RestoreCollider.
void EnemyCollisionHandler::Arm(std::optional<float> wallColliderRadius)
{
    if (Engine::CapsuleCollider* collider = wallCollider.Get()) {
        collider->SetIsTrigger(!wallColliderRadius.has_value());
        if (wallColliderRadius) collider->SetRadius(*wallColliderRadius);
    }
    // Set even without a capsule, since the squad-distance test does not need one.
    active = true;
}

void EnemyCollisionHandler::FixedUpdate()
{
    if (!active || !playerColliderRadius || !heroesGroup_ || !events_) return;
    const float distance = Engine::Vector3::Distance(heroesGroup_->AveragePosition(), GetTransform()->Position());
    // The distance runs to the squad's average position, not to the nearest hero, and the limit is
    // inclusive: with a radius of 2, a distance of 2 reports and 2.1 does not.
    if (distance > *playerColliderRadius) return;
    events_->CharacterEvents().CollideWithObstacle(characterManager.Get(), damagePlayer);
    // Without endStateOnCollision the report repeats on every physics step while the squad stays
    // in range. With it the handler goes quiet until the next Arm, though the capsule keeps the
    // state's settings until it is restored.
    if (endStateOnCollision) active = false;
}

void EnemyCollisionHandler::OnCollisionEnter(const Engine::Collision& collision)
{
    if (!active || !events_) return;
    Engine::GameObject* other = collision.gameObject;
    if (!other) return;
    ICharacterManager* self = characterManager.Get();
    const auto& characterEvents = events_->CharacterEvents();

    if (auto* hit = other->GetComponentInParent<ICharacterManager>()) {
        int damage = 0;
        bool isCritical = false;
        Character::PushParametersPtr pushSettings;
        if (Combat::IAttackController* attack = attackController.Get()) {
            if (hit->IsHero()) damage = attack->CalculateDamage(isCritical);
            if (auto ram = std::dynamic_pointer_cast<Skills::BullRamAttackSkill>(attack->GetAttackSkill()))
                pushSettings = ram->pushParameters;
        }
        // A manager without a root object is taken where it was found.
        Engine::GameObject* root = hit->Root();
        if (!root) {
            auto* holder = dynamic_cast<Engine::Component*>(hit);
            root = holder ? holder->GetGameObject() : other;
        }
        Engine::Vector3 direction = root->GetTransform()->Position() - GetTransform()->Position();
        direction.y = 0.0f;
        direction = direction.Normalized();

        // A crowd touches all the time: the record of an earlier hit that nobody holds is
        // written over instead of a new one made for each contact.
        characterEvents.DamageCharacter(Services::Events::HitRecords::Make(
            dynamic_cast<Engine::Object*>(self), hit, damage, isCritical, direction, std::move(pushSettings), other,
            Services::Events::DamageType::None, false));
    }

    // Independent of the hit: an obstacle that belongs to a character is still an obstacle.
    if (IsObstacleLayer(other->Layer())) characterEvents.CollideWithObstacle(self, false);
}

void EnemyCollisionHandler::OnStateFinished(ICharacterManager* character)
{
    if (!Services::Events::IsSameObject(character, characterManager.Get())) return;
    CancelPendingArm();
    RestoreCollider();
    active = false;
}

void EnemyCollisionHandler::RestoreCollider()
{
    if (Engine::CapsuleCollider* collider = wallCollider.Get()) {
        collider->SetRadius(savedColliderRadius);
        collider->SetIsTrigger(wasTrigger);
    }
    stateRunning_ = false;
}

void EnemyCollisionHandler::StopListening()
{
    if (listenedEvents_) listenedEvents_->CharacterEvents().OnStateFinished().RemoveFor(listenedKey_, ListenerId::Of(this));
    listenedEvents_.reset();
    listenedKey_ = nullptr;
}

void EnemyCollisionHandler::CancelPendingArm()
{
    // A state that ended during its wind-up must not arm the handler afterwards.
    if (!pendingArm_) return;
    // The scheduler can be absent here; the handle is dropped either way.
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist()) scheduler->UnscheduleTask(pendingArm_);
    pendingArm_.reset();
}

void EnemyCollisionHandler::OnDestroy()
{
    CancelPendingArm();
    StopListening();
    active = false;
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::EnemyCollisionHandler, "Brimrock.Helpers")
