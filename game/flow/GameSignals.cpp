/*
 * Registers the three signal structs, which carry no behaviour, in the type registry.
 */
#include "game/flow/GameSignals.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Brimrock::Flow::SignalGamePause, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::SignalAllowedPlayerInput, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::SignalSaveGame, "Brimrock.Flow")
