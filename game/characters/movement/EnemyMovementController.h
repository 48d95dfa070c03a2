// An enemy's mover: the component on its root that runs the movement skill its behaviour
// chose, every physics step. It keeps a private copy of the skill (the editor-set skill in
// the content is never run), feeds it the destination (refreshed from the followed target
// each step), the point to face, the stats and the current speed, and publishes
// ChangeMovementState on every flip of its walking state.
//
// Per physics step: an alive enemy that fell below y = -5 is put back on the nearest point
// of the navigation mesh; then, unless it is blocked, has no skill or its speed is about
// 0, the skill's Move runs; otherwise a walking enemy stops (one change published).
//
// Stopping distance handed to a new skill: the record's attack distance for attack states,
// else 0.5 for a boss and 0.1 for any other enemy. A ram skill ignores block requests
// until another skill replaces it. Slow-downs stack (the ice freeze): each one pushes the
// speed before it and takes a share of the base speed; each undo restores exactly the
// speed before its slow-down. Without a running skill a slow-down is not recorded.
//
// IncrementSpeedPercentage and MoveToPosition are hero features: NotImplementedException.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "game/characters/IMovementController.h"
#include "game/combat/records/MovementSkills.h"

#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Transform;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class EnemyMovementController final : public Engine::MonoBehaviour, public IMovementController {
public:
    static constexpr float FallHeight = -5.0f;
    static constexpr float BossStoppingDistance = 0.5f;
    static constexpr float DefaultStoppingDistance = 0.1f;

    // --- IMovementController ---
    Services::Events::Listeners<bool>& OnBlockedByAim() override { return onBlockedByAim_; }
    Engine::Vector3 MovementSpeed() const override { return lastStep_.Normalized() * lastStepSpeed_; }
    float CurrentMovementSpeed() const override { return currentMovementSpeed_; }
    bool IsMoving() const override { return isMoving_; }
    void Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                    std::shared_ptr<Data::CharacterInfo> info) override;
    void SetMovementState(bool isAllowed, bool isFreeState) override;
    void SetFreezeState(bool isFrozen) override { isFrozen_ = isFrozen; }
    void DecreaseSpeedMovementPercentageStack(int percentage) override;
    void IncrementSpeedMovementPercentageFromStack() override;
    void IncrementSpeedPercentage(int percentage) override;
    void MoveToPosition(const Engine::Vector3& position, Engine::Transform* targetMove) override;
    void Dispose() override;

    // The behaviour's entry into a state: the old copy is disposed, a copy of `skill` runs
    // from now on (none: the enemy stands). `shouldCheckDistanceToTarget` is true for
    // attack states. The copies let go of are kept (a few) and made afresh from a later
    // state's skill of their kind, so that a state change makes no copy.
    void UpdateMovementSkill(const Skills::MovementSkillPtr& skill, bool shouldCheckDistanceToTarget);
    // Plain stores; a followed target overrides the destination point every step.
    void ChangeDestinationPoint(std::optional<Engine::Vector3> point) { destination_ = point; }
    void ChangeDestinationTarget(Engine::Transform* target) { target_ = target; }
    void ChangeRotationTarget(Engine::Transform* rotationTarget) { rotationTarget_ = rotationTarget; }

    // The running copy; none before the first state.
    const Skills::MovementSkillPtr& MovementSkill() const { return movementSkill_; }
    Engine::Transform* Target() const { return target_.Get(); }
    Engine::Transform* RotationTarget() const { return rotationTarget_.Get(); }
    const std::optional<Engine::Vector3>& Destination() const { return destination_; }
    float BaseMovementSpeed() const { return baseMovementSpeed_; }
    bool IsBlocked() const { return isBlocked_; }
    bool IsFrozen() const override { return isFrozen_; }
    bool IsFreeState() const { return isFreeState_; }
    bool IsBlockIgnore() const { return isBlockIgnore_; }
    bool IsBoss() const { return isBoss_; }
    // Depth of the slow-down stack.
    std::size_t SlowDownCount() const { return speedMovementPercentageStack_.size(); }

    // One physics step of `deltaTime` seconds (the engine calls it with the fixed step).
    void PhysicsStep(float deltaTime);

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    static constexpr std::size_t MaxSpareSkills = 4;
    void Retire(Skills::MovementSkillPtr copy);
    Skills::MovementSkillPtr TakeCopy(const Skills::IMovementSkill& skill);
    void SetWalking(bool walking);
    void FallCheck();
    void RaiseBlockedByAim(bool isBlocked);

    Services::Events::ListenerList<bool> onBlockedByAim_;
    Skills::MovementSkillPtr movementSkill_;
    // Disposed copies that nobody else holds, the oldest first.
    std::vector<Skills::MovementSkillPtr> spareSkills_;
    IStatsHandler* statsHandler_ = nullptr;
    ICharacterManager* characterManager_ = nullptr;
    // The manager as events name their sender; looked up once, not on every change of walking.
    Engine::Object* managerObject_ = nullptr;
    std::shared_ptr<Data::CharacterInfo> characterInfo_;
    std::optional<Engine::Vector3> destination_;
    std::optional<Engine::Vector3> rotationPoint_;
    Engine::Handle<Engine::Transform> rotationTarget_;
    Engine::Handle<Engine::Transform> target_;
    bool isBlocked_ = false;
    bool isMoving_ = false;
    bool isFreeState_ = false;
    Engine::Vector3 lastFramePosition_;
    // The last walked step and the speed it was walked at: the velocity they make is
    // worked out when it is asked for, which is seldom, rather than on every step.
    Engine::Vector3 lastStep_;
    float lastStepSpeed_ = 0.0f;
    bool isFrozen_ = false;
    bool isBoss_ = false;
    float currentMovementSpeed_ = 0.0f;
    float baseMovementSpeed_ = 0.0f;
    std::vector<float> speedMovementPercentageStack_;
    bool isBlockIgnore_ = false;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    Skills::BlockedAimCallback blockedAim_;
};

} // namespace Brimrock::Character
