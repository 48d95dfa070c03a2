/*
 * Registers the world text component with the engine under the "Engine" name.
 */
#include "engine/render/TextMesh.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_COMPONENT(TextMesh, "Engine")

} // namespace Engine
