// The module service interfaces that the framework declares and the modules
// implement (sound, A/B tests, analytics, advertising, notifications, store, system
// popups, event sampling, statistics). Most members arrive with the modules that
// implement them (the registry only needs their identities); the framework's own
// start-up already calls the A/B test data, the system popup and the statistics.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Modules::General {

#define BRIM_MODULE_CONTRACT(Name)     \
    class Name {                       \
    public:                            \
        virtual ~Name() = default;     \
    };

BRIM_MODULE_CONTRACT(IAdvertisingManager)
BRIM_MODULE_CONTRACT(ISoundManager)
BRIM_MODULE_CONTRACT(IAdvertisingManagerSettings)
BRIM_MODULE_CONTRACT(IAtTrackingManager)
BRIM_MODULE_CONTRACT(IAnalyticsManager)
BRIM_MODULE_CONTRACT(IAnalyticsProcessor)
BRIM_MODULE_CONTRACT(IAnalyticsManagerSettings)
BRIM_MODULE_CONTRACT(INotificationManager)
BRIM_MODULE_CONTRACT(IPrivacyManager)
BRIM_MODULE_CONTRACT(IEventsSamplingService)
BRIM_MODULE_CONTRACT(IStoreManager)

#undef BRIM_MODULE_CONTRACT

// The A/B-test service: the test-data records it holds, filled from the remote test
// configuration.
class IAbTestService {
public:
    static constexpr const char* NotReadyMessage = "The service is not ready.";
    static constexpr const char* MissingTestDataFormat = "Test data of type '{0}' does not exist in the collection.";

    // Held records in order, each under the class it was registered with (the object
    // may be none).
    using TestDataCollection = std::vector<std::pair<Engine::TypeId, std::shared_ptr<IAbTestData>>>;

    virtual ~IAbTestService() = default;

    // The first held record whose class is `type` or derives from it (none when that
    // entry holds none). Throws InvalidOperationException (NotReadyMessage) while the
    // service is not ready and KeyNotFoundException (MissingTestDataFormat with the
    // class name) when no held class fits.
    virtual std::shared_ptr<IAbTestData> GetTestData(Engine::TypeId type) = 0;

    // Implementations that override the look-up above bring this one back into view
    // with `using IAbTestService::GetTestData;`.
    template <class T>
    std::shared_ptr<T> GetTestData()
    {
        return std::dynamic_pointer_cast<T>(GetTestData(Engine::TypeOf<T>()));
    }

    // The look-up rule above, for implementations.
    static std::shared_ptr<IAbTestData> FindTestData(bool isReady, const TestDataCollection& held, Engine::TypeId type)
    {
        if (!isReady) throw Engine::InvalidOperationException(NotReadyMessage);
        for (const auto& [heldType, data] : held)
            if (heldType && (heldType == type || heldType->IsAssignableTo(type))) return data;
        std::string message = MissingTestDataFormat;
        message.replace(message.find("{0}"), 3, type ? type->Name() : std::string("null"));
        throw Engine::KeyNotFoundException(message);
    }
};

// The native system popup.
class ISystemPopupService {
public:
    virtual ~ISystemPopupService() = default;
    // Shows a popup with a title and a message and no button; it stays until hidden.
    virtual void ShowPopupWithoutButtons(const std::string& title, const std::string& message) = 0;
    virtual void HidePopupWithoutButtons() = 0;
};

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
