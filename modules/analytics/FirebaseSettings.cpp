/*
 * Registers the settings class as an asset type under "Modules.Firebase".
 */
#include "modules/analytics/FirebaseSettings.h"

#include "engine/content/Serialization.h"

BRIM_ASSET(Modules::Firebase::ZuFirebaseSettings, "Modules.Firebase")
