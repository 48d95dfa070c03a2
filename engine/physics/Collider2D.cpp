/*
 * Registers the 2D collider types; their behaviour sits in the header.
 */
#include "engine/physics/Collider2D.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_TYPE(Collider2D, "Engine")
BRIM_COMPONENT(BoxCollider2D, "Engine", .Base<Collider2D>())

} // namespace Engine
