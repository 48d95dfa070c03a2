/*
 * Drives one hero's navigation agent from joystick input and its formation slot. Listeners record
 * the pointer state and the rotation target, and Update reads them each frame, passing to Steer
 * for movement and Turn for facing. Steer either sets the agent's velocity directly or, in
 * catch-up mode, hands it a destination, so the agent's speed and path are shared state that mode
 * changes must restore. Awake has to run before Initialize, which reads the group data without a
 * check. Pushes, death and the last gates disable the agent, so its users test its state before
 * giving it orders.
 */
#include "game/characters/movement/HeroNavMeshMovementController.h"

#include "engine/anim/Animator.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/internal/HeroMoverParts.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"

#include <algorithm>
#include <cmath>

namespace Brimrock::Character {

namespace {

// One infinite or NaN coordinate is enough to reject a point; mesh query results are tested with
// this before the hero is moved to them.
bool IsFinite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Number(float value) { return Engine::Invariant::ToString(value); }

} // namespace

void HeroNavMeshMovementController::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    eventsService_ = hub.EventsService();
    uaService_ = hub.UaService();
    heroesGroupService_ = hub.HeroesGroupService();
    groupData_ = Data::DataHub::Instance().HeroesGroup();
    // The default record keeps groupData_ non-null, which Initialize and Steer rely on when they
    // dereference it.
    if (!groupData_) groupData_ = std::make_shared<Data::HeroesGroupData>();
    // This subscription is tied to the component through AddTo and is not among those OnDisable
    // removes, so it is made here once rather than on each enable.
    if (eventsService_)
        Engine::AddTo(eventsService_->LevelEvents().LastGatesEntered()->Subscribe([this](Engine::Unit) { SwitchAgentOff(); }),
                      this);
}

void HeroNavMeshMovementController::OnEnable()
{
    if (listening_ || !eventsService_) return;
    listening_ = true;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& characters = eventsService_->CharacterEvents();
    characters.OnRotationTargetSet().Add(id, [this](Engine::Object* sender, Engine::Transform* target, bool isFromLeader) {
        if (isFromLeader || Services::Events::IsSameObject(sender, characterManager_)) rotationTarget_ = target;
    });
    characters.OnCharacterPushed().Add(id, [this](Engine::Object* sender) {
        if (!Services::Events::IsSameObject(sender, characterManager_)) return;
        Engine::NavMeshAgent* agent = Agent();
        if (!agent) return;
        // The stop has to come before the disabling: once the agent is off, AgentActive is false
        // and this order would be skipped.
        if (AgentActive() && agent->IsOnNavMesh()) agent->SetIsStopped(true);
        // Physics moves the hero until it wakes.
        agent->SetEnabled(false);
    });
    characters.OnCharacterAwakenAfterPush().Add(id, [this](Engine::Object* sender) {
        if (!Services::Events::IsSameObject(sender, characterManager_)) return;
        const Engine::Vector3 onMesh = Services::NavMeshHelper::GetPointOnNavMesh(GetTransform()->Position());
        // The hero is put on the mesh before its agent is switched on again, since the push may
        // have carried it off. If no finite point was found it stays where it is.
        if (IsFinite(onMesh)) GetTransform()->SetPosition(onMesh);
        Engine::NavMeshAgent* agent = Agent();
        if (!agent) return;
        agent->SetEnabled(true);
        if (agent->IsOnNavMesh()) {
            // Its own position as the destination replaces whatever the agent was heading for
            // before the push, so the hero wakes standing still.
            agent->SetDestination(GetTransform()->Position());
            agent->SetIsStopped(false);
        }
    });
    auto& input = eventsService_->InputEvents();
    // The joystick's y becomes world z: (0.6, 0.8) is stored as (0.6, 0, 0.8), ready for use as a
    // ground direction.
    input.OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) { pointerDirection_ = {d.x, 0.0f, d.y}; });
    input.OnPointerDown().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = true; });
    input.OnPointerUp().Add(id, [this](Engine::PointerEventData*) {
        // Clearing the direction with the flag keeps a later press from steering by the old one
        // before the joystick reports again.
        pointerDirection_ = Engine::Vector3::zero;
        isPointerDown_ = false;
    });
    if (uaService_) uaService_->Cheats().OnUpdated().Add(id, [this](Ua::IUaCheats*) { OnCheatsUpdated(); });
}

void HeroNavMeshMovementController::OnDisable()
{
    if (!listening_) return;
    listening_ = false;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& characters = eventsService_->CharacterEvents();
    characters.OnRotationTargetSet().Remove(id);
    characters.OnCharacterPushed().Remove(id);
    characters.OnCharacterAwakenAfterPush().Remove(id);
    auto& input = eventsService_->InputEvents();
    input.OnChangeDirectionJoystick().Remove(id);
    input.OnPointerDown().Remove(id);
    input.OnPointerUp().Remove(id);
    if (uaService_) uaService_->Cheats().OnUpdated().Remove(id);
}

void HeroNavMeshMovementController::Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                                               std::shared_ptr<Data::CharacterInfo> info)
{
    // 1
    statsHandler_ = statsHandler;
    characterManager_ = characterManager;
    animator_ = GetGameObject()->GetComponentInChildren<Engine::Animator>();
    // Null when the record is not a hero's; the agent then keeps its own stopping distance,
    // acceleration and angular speed.
    heroInfo_ = std::dynamic_pointer_cast<Data::HeroInfo>(info);
    // 2
    rb_ = HeroMoverParts::AddBody(GetGameObject(), info.get());
    // 3
    Engine::NavMeshAgent* agent = GetGameObject()->GetOrAddComponent<Engine::NavMeshAgent>();
    navMeshAgent_ = agent;
    // 4
    distanceToCatchUp_ = groupData_->distanceToCatchUp;
    baseHeroSpeed_ = statsHandler_ ? statsHandler_->CurrentStats().movementSpeed : 0.0f;
    // Computed once from the starting base speed: a base of 4 and a multiplier of 1.5 give a
    // catch-up speed of 6.
    catchUpHeroSpeed_ = baseHeroSpeed_ * groupData_->catchUpSpeedMultiplier;
    // 5
    if (heroInfo_) {
        agent->stoppingDistance = heroInfo_->navMeshStoppingDistance;
        agent->acceleration = heroInfo_->acceleration;
        agent->angularSpeed = heroInfo_->movementRotationSpeed;
    }
    agent->speed = baseHeroSpeed_;
    agent->avoidancePriority = 0;
    // 6
    useDynamicSpeed_ = groupData_->useDynamicSpeed;
    // 7
    if (eventsService_)
        Engine::AddTo(eventsService_->CharacterEvents().CharacterDied()->Subscribe([this](ICharacterManager* died) {
            // The event reports any character's death, so the manager is compared to pick out this
            // hero's own.
            if (died && died == characterManager_) SwitchAgentOff();
        }),
                      this);
}

Engine::NavMeshAgent* HeroNavMeshMovementController::Agent() const { return navMeshAgent_.Get(); }

bool HeroNavMeshMovementController::AgentActive() const
{
    const Engine::NavMeshAgent* agent = Agent();
    return agent && agent->IsActiveAndEnabled();
}

// AgentActive is false for a missing agent, so the second call is reached only with a valid
// pointer.
bool HeroNavMeshMovementController::AgentOnMesh() const { return AgentActive() && Agent()->IsOnNavMesh(); }

// A missing handler counts as dead, which makes Update take the stopped branch until Initialize
// has supplied one.
bool HeroNavMeshMovementController::IsDead() const { return !statsHandler_ || statsHandler_->IsDead(); }

void HeroNavMeshMovementController::SwitchAgentOff()
{
    if (Engine::NavMeshAgent* agent = Agent()) agent->SetEnabled(false);
}

void HeroNavMeshMovementController::SetMoving(bool moving)
{
    // Publishing only on a change lets Update call this every frame without flooding the
    // listeners.
    if (isMoving_ == moving) return;
    isMoving_ = moving;
    if (eventsService_)
        eventsService_->CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(characterManager_), moving);
}

void HeroNavMeshMovementController::Update()
{
    Engine::Transform* transform = GetTransform();
    // 1
    if (!IsDead() && transform->Position().y < PhysicsConstants::MinimumCharacterY) {
        // Runs ahead of the free-state test, so a hero under outside control is also brought back
        // when it drops too low.
        const Engine::Vector3 onMesh = Services::NavMeshHelper::GetPointOnNavMesh(transform->Position());
        if (IsFinite(onMesh)) {
            // An active agent is warped so that its own position moves along with the hero; with
            // the agent off, the transform is set directly.
            if (AgentActive())
                Agent()->Warp(onMesh);
            else
                transform->SetPosition(onMesh);
        }
    }
    // 2
    if (isFreeState_) return;
    // 3
    if (IsDead() || isBlocked_) {
        SetMoving(false);
        if (AgentOnMesh()) Agent()->SetIsStopped(true);
        return;
    }
    if (isPointerDown_) {
        // 4
        Steer();
        SetMoving(true);
    } else {
        // 5
        if (isMoving_) {
            // Done inline rather than through SetMoving because the path must be dropped once, on
            // the change from moving to standing. The flag is cleared before the event, so a
            // listener that asks IsMoving already gets false.
            isMoving_ = false;
            if (AgentOnMesh()) Agent()->ResetPath();
            if (eventsService_)
                eventsService_->CharacterEvents().ChangeMovementState(dynamic_cast<Engine::Object*>(characterManager_),
                                                                      false);
        }
    }
    Turn();
}

void HeroNavMeshMovementController::Steer()
{
    Engine::NavMeshAgent* agent = Agent();
    if (!agent || !heroesGroupService_) return;

    const Engine::Vector3 slotPosition = heroesGroupService_->GetHeroTargetPosition(characterManager_);
    const Engine::Vector3 slotOffset = slotPosition - GetTransform()->Position();
    const float distance = slotOffset.Magnitude();

    // Two thresholds keep the mode from flickering. With a catch-up distance of 7 and a done
    // distance of 2, a hero 8 away enters catch-up, keeps it at 5 and leaves it below 2; one that
    // drifts from 1 to 5 stays in normal steering.
    if (distance > distanceToCatchUp_) {
        isInCatchUpMode_ = true;
        agent->speed = catchUpHeroSpeed_;
    }
    if (distance < groupData_->catchUpDoneDistance) {
        // The speed is rebuilt rather than remembered: with a base of 4 and a 20 percent increase,
        // speedChanges_ is 0.8 and the agent returns from its catch-up speed to 4.8.
        if (isInCatchUpMode_) agent->speed = baseHeroSpeed_ + speedChanges_;
        isInCatchUpMode_ = false;
        // A leftover path would compete with the velocity set below.
        if (AgentOnMesh()) agent->ResetPath();
    }

    if (isInCatchUpMode_) {
        if (AgentOnMesh()) agent->SetDestination(slotPosition);
        return;
    }

    const Engine::Vector3 direction = useDynamicSpeed_ ? pointerDirection_ : pointerDirection_.Normalized();
    // Within slotAttractionThreshold of the slot the pull is zero, leaving the joystick alone in
    // charge. At distance 3 with a threshold of 1 its length is 2; a maxSlotAttraction of 1.5
    // clips it to 1.5, and a slotAttractionPower of 2 then adds 3 to the velocity toward the slot.
    Engine::Vector3 pull = slotOffset.Normalized() * std::max(0.0f, distance - groupData_->slotAttractionThreshold);
    if (pull.Magnitude() > groupData_->maxSlotAttraction) pull = pull.Normalized() * groupData_->maxSlotAttraction;
    if (AgentActive()) agent->SetVelocity(direction * agent->speed + pull * groupData_->slotAttractionPower);
    // Gets the raw tilt even when the direction was normalised. Catch-up returns earlier, so
    // during it the parameter keeps its last value.
    if (Engine::Animator* animator = animator_.Get())
        animator->SetFloat(SpeedMultiplierParameter, pointerDirection_.Magnitude());
}

void HeroNavMeshMovementController::Turn()
{
    if (Engine::Transform* target = rotationTarget_.Get()) TurnToward(target->Position());
}

void HeroNavMeshMovementController::TurnToward(const Engine::Vector3& position)
{
    Engine::Transform* transform = GetTransform();
    Engine::Vector3 offset = position - transform->Position();
    // Dropping the height difference keeps the hero upright when the target stands higher or
    // lower.
    offset.y = 0.0f;
    // Very close to the point the direction is unstable, and at zero length there is none, so the
    // rotation is left alone.
    if (offset.Magnitude() < 0.1f) return;
    // The product is the share of the remaining angle covered per call: a step of 0.02 and a
    // rotation speed of 5 give 0.1, so a hero 90 degrees off turns by 9, then by 8.1, easing in
    // toward the target.
    transform->SetRotation(Engine::Quaternion::Slerp(transform->Rotation(), Engine::Quaternion::LookRotation(offset),
                                                     Engine::Time::FixedDeltaTime() * RotationSpeed()));
}

float HeroNavMeshMovementController::RotationSpeed() const
{
    return HeroMoverParts::RotationSpeed(uaService_.get(), heroInfo_.get());
}

void HeroNavMeshMovementController::OnCheatsUpdated()
{
    if (!uaService_) return;
    Ua::IUaCheats& cheats = uaService_->Cheats();
    // Each value falls back to the hero's own stat or record when its switch is off, so switching
    // a cheat off restores it. The new base is what later percentage changes and the end of
    // catch-up work from.
    baseHeroSpeed_ = cheats.IsChangeMovementSpeed() ? cheats.SpecialMovementSpeed()
                                                    : (statsHandler_ ? statsHandler_->CurrentStats().movementSpeed : 0.0f);
    if (Engine::NavMeshAgent* agent = Agent())
        agent->angularSpeed = cheats.IsChangeRotationSpeed() ? cheats.SpecialRotationSpeed()
                                                             : (heroInfo_ ? heroInfo_->movementRotationSpeed : 0.0f);
}

void HeroNavMeshMovementController::SetMovementState(bool isAllowed, bool isFreeState)
{
    isFreeState_ = isFreeState;
    // The freeze flag is folded in here, so permission given to a frozen hero does not unblock it.
    isBlocked_ = isFrozen_ || !isAllowed;
}

void HeroNavMeshMovementController::DecreaseSpeedMovementPercentageStack(int)
{
    throw Engine::NotImplementedException();
}

void HeroNavMeshMovementController::IncrementSpeedMovementPercentageFromStack()
{
    throw Engine::NotImplementedException();
}

void HeroNavMeshMovementController::IncrementSpeedPercentage(int percentage)
{
    Engine::NavMeshAgent* agent = Agent();
    if (!agent) return;
    Corvel::CustomDebug::Log("[HeroNavMeshMovementController] IncrementSpeedPercentage percentage = " +
                             std::to_string(percentage) + "; before speed = " + Number(agent->speed));
    // The percentage is taken of the base speed, not the current one, so changes add up instead of
    // compounding. With a base of 4, +50 adds 2 and a later -50 takes the same 2 away, provided
    // the base has not changed in between.
    const float change = baseHeroSpeed_ * static_cast<float>(percentage) * 0.01f;
    agent->speed += change;
    // Kept apart from the agent's speed because catch-up overwrites that; Steer adds this sum back
    // when the mode ends.
    speedChanges_ += change;
    Corvel::CustomDebug::Log("[HeroNavMeshMovementController] IncrementSpeedPercentage percentage = " +
                             std::to_string(percentage) + "; after speed = " + Number(agent->speed));
}

void HeroNavMeshMovementController::MoveToPosition(const Engine::Vector3& position, Engine::Transform* targetMove)
{
    // A null target keeps the present one, unlike UpdateRotation, which stores whatever it is
    // given. The turn happens even when the agent cannot take a destination.
    if (targetMove) rotationTarget_ = targetMove;
    Turn();
    Engine::NavMeshAgent* agent = Agent();
    if (agent && agent->Enabled() && agent->IsOnNavMesh()) agent->SetDestination(position);
}

void HeroNavMeshMovementController::Dispose()
{
    // With free state cleared as well, the next Update reaches the blocked branch, stops the agent
    // and publishes the end of movement.
    isBlocked_ = true;
    isFreeState_ = false;
}

void HeroNavMeshMovementController::WarpHero(const Engine::Vector3& position)
{
    Engine::NavMeshAgent* agent = Agent();
    if (agent && agent->Enabled()) {
        agent->Warp(position);
        return;
    }
    // A pushed hero's agent is off until the push is over: it is put there all the same.
    GetTransform()->SetPosition(position);
}

void HeroNavMeshMovementController::UpdateRotation(Engine::Transform* targetMove)
{
    rotationTarget_ = targetMove;
    Turn();
}

void HeroNavMeshMovementController::UpdateRotation(const Engine::Vector3& position) { TurnToward(position); }

void HeroNavMeshMovementController::SetMovementSpeed(float speed)
{
    // Changes only the agent's current speed; the base and the percentage sum stay as they were,
    // so the next catch-up replaces this value.
    if (Engine::NavMeshAgent* agent = Agent()) agent->speed = speed;
}

// The agent's actual velocity, which can differ from CurrentMovementSpeed, the speed it is set to.
// Both give zero without an agent.
Engine::Vector3 HeroNavMeshMovementController::MovementSpeed() const
{
    const Engine::NavMeshAgent* agent = Agent();
    return agent ? agent->Velocity() : Engine::Vector3::zero;
}

float HeroNavMeshMovementController::CurrentMovementSpeed() const
{
    const Engine::NavMeshAgent* agent = Agent();
    return agent ? agent->speed : 0.0f;
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::HeroNavMeshMovementController, "Brimrock.Character")
