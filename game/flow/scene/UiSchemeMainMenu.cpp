#include "game/flow/scene/UiSchemeMainMenu.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Brimrock::Flow::UiSchemeMainMenu, "Brimrock.Flow", .Base<Pellik::UiSchemeBuilder>())
