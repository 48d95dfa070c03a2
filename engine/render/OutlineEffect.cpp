/*
 * Registers OutlineEffect as an "Engine" component based on Behaviour; no code beyond that.
 */
#include "engine/render/OutlineEffect.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_COMPONENT(OutlineEffect, "Engine", .Base<Behaviour>())

} // namespace Engine
