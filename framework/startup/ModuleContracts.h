// The module service interfaces that the framework declares and the modules
// implement (sound, A/B tests, analytics, advertising, notifications, store, system
// popups, event sampling, statistics). Their members arrive with the modules that
// implement them; the registry only needs their identities.
#pragma once

namespace Modules::General {

#define BRIM_MODULE_CONTRACT(Name)     \
    class Name {                       \
    public:                            \
        virtual ~Name() = default;     \
    };

BRIM_MODULE_CONTRACT(IAdvertisingManager)
BRIM_MODULE_CONTRACT(ISoundManager)
BRIM_MODULE_CONTRACT(IAbTestService)
BRIM_MODULE_CONTRACT(IAdvertisingManagerSettings)
BRIM_MODULE_CONTRACT(IStatisticsManager)
BRIM_MODULE_CONTRACT(IAtTrackingManager)
BRIM_MODULE_CONTRACT(IAnalyticsManager)
BRIM_MODULE_CONTRACT(IAnalyticsProcessor)
BRIM_MODULE_CONTRACT(IAnalyticsManagerSettings)
BRIM_MODULE_CONTRACT(INotificationManager)
BRIM_MODULE_CONTRACT(IPrivacyManager)
BRIM_MODULE_CONTRACT(ISystemPopupService)
BRIM_MODULE_CONTRACT(IEventsSamplingService)
BRIM_MODULE_CONTRACT(IStoreManager)

#undef BRIM_MODULE_CONTRACT

} // namespace Modules::General
