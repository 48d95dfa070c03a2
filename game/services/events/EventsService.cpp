/*
 * Registers the event bus interface and its implementation with the type registry, linking the two
 * through Implements.
 */
#include "game/services/events/EventsService.h"

#include "engine/types/TypeRegistry.h"

BRIM_INTERFACE(Brimrock::Services::Events::IEventsService, "Brimrock.Services.Events")
BRIM_TYPE(Brimrock::Services::Events::EventsService, "Brimrock.Services.Events",
          .Implements<Brimrock::Services::Events::IEventsService>())
