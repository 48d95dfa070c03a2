// The module service interfaces that the framework declares and the modules
// implement (sound, A/B tests, analytics, advertising, notifications, store, system
// popups, event sampling, statistics). Their members arrive with the modules that
// implement them; the registry only needs their identities.
#pragma once

#include "engine/core/Signal.h"

#include <string>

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

// Player settings and counters shared by the modules, kept in the preferences.
class IStatisticsManager {
public:
    virtual ~IStatisticsManager() = default;
    virtual Engine::Signal<int>& OnCurrentLevelChanged() = 0;
    virtual bool IsVibrationEnabled() const = 0;
    virtual void SetIsVibrationEnabled(bool value) = 0;
    virtual bool IsMusicEnabled() const = 0;
    virtual void SetIsMusicEnabled(bool value) = 0;
    virtual bool IsSoundEnabled() const = 0;
    virtual void SetIsSoundEnabled(bool value) = 0;
    virtual int CurrentLevelNumber() const = 0;
    virtual void SetCurrentLevelNumber(int value) = 0;
    virtual int CurrentKeysCount() const = 0;
    virtual void SetCurrentKeysCount(int value) = 0;
    virtual int CurrentStarsCount() const = 0;
    virtual void SetCurrentStarsCount(int value) = 0;
    virtual int SoftCurrency() const = 0;
    virtual void SetSoftCurrency(int value) = 0;
    virtual std::string CountryCode() const = 0;
    virtual void SetCountryCode(const std::string& value) = 0;
    virtual bool IsLocatedInChina() const = 0;
};

} // namespace Modules::General
