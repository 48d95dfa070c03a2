// The squad of the current level, a game service of the services hub: its heroes, their
// formation and spawn. The members that levels and combat read arrive with the squad code;
// the defaults below stand until the squad service overrides them.
#pragma once

#include "engine/math/Vector3.h"

#include <vector>

namespace Brimrock::Character {

class ICharacterManager;

class IHeroesGroupService {
public:
    virtual ~IHeroesGroupService() = default;

    // Spawns the squad of the level just created; the level service calls it right after
    // publishing the level-started event.
    virtual void Spawn() {}

    // The squad's centre as a world position, as last computed by the service.
    virtual Engine::Vector3 AveragePosition() const { return Engine::Vector3::zero; }

    // The live heroes: the service's own list (no copy), possibly empty; others read it
    // and never change it.
    virtual const std::vector<ICharacterManager*>& Heroes() const
    {
        static const std::vector<ICharacterManager*> none;
        return none;
    }
    // True while every hero is dead.
    virtual bool IsEveryoneDead() const { return false; }
};

} // namespace Brimrock::Character
