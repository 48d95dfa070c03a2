// A character's attack component as the rest of the game sees it: its target, its timer
// state, its attack skill, the attack-speed modifiers that buffs set and the blocked
// switch. The attack controllers of heroes and enemies (game/combat/attack) implement it;
// helpers below the combat library (contact hits, behaviour-tree distance rules) reach a
// character's attack through this contract only.
//
// The slots below are in the contract's order. Beyond the damage roll, the skill and the
// target, the defaults let doubles in tests answer only what they stand in for.
#pragma once

#include "game/combat/records/AttackSkills.h"

#include <memory>
#include <string>

namespace Engine {
class Transform;
}
namespace Brimrock::Character {
class ICharacterManager;
class ISkinHandler;
class IStatsHandler;
} // namespace Brimrock::Character
namespace Brimrock::Data {
class CharacterInfo;
}

namespace Brimrock::Combat {

class IAttackController {
public:
    virtual ~IAttackController() = default;

    // 0: true while the character attacks through its behaviour skill instead of its timer.
    virtual bool IsAttackingFromBehavior() const { return false; }
    // 1: from the timer's expiry until the attack callback has run.
    virtual bool IsAttacking() const { return false; }
    // 2: the current target's root transform; none without a target.
    virtual Engine::Transform* Target() const = 0;
    // 3: a target is set and not destroyed.
    virtual bool HasTarget() const = 0;
    // 4: horizontal distance to the target.
    virtual float GetTargetDistance() const { return 0.0f; }
    // 5: seconds between two attacks (infinite when the speed is 0).
    virtual float GetAttackTime() const { return 0.0f; }
    // 6: the target cannot be attacked now (blocked, missing, or out of attack distance).
    virtual bool IsAttackBlocked() const { return true; }
    // 7: switches to another skill (a missing one, or one of the same Id, is ignored).
    virtual void SetAttackSkill(const Skills::AttackSkillPtr& /*skill*/, const std::string& /*customAttackTrigger*/) {}
    // 8: the character's own copy of its attack skill; may be none.
    virtual Skills::AttackSkillPtr GetAttackSkill() const = 0;
    // 9, 10, 11
    virtual void SetAttackTarget(Engine::Transform* /*target*/) {}
    virtual void SetAttackState(bool /*isAllowed*/) {}
    virtual void SetAttackingFromBehavior(bool /*value*/) {}
    // 12: binds the component to its character; the skill is copied for it.
    virtual void Initialize(Character::IStatsHandler* /*stats*/, Character::ICharacterManager* /*character*/,
                            Character::ISkinHandler* /*skin*/, const Skills::AttackSkillPtr& /*skill*/,
                            const std::shared_ptr<Data::CharacterInfo>& /*info*/)
    {
    }
    // 13: attack-speed buff, in percent of the speed.
    virtual void IncrementSpeedPercentage(float /*percentage*/) {}
    // 14: a slowdown chained from the last slowed value; 15 undoes the latest one.
    virtual void DecreaseSpeedPercentageStack(float /*percentage*/, bool /*useComplexPercent*/) {}
    virtual void IncrementSpeedPercentageFromStack() {}
    // 16: hands an attack to the animation side.
    virtual void CallAttackAnimation() {}
    // 17: the damage of one attack; isCritical tells whether this roll is a critical hit.
    virtual int CalculateDamage(bool& isCritical) = 0;
    // The block the attack skill itself holds (a summoner at its minion cap), kept apart
    // from SetAttackState so that neither overwrites the other: the character attacks only
    // while both allow it.
    virtual void SetSkillAttackState(bool /*isAllowed*/) {}
};

// The clips of a hero's weapon, as the clip bar reads them.
class IClipHolder {
public:
    virtual ~IClipHolder() = default;
    virtual int MaxClipCount() const = 0;
};

} // namespace Brimrock::Combat
