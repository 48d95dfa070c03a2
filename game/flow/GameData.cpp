#include "game/flow/GameData.h"

#include "engine/types/TypeRegistry.h"

BRIM_INTERFACE(Brimrock::Flow::ISetLoadedData, "Brimrock.Flow")
BRIM_INTERFACE(Brimrock::Flow::IReset, "Brimrock.Flow")
