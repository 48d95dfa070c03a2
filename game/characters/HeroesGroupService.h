// The squad service the services hub builds through its parameterless constructor.
// Do-nothing stand-in until the characters subsystem brings the squad.
#pragma once

#include "engine/types/Object.h"
#include "game/characters/IHeroesGroupService.h"

namespace Brimrock::Character {

class HeroesGroupService final : public Engine::Object, public IHeroesGroupService {
public:
    HeroesGroupService() = default;
};

} // namespace Brimrock::Character
