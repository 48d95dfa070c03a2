#include "game/combat/AbilitiesService.h"

#include "engine/types/TypeRegistry.h"

BRIM_INTERFACE(Brimrock::Combat::IAbilitiesService, "Brimrock.Combat")
BRIM_TYPE(Brimrock::Combat::AbilitiesService, "Brimrock.Combat",
          .Implements<Brimrock::Combat::IAbilitiesService>()
              .Ctor<std::shared_ptr<Brimrock::Services::Events::IEventsService>>())
