/*
 * Enters the squad service and its interface in the type registry; the class is header-only.
 */
#include "game/characters/HeroesGroupService.h"

#include "engine/types/TypeRegistry.h"

BRIM_INTERFACE(Brimrock::Character::IHeroesGroupService, "Brimrock.Character")
BRIM_TYPE(Brimrock::Character::HeroesGroupService, "Brimrock.Character",
          .Implements<Brimrock::Character::IHeroesGroupService>())
