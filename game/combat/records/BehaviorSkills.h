// The behaviour-skill contract of character records. No kind is set in the default
// content yet; the kinds arrive with the behaviour-skill code.
#pragma once

#include "engine/types/Object.h"

#include <memory>

namespace Brimrock::Skills {

class ICharacterBehaviorSkill : public Engine::Object {
public:
    ~ICharacterBehaviorSkill() override = default;
};

using BehaviorSkillPtr = std::shared_ptr<ICharacterBehaviorSkill>;

} // namespace Brimrock::Skills
