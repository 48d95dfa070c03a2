// The analytics back-ends that callers address by type. The back-end classes come with
// the analytics module; until then the game names them by their class names, which are
// also their module names in the sampling data.
#pragma once

#include "framework/startup/ModuleContracts.h"

namespace Modules::Analytics {

struct AnalyticsServiceTypes {
    static constexpr const char* AppsFlyerFullName = "Modules.AppsFlyer.AppsFlyerAnalyticsServiceImplementor";
    static constexpr const char* FirebaseFullName = "Modules.Firebase.FirebaseAnalyticsServiceImplementor";
    static constexpr const char* AmplitudeFullName = "Modules.AmplitudeAnalytics.AmplitudeAnalyticsServiceImplementor";

    static Modules::General::AnalyticsServiceType AppsFlyer()
    {
        return Modules::General::AnalyticsServiceType(AppsFlyerFullName);
    }
    static Modules::General::AnalyticsServiceType Firebase()
    {
        return Modules::General::AnalyticsServiceType(FirebaseFullName);
    }
    static Modules::General::AnalyticsServiceType Amplitude()
    {
        return Modules::General::AnalyticsServiceType(AmplitudeFullName);
    }
};

} // namespace Modules::Analytics
