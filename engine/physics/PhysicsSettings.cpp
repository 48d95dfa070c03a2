/*
 * Hooks the PhysicsSettings asset type into the content system through BRIM_ASSET.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_ASSET(PhysicsSettings, "Engine")

} // namespace Engine
