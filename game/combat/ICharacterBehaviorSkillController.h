// The component that holds and ticks a hero's behaviour skill, as the attack side reads
// it: while it holds a skill, the behaviour tree fights for the hero.
#pragma once

namespace Brimrock::Combat {

class ICharacterBehaviorSkillController {
public:
    virtual ~ICharacterBehaviorSkillController() = default;
    virtual bool HasSkill() const = 0;
};

} // namespace Brimrock::Combat
