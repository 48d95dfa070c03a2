// One behaviour pattern of an enemy at run time, in the contract's slot order: the
// settings copied from its content record, which the behaviour controller applies when
// the pattern starts, and the operations through which the controller runs it. The
// pattern decides itself when it is finished and then calls the callback it was started
// with, exactly once per finish; the controller starts the next pattern in that callback.
#pragma once

#include "game/services/data/CharacterRecords.h"

#include <functional>
#include <optional>
#include <string>

namespace Brimrock::Character {

class ICharacterManager;

class IEnemyBehaviourStateController {
public:
    virtual ~IEnemyBehaviourStateController() = default;

    // 0-22: the copied settings.
    virtual Data::EnemyActionType ActionType() const = 0;
    // While the pattern at the controller's index has it, an elapsed attack timer starts
    // no attack.
    virtual bool SkipAnimationWithCallActionType() const = 0;
    virtual float StateTime() const = 0;
    virtual bool UseCustomActionTrigger() const = 0;
    virtual std::string CustomTriggerName() const = 0;
    virtual std::string AnimationClipName() const = 0;
    virtual bool IsRandomTimer() const = 0;
    virtual bool IsOnceUsed() const = 0;
    virtual Engine::Vector2 RandomPercents() const = 0;
    virtual bool IsCustomAttack() const = 0;
    virtual Skills::AttackSkillPtr AttackSkill() const = 0;
    virtual Skills::MovementSkillPtr MovementSkill() const = 0;
    virtual Data::BehaviourStateFinishType StateFinishType() const = 0;
    virtual Data::MovementStateType MovementType() const = 0;
    virtual float MinimumFollowingDistance() const = 0;
    virtual float MaximumFollowingDistance() const = 0;
    virtual bool FixRotationOnPlayer() const = 0;
    virtual bool CollideWithPlayer() const = 0;
    virtual bool CollideWithWalls() const = 0;
    virtual bool DamageOnCollision() const = 0;
    virtual bool EndStateOnCollision() const = 0;
    virtual std::optional<float> PlayerCollisionRadius() const = 0;
    virtual std::optional<float> WallCollisionRadius() const = 0;

    // 23: the start of the pattern; `onStateFinished` is called once per finish.
    virtual void Initialize(ICharacterManager* characterManager, const Data::CharacterVfxsInfoPtr& vfxsInfo,
                            std::function<void()> onStateFinished) = 0;
    // 24: one physics step while the pattern runs.
    virtual void CustomFixedUpdate() = 0;
    // 25: lets go of the spawn announcement.
    virtual void Dispose() = 0;
    // 26: ends the pattern now.
    virtual void FinishState() = 0;
};

} // namespace Brimrock::Character
