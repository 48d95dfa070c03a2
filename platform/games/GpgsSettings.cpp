/*
 * Counts the asset's switch only when the build targets Google Play; on another store target the
 * answer is false.
 */
#include "platform/games/GpgsSettings.h"

#include "engine/content/Serialization.h"
#include "platform/games/GpgsManager.h"

namespace ZunKit {

bool ZuGPGSSettings::IsGpgsEnabled() const { return isGpgsEnabled && GpgsManager::StoreTarget() == Corvel::AndroidTarget::GooglePlay; }

} // namespace ZunKit

BRIM_ASSET(ZunKit::ZuGPGSSettings, "ZunKit")
