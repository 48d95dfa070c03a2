// A character's attack component: the damage of one of its attacks, its current attack
// skill and its current target. The attack controllers of heroes and enemies implement
// it; helpers below the combat library (contact hits, behaviour-tree distance rules)
// reach a character's attack through this contract only.
#pragma once

#include "game/combat/records/AttackSkills.h"

namespace Engine {
class Transform;
}

namespace Brimrock::Combat {

class IAttackController {
public:
    virtual ~IAttackController() = default;

    // The damage of one attack of the character; isCritical tells whether this roll is a
    // critical hit.
    virtual int CalculateDamage(bool& isCritical) = 0;
    // The skill the character attacks with now; may be none.
    virtual Skills::AttackSkillPtr GetAttackSkill() const = 0;
    virtual bool HasTarget() const = 0;
    // The current target's transform; none without a target.
    virtual Engine::Transform* Target() const = 0;
    // True while the character attacks through its behaviour skill instead of its timer.
    virtual bool IsAttackingFromBehavior() const { return false; }
};

} // namespace Brimrock::Combat
