/*
 * Builds the record the manager starts with from the settings asset, the build settings and the
 * debug switch. The values are copied, so a later change shows only in a newly built record.
 */
#include "modules/analytics/AppsFlyerSettings.h"

#include "engine/content/Serialization.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"

namespace Modules::AppsFlyer {

AppsFlyerSettings::AppsFlyerSettings() : isDebugEnabled_(Corvel::CustomDebug::Enable) {}

// An explicit false stays false even with the debug switch on; only an absent value takes the
// switch.
AppsFlyerSettings::AppsFlyerSettings(std::string appId, std::string devKey, std::optional<bool> isDebug)
    : applicationIdentifier_(std::move(appId)),
      developerKey_(std::move(devKey)),
      isDebugEnabled_(isDebug.value_or(Corvel::CustomDebug::Enable))
{
}

std::string ZuAppsFlyerSettings::AppID() { return Instance()->appID; }

std::string ZuAppsFlyerSettings::DevKey()
{
    // Only an empty build setting falls back to the asset.
    const std::string configured = Corvel::BuildSettings::Current().appsFlyerDevKey;
    return !configured.empty() ? configured : Instance()->devKey;
}

AppsFlyerSettings ZuAppsFlyerSettings::GetAppsFlyerSettings(std::optional<bool> isDebug)
{
    return AppsFlyerSettings(AppID(), DevKey(), isDebug);
}

} // namespace Modules::AppsFlyer

BRIM_ASSET(Modules::AppsFlyer::ZuAppsFlyerSettings, "Modules.AppsFlyer")
