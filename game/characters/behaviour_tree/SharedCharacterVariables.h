// Tree variables that hold a character: a hero's tree reads its hero through
// "HeroManager". Setting one from any character manager keeps the hero and drops an enemy
// (or an enemy variable a hero), so the behaviour skill, which knows characters only by
// their contract, can write the variable without knowing the managers.
#pragma once

#include "engine/bt/SharedVariable.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/managers/HeroManager.h"

#include <any>

namespace Brimrock::Character {

template <class Manager>
class SharedCharacterVariable : public Engine::BT::SharedObject<Manager> {
    using Base = Engine::BT::SharedObject<Manager>;

public:
    using Base::Base;

    bool SetValueAny(const std::any& value) override
    {
        if (auto* character = std::any_cast<ICharacterManager*>(&value)) {
            this->SetValue(Engine::Handle<Manager>(dynamic_cast<Manager*>(*character)));
            return true;
        }
        return Base::SetValueAny(value);
    }
};

class SharedHeroManagerClass : public SharedCharacterVariable<HeroManager> {
public:
    using SharedCharacterVariable::SharedCharacterVariable;
};

class SharedEnemyManagerClass : public SharedCharacterVariable<EnemyManager> {
public:
    using SharedCharacterVariable::SharedCharacterVariable;
};

} // namespace Brimrock::Character
