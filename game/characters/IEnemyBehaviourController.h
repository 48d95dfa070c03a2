// What code outside the characters subsystem reads of an enemy's behaviour component: the
// pattern it runs and the heroes it may chase. The component is on the enemy's root.
#pragma once

#include "game/characters/IEnemyBehaviourStateController.h"
#include "game/services/data/CharacterRecords.h"

#include <vector>

namespace Brimrock::Character {

class ICharacterManager;

class IEnemyBehaviourController {
public:
    virtual ~IEnemyBehaviourController() = default;
    // The action of the pattern last started.
    virtual Data::EnemyActionType CurrentActionType() const = 0;
    // Index of the pattern last chosen; -1 before the first.
    virtual int CurrentBehaviourIndex() const { return -1; }
    // The pattern at the current index. Never throws: an index outside the list (a
    // once-used last pattern was taken out) answers the running pattern; none before the
    // first pattern.
    virtual IEnemyBehaviourStateController* GetCurrentBehaviour() const { return nullptr; }
    // Replaces the characters the enemy may target (the squad's heroes); the default
    // keeps none.
    virtual void SetTargets(const std::vector<ICharacterManager*>& /*targets*/) {}
};

} // namespace Brimrock::Character
