// The behaviour-skill contract of character records: a skill that lets a behaviour tree
// fight for the character instead of its attack controller's own timer. Each character
// runs its own copy of the editor-set skill (Copy, then Initialize); the kinds live in the
// combat library (game/combat/skills/BehaviorSkills.h).
#pragma once

#include "engine/types/Object.h"

#include <memory>

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Skills {

class ICharacterBehaviorSkill : public Engine::Object {
public:
    ~ICharacterBehaviorSkill() override = default;

    // 0: a per-character copy of the editor-set skill.
    virtual std::shared_ptr<ICharacterBehaviorSkill> Copy() const = 0;
    // 1: binds the copy to its character.
    virtual void Initialize(Character::ICharacterManager* characterManager) = 0;
    // 2: one frame of the skill.
    virtual void Update() = 0;
    // Releases what the copy holds.
    virtual void Dispose() {}
};

using BehaviorSkillPtr = std::shared_ptr<ICharacterBehaviorSkill>;

} // namespace Brimrock::Skills
