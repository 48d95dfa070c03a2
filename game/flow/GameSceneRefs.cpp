/*
 * Registers the scene-references component with the engine under "Brimrock.Flow".
 */
#include "game/flow/GameSceneRefs.h"

#include "engine/content/Serialization.h"

BRIM_COMPONENT(Brimrock::Flow::GameSceneRefs, "Brimrock.Flow")
