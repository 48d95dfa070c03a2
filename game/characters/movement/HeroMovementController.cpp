/*
 * Turns joystick input into velocity and facing for one hero's rigid body. The event listeners
 * only store state, namely the joystick direction, the rotation target and the blocked and free
 * flags, and FixedUpdate acts on that state at the next physics step. Awake must have fetched the
 * services before OnEnable can register anything, and Initialize must have supplied the stats
 * handler before the hero can walk, because a missing handler counts as death.
 */
#include "game/characters/movement/HeroMovementController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/types/Exceptions.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/internal/HeroMoverParts.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

void HeroMovementController::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    eventsService_ = hub.EventsService();
    uaService_ = hub.UaService();
}

void HeroMovementController::OnEnable()
{
    // The flag pairs registration with removal: a repeated enable adds no second set of listeners,
    // and without an events service it stays false, so OnDisable has nothing to undo.
    if (listening_ || !eventsService_) return;
    listening_ = true;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& characters = eventsService_->CharacterEvents();
    characters.OnRotationTargetSet().Add(id, [this](Engine::Object* sender, Engine::Transform* target, bool isFromLeader) {
        // A target sent for the leader is taken whoever the sender is; otherwise the sender must
        // be this hero's own manager.
        if (isFromLeader || Services::Events::IsSameObject(sender, characterManager_)) rotationTarget_ = target;
    });
    characters.OnCharacterPushed().Add(id, [this](Engine::Object* sender) {
        if (!Services::Events::IsSameObject(sender, characterManager_)) return;
        isBlocked_ = true;
        // Free state must end here, because FixedUpdate tests it first and would return before
        // reaching the blocked branch.
        isFreeState_ = false;
    });
    characters.OnCharacterAwakenAfterPush().Add(id, [this](Engine::Object* sender) {
        if (!Services::Events::IsSameObject(sender, characterManager_)) return;
        isFreeState_ = false;
        // Waking lifts the push block, but a hero frozen in the meantime stays blocked.
        isBlocked_ = isFrozen_;
    });
    eventsService_->InputEvents().OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) {
        joystickDirection_ = d;
    });
}

void HeroMovementController::OnDisable()
{
    if (!listening_) return;
    listening_ = false;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& characters = eventsService_->CharacterEvents();
    characters.OnRotationTargetSet().Remove(id);
    characters.OnCharacterPushed().Remove(id);
    characters.OnCharacterAwakenAfterPush().Remove(id);
    eventsService_->InputEvents().OnChangeDirectionJoystick().Remove(id);
}

void HeroMovementController::Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                                        std::shared_ptr<Data::CharacterInfo> info)
{
    statsHandler_ = statsHandler;
    characterManager_ = characterManager;
    // The cast gives null when the record is not a hero's; the body below is built from the uncast
    // record and does not depend on it.
    heroInfo_ = std::dynamic_pointer_cast<Data::HeroInfo>(info);
    rb_ = HeroMoverParts::AddBody(GetGameObject(), info.get());
}

// Keeps the joystick's tilt: (0.3, 0.4) becomes (0.3, 0, 0.4), of length 0.5. FixedUpdate
// normalises the result, MovementSpeed does not.
Engine::Vector3 HeroMovementController::MoveDirection() const
{
    return Engine::Vector3::forward * joystickDirection_.y + Engine::Vector3::right * joystickDirection_.x;
}

void HeroMovementController::SetWalking(bool walking)
{
    if (isMoving_ == walking) return;
    isMoving_ = walking;
    if (eventsService_)
        eventsService_->CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(characterManager_), walking);
}

void HeroMovementController::FixedUpdate()
{
    if (isFreeState_) return;
    Engine::Rigidbody* body = rb_.Get();
    // Counting a missing handler as dead also guards the unchecked use of statsHandler_ further
    // down.
    const bool dead = !statsHandler_ || statsHandler_->IsDead();
    if (dead || isBlocked_) {
        SetWalking(false);
        if (body) body->SetVelocity(Engine::Vector3::zero);
        return;
    }
    const float step = Engine::Time::FixedDeltaTime();
    const Engine::Vector3 direction = MoveDirection().Normalized();
    // The stat is scaled by the step length, so a speed of 250 with a step of 0.02 gives a
    // velocity of length 5.
    if (body) body->SetVelocity(direction * (statsHandler_->MovementSpeed() * step));
    const bool walking = direction != Engine::Vector3::zero;

    Engine::Transform* transform = GetTransform();
    Engine::Vector3 facing = direction;
    // A live target wins over the walking direction, so the hero can walk one way while facing
    // another.
    if (Engine::Transform* target = rotationTarget_.Get()) {
        facing = target->Position() - transform->Position();
        facing.y = 0.0f;
    } else if (!walking) {
        facing = Engine::Vector3::zero;
    }
    // A zero vector gives no direction to look in, so the rotation is kept. This happens when the
    // hero stands without a target, or when the target is straight above or below it.
    if (facing != Engine::Vector3::zero)
        transform->SetRotation(Engine::Quaternion::Slerp(transform->Rotation(), Engine::Quaternion::LookRotation(facing),
                                                         RotationSpeed() * step));
    SetWalking(walking);
}

float HeroMovementController::RotationSpeed() const
{
    return HeroMoverParts::RotationSpeed(uaService_.get(), heroInfo_.get());
}

Engine::Vector3 HeroMovementController::MovementSpeed() const
{
    return MoveDirection() * CurrentMovementSpeed();
}

float HeroMovementController::CurrentMovementSpeed() const
{
    return statsHandler_ ? statsHandler_->MovementSpeed() : 0.0f;
}

void HeroMovementController::SetMovementState(bool isAllowed, bool isFreeState)
{
    isFreeState_ = isFreeState;
    // A freeze outranks permission: while frozen, even isAllowed = true leaves the hero blocked.
    isBlocked_ = isFrozen_ || !isAllowed;
}

void HeroMovementController::DecreaseSpeedMovementPercentageStack(int) { throw Engine::NotImplementedException(); }
void HeroMovementController::IncrementSpeedMovementPercentageFromStack() { throw Engine::NotImplementedException(); }
void HeroMovementController::IncrementSpeedPercentage(int) { throw Engine::NotImplementedException(); }
void HeroMovementController::MoveToPosition(const Engine::Vector3&, Engine::Transform*)
{
    throw Engine::NotImplementedException();
}

void HeroMovementController::Dispose()
{
    // Blocking and leaving free state together make the next physics step take the standing
    // branch, which zeroes the velocity and publishes the stop.
    isBlocked_ = true;
    isFreeState_ = false;
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::HeroMovementController, "Brimrock.Character")
