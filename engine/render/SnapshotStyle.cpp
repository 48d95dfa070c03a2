/*
 * Registers the snapshot style component with the engine under the "Engine" name.
 */
#include "engine/render/SnapshotStyle.h"

#include "engine/content/Serialization.h"

namespace Engine {

BRIM_COMPONENT(SnapshotStyle, "Engine")

} // namespace Engine
