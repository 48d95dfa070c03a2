// What code outside the characters subsystem reads of an enemy's behaviour component: the
// kind of state it is running, and the heroes it may chase. The component itself arrives
// with the characters subsystem.
#pragma once

#include "game/services/data/CharacterRecords.h"

#include <vector>

namespace Brimrock::Character {

class ICharacterManager;

class IEnemyBehaviourController {
public:
    virtual ~IEnemyBehaviourController() = default;
    virtual Data::EnemyActionType CurrentActionType() const = 0;
    // Replaces the characters the enemy may target (the squad's heroes); the default
    // keeps none.
    virtual void SetTargets(const std::vector<ICharacterManager*>& /*targets*/) {}
};

} // namespace Brimrock::Character
