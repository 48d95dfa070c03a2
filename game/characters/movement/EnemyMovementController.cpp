/*
 * Gives each behaviour state a private copy of its movement skill and walks the enemy with it.
 * Initialize comes first, since it supplies the boss flag, the record and the speeds that
 * UpdateMovementSkill reads. Copies go in a circle: TakeCopy hands one out, the next state change
 * disposes it, and Retire stores it for reuse. Block, freeze and slow-down calls meet in
 * isBlocked_ and currentMovementSpeed_, which PhysicsStep checks before it runs the skill.
 */
#include "game/characters/movement/EnemyMovementController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/types/Exceptions.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/internal/HeroMoverParts.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"

namespace Brimrock::Character {

void EnemyMovementController::Awake()
{
    eventsService_ = Services::ServicesHub::Instance().EventsService();
    // The skill raises the report through the controller, which may go before its copy.
    Engine::Handle<EnemyMovementController> self(this);
    blockedAim_ = [self](bool isBlocked) {
        if (EnemyMovementController* mover = self.Get()) mover->RaiseBlockedByAim(isBlocked);
    };
}

void EnemyMovementController::RaiseBlockedByAim(bool isBlocked) { onBlockedByAim_.Invoke(isBlocked); }

void EnemyMovementController::Initialize(IStatsHandler* statsHandler, ICharacterManager* characterManager,
                                         std::shared_ptr<Data::CharacterInfo> info)
{
    statsHandler_ = statsHandler;
    characterManager_ = characterManager;
    // A cast across to the object base; it gives null when there is no manager or the manager is
    // not an Engine::Object.
    managerObject_ = dynamic_cast<Engine::Object*>(characterManager);
    characterInfo_ = std::move(info);
    isBoss_ = std::dynamic_pointer_cast<Data::BossEnemyInfo>(characterInfo_) != nullptr;
    // The body stays kinematic while the skills walk the enemy; a push makes it physical.
    Engine::Rigidbody* body = HeroMoverParts::AddBody(GetGameObject(), characterInfo_.get());
    body->SetIsKinematic(true);
    // Seeds the measurement in PhysicsStep, so the first step is counted from where the enemy
    // stands now.
    lastFramePosition_ = GetTransform()->Position();
    currentMovementSpeed_ = baseMovementSpeed_ = statsHandler_ ? statsHandler_->MovementSpeed() : 0.0f;
}

void EnemyMovementController::UpdateMovementSkill(const Skills::MovementSkillPtr& skill, bool shouldCheckDistanceToTarget)
{
    // Disposed before Retire, because spares are stored already disposed. When this call comes
    // from inside the skill's own Move, PhysicsStep still holds a reference, so Retire declines
    // the copy here and PhysicsStep retires it afterwards.
    if (movementSkill_) {
        movementSkill_->Dispose();
        Retire(std::move(movementSkill_));
        movementSkill_.reset();
    }
    // Cleared before the early return, so leaving a charge for no skill also makes the enemy
    // blockable again.
    isBlockIgnore_ = false;
    if (!skill) return;
    movementSkill_ = TakeCopy(*skill);
    float stoppingDistance = isBoss_ ? BossStoppingDistance : DefaultStoppingDistance;
    if (shouldCheckDistanceToTarget) stoppingDistance = characterInfo_ ? characterInfo_->AttackDistance() : 0.0f;
    movementSkill_->Initialize(GetTransform(), characterManager_, stoppingDistance);
    // The speed is asked of the manager's mover when there is one; the own value is the fallback.
    // Slow-downs still in force thus carry over to the new copy.
    IMovementController* mover = characterManager_ ? characterManager_->MovementController() : nullptr;
    movementSkill_->SetMovementSpeed(mover ? mover->CurrentMovementSpeed() : currentMovementSpeed_);
    // SetMovementState still counts a freeze, so a frozen enemy that enters a charge stays
    // blocked.
    if (dynamic_cast<Skills::RamMovementSkill*>(movementSkill_.get())) {
        // A charge runs through whatever blocked the enemy before it.
        SetMovementState(true, false);
        isBlockIgnore_ = true;
    }
}

void EnemyMovementController::Retire(Skills::MovementSkillPtr copy)
{
    // A copy still held elsewhere (its own step replaced it) is left to its holder.
    if (!copy || copy.use_count() != 1) return;
    // The list never outgrows MaxSpareSkills: with four spares stored, a fifth drops the one at
    // index 0 and goes to the back.
    if (spareSkills_.size() >= MaxSpareSkills) spareSkills_.erase(spareSkills_.begin());
    spareSkills_.push_back(std::move(copy));
}

Skills::MovementSkillPtr EnemyMovementController::TakeCopy(const Skills::IMovementSkill& skill)
{
    // The first spare whose CopyFrom accepts the skill is reused. Its slot is erased after the
    // move, since a null entry left behind would be dereferenced by the next search.
    for (std::size_t i = 0; i < spareSkills_.size(); ++i) {
        if (!spareSkills_[i]->CopyFrom(skill)) continue;
        Skills::MovementSkillPtr copy = std::move(spareSkills_[i]);
        spareSkills_.erase(spareSkills_.begin() + static_cast<std::ptrdiff_t>(i));
        return copy;
    }
    return skill.Copy();
}

void EnemyMovementController::SetMovementState(bool isAllowed, bool isFreeState)
{
    // The whole request is dropped, so isFreeState_ keeps its value too.
    if (!isAllowed && isBlockIgnore_) return;
    isFreeState_ = isFreeState;
    // The freeze flag is folded in only here. SetFreezeState merely stores it, so a change of
    // freeze shows in isBlocked_ after the next accepted call of this method.
    isBlocked_ = isFrozen_ || !isAllowed;
    if (movementSkill_) movementSkill_->SetMovementState(isAllowed && !isFrozen_);
}

void EnemyMovementController::DecreaseSpeedMovementPercentageStack(int percentage)
{
    if (!movementSkill_) return;
    speedMovementPercentageStack_.push_back(currentMovementSpeed_);
    // The share is taken from the base speed, not the current one: with base 4, a 25 percent
    // slow-down gives 4 - 1 = 3 and a second one 3 - 1 = 2. Two undos then return 3 and 4.
    currentMovementSpeed_ += baseMovementSpeed_ * static_cast<float>(percentage) * -0.01f;
    movementSkill_->SetMovementSpeed(currentMovementSpeed_);
}

void EnemyMovementController::IncrementSpeedMovementPercentageFromStack()
{
    if (!movementSkill_ || speedMovementPercentageStack_.empty()) return;
    currentMovementSpeed_ = speedMovementPercentageStack_.back();
    speedMovementPercentageStack_.pop_back();
    movementSkill_->SetMovementSpeed(currentMovementSpeed_);
}

void EnemyMovementController::IncrementSpeedPercentage(int) { throw Engine::NotImplementedException(); }

void EnemyMovementController::MoveToPosition(const Engine::Vector3&, Engine::Transform*)
{
    throw Engine::NotImplementedException();
}

void EnemyMovementController::Dispose()
{
    // Only halts the skill; the copy itself is disposed and released in OnDestroy.
    if (movementSkill_) movementSkill_->SetMovementState(false);
}

void EnemyMovementController::SetWalking(bool walking)
{
    if (isMoving_ == walking) return;
    // Stored before the event goes out, so a listener that asks IsMoving gets the new state.
    isMoving_ = walking;
    if (eventsService_)
        eventsService_->CharacterEvents().ChangeMovementState(managerObject_, walking);
}

void EnemyMovementController::FallCheck()
{
    if (!statsHandler_ || statsHandler_->IsDead()) return;
    Engine::Transform* transform = GetTransform();
    const Engine::Vector3 position = transform->Position();
    // A height of exactly -5 is still accepted; -5.1 is not.
    if (position.y >= FallHeight) return;
    // Without a mesh below there is nowhere to put it back.
    if (auto point = Services::NavMeshHelper::FindPointOnNavMesh(position)) transform->SetPosition(*point);
}

void EnemyMovementController::FixedUpdate() { PhysicsStep(Engine::Time::FixedDeltaTime()); }

void EnemyMovementController::PhysicsStep(float /*deltaTime*/)
{
    FallCheck();
    if (!isBlocked_ && movementSkill_ && !Engine::Mathf::Approximately(currentMovementSpeed_, 0.0f)) {
        // If the followed target is gone, its last known position stays the destination. The point
        // to face is different: it is cleared as soon as its target is missing.
        if (Engine::Transform* target = target_.Get()) destination_ = target->Position();
        Engine::Transform* rotation = rotationTarget_.Get();
        rotationPoint_ = rotation ? std::optional<Engine::Vector3>(rotation->Position()) : std::nullopt;
        bool moving = isMoving_;
        // The copy may be replaced from inside its own step (an arrival ends the state).
        Skills::MovementSkillPtr running = movementSkill_;
        running->Move(statsHandler_ ? statsHandler_->CurrentStats() : Stats{}, destination_, blockedAim_, moving,
                      rotationPoint_);
        // Replaced (and disposed) meanwhile: kept for a later state like any copy let go of.
        if (running != movementSkill_) Retire(std::move(running));
        const Engine::Vector3 position = GetTransform()->Position();
        // MovementSpeed uses only the direction of this step. A step of (0.03, 0, 0.04) at speed 2
        // becomes (0.6, 0, 0.8) x 2 = (1.2, 0, 1.6).
        lastStep_ = position - lastFramePosition_;
        lastStepSpeed_ = currentMovementSpeed_;
        SetWalking(moving);
        lastFramePosition_ = position;
        return;
    }
    SetWalking(false);
}

void EnemyMovementController::OnDestroy()
{
    // Only the running copy needs disposing; the spares were disposed before they were stored.
    if (movementSkill_) movementSkill_->Dispose();
    movementSkill_.reset();
    spareSkills_.clear();
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::EnemyMovementController, "Brimrock.Character")
