// The hero's mover, which the hero manager assembles: every hero walks on the navigation
// mesh in the joystick's direction while being pulled toward its formation slot (the
// heroes group's target position for it), and takes a path at catch-up speed when it has
// fallen more than distanceToCatchUp behind the slot, until it is within
// catchUpDoneDistance again. Each frame, in this order:
//   1 a living hero below PhysicsConstants::MinimumCharacterY is put on the nearest mesh point
//   2 in free state nothing else happens (a behaviour tree or the final walk drives it)
//   3 dead or blocked: it stops (one movement-state change when it was moving)
//   4 joystick held: it steers (velocity = speed x direction + slotAttractionPower x slot
//     pull, the pull clipped to maxSlotAttraction), then turns
//   5 joystick released: it stops its path, then turns
// The direction is the joystick's unit direction (its tilt counts only with useDynamicSpeed);
// the animator's "SpeedMultiplier" is the tilt. Turning slerps toward a rotation target
// when one is set; without one the agent turns the hero along its walk.
//
// When catch-up ends the agent walks at the walking speed again: the base speed plus the
// percentage changes made so far. Every flip of IsMoving is published as
// ChangeMovementState(hero, moving). Death and the last gates switch the agent off for
// good, a push until the hero wakes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "game/characters/IMovementController.h"

#include <memory>

namespace Engine {
class Animator;
class NavMeshAgent;
class Rigidbody;
class Transform;
} // namespace Engine
namespace Brimrock::Data {
class HeroInfo;
class HeroesGroupData;
} // namespace Brimrock::Data
namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Character {

class IHeroesGroupService;

class HeroNavMeshMovementController final : public Engine::MonoBehaviour, public IMovementController {
public:
    static constexpr const char* SpeedMultiplierParameter = "SpeedMultiplier";

    // --- IMovementController ---
    Services::Events::Listeners<bool>& OnBlockedByAim() override { return onBlockedByAim_; }
    Engine::Vector3 MovementSpeed() const override;
    float CurrentMovementSpeed() const override;
    bool IsMoving() const override { return isMoving_; }
    void Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                    std::shared_ptr<Data::CharacterInfo> info) override;
    void SetMovementState(bool isAllowed, bool isFreeState) override;
    void SetFreezeState(bool isFrozen) override { isFrozen_ = isFrozen; }
    bool IsFrozen() const override { return isFrozen_; }
    // Enemies only: throw NotImplementedException.
    void DecreaseSpeedMovementPercentageStack(int percentage) override;
    void IncrementSpeedMovementPercentageFromStack() override;
    void IncrementSpeedPercentage(int percentage) override;
    void MoveToPosition(const Engine::Vector3& position, Engine::Transform* targetMove) override;
    void Dispose() override;

    // Places the agent at `position` at once (the heroes group places the squad so).
    void WarpHero(const Engine::Vector3& position);
    // Sets the rotation target and turns once (the behaviour-tree tasks).
    void UpdateRotation(Engine::Transform* targetMove);
    // Turns once toward a point, the rotation target unchanged (a walk back to the slot).
    void UpdateRotation(const Engine::Vector3& position);
    void SetMovementSpeed(float speed);
    // Degrees per second: the developer's special rotation speed when it is switched on,
    // else the record's aimingRotationSpeed.
    float RotationSpeed() const;

    bool IsBlocked() const { return isBlocked_; }
    bool IsFreeState() const { return isFreeState_; }
    bool IsInCatchUpMode() const { return isInCatchUpMode_; }
    float BaseHeroSpeed() const { return baseHeroSpeed_; }
    float CatchUpHeroSpeed() const { return catchUpHeroSpeed_; }
    Engine::NavMeshAgent* Agent() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool IsDead() const;
    bool AgentActive() const;
    bool AgentOnMesh() const;
    void SetMoving(bool moving);
    void Steer();
    void Turn();
    void TurnToward(const Engine::Vector3& position);
    void SwitchAgentOff();
    void OnCheatsUpdated();

    Services::Events::ListenerList<bool> onBlockedByAim_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Ua::IUaService> uaService_;
    std::shared_ptr<IHeroesGroupService> heroesGroupService_;
    std::shared_ptr<Data::HeroesGroupData> groupData_;
    std::shared_ptr<Data::HeroInfo> heroInfo_;
    IStatsHandler* statsHandler_ = nullptr;
    ICharacterManager* characterManager_ = nullptr;
    Engine::Handle<Engine::Animator> animator_;
    Engine::Handle<Engine::Rigidbody> rb_;
    Engine::Handle<Engine::NavMeshAgent> navMeshAgent_;
    Engine::Handle<Engine::Transform> rotationTarget_;
    bool isMoving_ = false;
    bool isBlocked_ = false;
    bool isFreeState_ = false;
    bool isFrozen_ = false;
    float baseHeroSpeed_ = 0.0f;
    float catchUpHeroSpeed_ = 0.0f;
    // What the percentage changes added to the agent's speed so far.
    float speedChanges_ = 0.0f;
    float distanceToCatchUp_ = 7.0f;
    bool useDynamicSpeed_ = false;
    bool isPointerDown_ = false;
    Engine::Vector3 pointerDirection_;
    bool isInCatchUpMode_ = false;
    bool listening_ = false;
};

} // namespace Brimrock::Character
