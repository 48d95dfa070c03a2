/*
 * Registers the JSON settings and the resolver each settings object creates.
 */
#include "game/flow/JsonCustomResolver.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Brimrock::Flow::JsonCustomResolver, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::JsonSerializerSettings, "Brimrock.Flow")
