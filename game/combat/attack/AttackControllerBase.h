// The attack component every hero and enemy carries, in its common part: it counts the
// attack timer down on every physics step while the target is in attack distance, hands
// each attack to the animation side (CharacterEvents.FinishAttackTimer with its Attack as
// the callback), and, when the callback runs at the clip's hit moment, rolls damage and
// critical hit, aims at the target's predicted position (kept inside the room for range
// skills) and fires the character's own copy of its attack skill, then announces the
// attack (CharacterEvents.CharacterAttack). It also holds the attack-speed modifiers of
// buffs and the blocked switch.
//
// Calling order: Initialize once right after the component is added, then a physics step
// per engine physics step; the callback whenever the animation side calls it; Dispose
// when the component goes. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "game/combat/IAttackController.h"
#include "game/services/debug/IGizmoComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class AttackControllerBase : public Services::DebugTools::IGizmoComponent, public IAttackController {
public:
    AttackControllerBase();
    ~AttackControllerBase() override;

    // --- gizmos ---
    void CustomDrawGizmos() override {}

    // --- IAttackController ---
    bool IsAttackingFromBehavior() const override { return isAttackingFromBehavior; }
    bool IsAttacking() const override { return isAttacking; }
    Engine::Transform* Target() const override { return target.Get(); }
    bool HasTarget() const override { return target.Get() != nullptr; }
    float GetTargetDistance() const override;
    float GetAttackTime() const override;
    bool IsAttackBlocked() const override;
    void SetAttackSkill(const Skills::AttackSkillPtr& skill, const std::string& trigger) override;
    Skills::AttackSkillPtr GetAttackSkill() const override { return attackSkill; }
    void SetAttackTarget(Engine::Transform* value) override { target = value; }
    // A frozen character stays blocked: only the freeze's end (which thaws the mover
    // first) lets it attack again.
    void SetAttackState(bool isAllowed) override { isAttackBlocked = !isAllowed || OwnerFrozen(); }
    void SetAttackingFromBehavior(bool value) override { isAttackingFromBehavior = value; }
    void Initialize(Character::IStatsHandler* stats, Character::ICharacterManager* character,
                    Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                    const std::shared_ptr<Data::CharacterInfo>& characterInfo) override;
    void IncrementSpeedPercentage(float percentage) override;
    void DecreaseSpeedPercentageStack(float percentage, bool useComplexPercent) override;
    void IncrementSpeedPercentageFromStack() override;
    void CallAttackAnimation() override;
    int CalculateDamage(bool& isCritical) override;
    void SetSkillAttackState(bool isAllowed) override { isSkillAttackBlocked = !isAllowed; }

    // Releases the skill copy and the subscriptions; also when the component goes.
    virtual void Dispose();

    // One physics step of `deltaTime` seconds (the engine calls it with the fixed step).
    virtual void PhysicsStep(float deltaTime);
    // The callback handed to the animation side.
    virtual void Attack();

    // Nothing in the game calls these; kept for tools.
    void ResetAttackTimer();
    void SetAttackDistance(float value) { attackDistance = value; }
    void SetAttackSpeedScaler(float speedScaler);
    void Reset();

    // Read-outs for tests and tools.
    float AttackSpeedScaler() const { return attackSpeedScaler; }
    float CurrentAttackTimer() const { return currentAttackTimer; }
    float AttackDistance() const { return attackDistance; }
    bool IsAttackBlockedFlag() const { return isAttackBlocked; }
    bool IsSkillAttackBlocked() const { return isSkillAttackBlocked; }
    Character::ICharacterManager* Owner() const { return characterManager; }

    void FixedUpdate() override;
    void OnDestroy() override;

protected:
    bool OwnerFrozen() const;
    // The character's attack speed times the scaler: what the animation side plays at.
    float AttacksPerSecond() const;
    // Seconds between attacks at `perSecond`: infinite (no attack) at 0.
    static float PeriodOf(float perSecond);
    // Right after the hand-over to the animation side; the hero leads group attacks here.
    virtual void CallAnimationAttackInBase() {}
    // The aim point at the target: predicted, and kept inside the room for range skills.
    Engine::Vector3 GetPredictedPosition() const;
    // The hand-over's callback: runs `Attack` of this component while it lives.
    std::function<void()> AttackCallback();
    // Melee, ram and buff skills strike even when their target is gone.
    bool StrikesWithoutTarget() const;
    // The layer the character's projectiles hit, and its effect for shots that hit walls.
    int ProjectileLayer() const;
    std::string ShootingObstacleVfx() const;
    Engine::Vector3 BulletOriginPosition() const;
    void RoomFinished();

    Skills::AttackSkillPtr attackSkill;
    Character::IStatsHandler* statsHandler = nullptr;
    Character::ICharacterManager* characterManager = nullptr;
    Character::ISkinHandler* skinHandler = nullptr;
    std::shared_ptr<Data::CharacterInfo> info;
    std::string customAttackTrigger;
    float attackDistance = 0.0f;
    float attackSpeedScaler = 1.0f;
    float currentAttackTimer = -1.0f;
    Engine::Handle<Engine::Transform> target;
    bool isAttackBlocked = false;
    // Held by the skill (SetSkillAttackState); blocks like isAttackBlocked.
    bool isSkillAttackBlocked = false;
    std::vector<float> speedAttackPercentageStack;
    float lastSlowDownAttackSpeed = 1.0f;
    std::shared_ptr<Engine::CompositeDisposable> disposables;
    bool isAttackingFromBehavior = false;
    bool isAttacking = false;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Combat
