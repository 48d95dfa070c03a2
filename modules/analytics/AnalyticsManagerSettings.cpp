/*
 * Registers the settings under the interface that AnalyticsProcessor asks its container for.
 */
#include "modules/analytics/AnalyticsManagerSettings.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Modules::Analytics::AnalyticsManagerSettings, "Modules.Analytics",
          .Implements<Modules::General::IAnalyticsManagerSettings>())
