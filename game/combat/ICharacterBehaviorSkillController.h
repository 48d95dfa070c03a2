// The component that holds and ticks a hero's behaviour skill, as the attack side reads
// it: while it holds a skill, the behaviour tree fights for the hero.
#pragma once

#include "game/combat/records/BehaviorSkills.h"

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Combat {

class ICharacterBehaviorSkillController {
public:
    virtual ~ICharacterBehaviorSkillController() = default;
    // Binds to a character and keeps its own copy of `behaviorSkill` (none: no skill).
    virtual void Initialize(Character::ICharacterManager* /*characterManager*/,
                            const Skills::BehaviorSkillPtr& /*behaviorSkill*/)
    {
    }
    virtual bool HasSkill() const = 0;
};

} // namespace Brimrock::Combat
