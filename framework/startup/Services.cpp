/*
 * Holds the one registry behind the static Services getters: a service container plus a remembered
 * pointer for each frequently used interface. The registry is created on first use, and a getter
 * asks the container only while its remembered pointer is null. At static initialization the code
 * also gives the scheduler a way to look itself up here, and it describes the service interfaces
 * to the type registry.
 */
#include "framework/startup/Services.h"

#include "framework/scheduling/Scheduler.h"

#include <mutex>

namespace Modules::General {

namespace {

// A null field means "not found yet", not "does not exist". A filled field shares ownership, so
// the service stays alive with the registry, and a later registration of the same interface does
// not replace it.
struct Registry {
    std::shared_ptr<Corvel::Ioc::ServiceContainer> container = std::make_shared<Corvel::Ioc::ServiceContainer>();
    std::shared_ptr<IAdvertisingManager> advertisingManager;
    std::shared_ptr<ISoundManager> soundManager;
    std::shared_ptr<IAbTestService> abTestService;
    std::shared_ptr<IAdvertisingManagerSettings> advertisingManagerSettings;
    std::shared_ptr<IStatisticsManager> statisticsManager;
    std::shared_ptr<IAtTrackingManager> atTrackingManager;
    std::shared_ptr<IAnalyticsManager> analyticsManager;
    std::shared_ptr<IAnalyticsProcessor> analyticsProcessor;
    std::shared_ptr<IAnalyticsManagerSettings> analyticsManagerSettings;
    std::shared_ptr<INotificationManager> notificationManager;
    std::shared_ptr<IPrivacyManager> privacyManager;
    std::shared_ptr<ISystemPopupService> systemPopupService;
    std::shared_ptr<IEventsSamplingService> eventsSamplingService;
    std::shared_ptr<IStoreManager> storeManager;
};

// The pointer sits in a function-local static, so it is ready even when another file's static
// initializer asks first. It is returned by reference because Get and ResetForTests assign to it.
Registry*& RegistryPointer()
{
    static Registry* registry = nullptr;
    return registry;
}

Registry& Get()
{
    static std::once_flag once;
    // Threads that arrive together on first use wait here until one of them has built the
    // registry.
    std::call_once(once, [] {
        if (!RegistryPointer()) RegistryPointer() = new Registry();
    });
    // The pointer is read afresh on each call, so callers get the new registry after ResetForTests
    // even though the once block does not run again.
    return *RegistryPointer();
}

// No lock: two threads may both ask and both store the same answer.
template <class T>
std::shared_ptr<T> Cached(std::shared_ptr<T>& field)
{
    // Only a hit ends the search. A getter called before its service is registered returns null,
    // stores null, and asks the container again next time, so an early call does no lasting harm.
    if (field) return field;
    field = Corvel::Ioc::GetService<T>(*Get().container);
    return field;
}

// The scheduler finds one registered here (it sits below the registry).
const bool g_schedulerLookup = (Corvel::Scheduling::Scheduler::SetRegistryLookup([] {
                                    // Runs when the scheduler asks, not when the lookup is
                                    // installed, so the scheduler may be registered later. It goes
                                    // to the current container each time and keeps no cached copy.
                                    return Services::GetService<Corvel::Scheduling::IScheduler>();
                                }),
                                true);

} // namespace

std::shared_ptr<Corvel::Ioc::IServiceContainer> Services::Container() { return Get().container; }

// Each getter passes its own registry field, whose type selects the interface to look up. A new
// cached service needs both a field and a getter; others can be reached through GetService.
std::shared_ptr<IAdvertisingManager> Services::AdvertisingManager() { return Cached(Get().advertisingManager); }
std::shared_ptr<ISoundManager> Services::SoundManager() { return Cached(Get().soundManager); }
std::shared_ptr<IAbTestService> Services::AbTestService() { return Cached(Get().abTestService); }
std::shared_ptr<IAdvertisingManagerSettings> Services::AdvertisingManagerSettings() { return Cached(Get().advertisingManagerSettings); }
std::shared_ptr<IStatisticsManager> Services::StatisticsManager() { return Cached(Get().statisticsManager); }
std::shared_ptr<IAtTrackingManager> Services::AtTrackingManager() { return Cached(Get().atTrackingManager); }
std::shared_ptr<IAnalyticsManager> Services::AnalyticsManager() { return Cached(Get().analyticsManager); }
std::shared_ptr<IAnalyticsProcessor> Services::AnalyticsProcessor() { return Cached(Get().analyticsProcessor); }
std::shared_ptr<IAnalyticsManagerSettings> Services::AnalyticsManagerSettings() { return Cached(Get().analyticsManagerSettings); }
std::shared_ptr<INotificationManager> Services::NotificationManager() { return Cached(Get().notificationManager); }
std::shared_ptr<IPrivacyManager> Services::PrivacyManager() { return Cached(Get().privacyManager); }
std::shared_ptr<ISystemPopupService> Services::SystemPopupService() { return Cached(Get().systemPopupService); }
std::shared_ptr<IEventsSamplingService> Services::EventsSamplingService() { return Cached(Get().eventsSamplingService); }
std::shared_ptr<IStoreManager> Services::StoreManager() { return Cached(Get().storeManager); }

void Services::ResetForTests()
{
    // Get creates a registry if there is none yet, so a reset is also valid as the first call.
    Registry* old = &Get();
    // The order matters: disposal runs while the old registry is still current, so a service that
    // calls Services while being disposed finds it intact. The replacement is installed before the
    // delete, so the pointer never refers to a deleted registry. References to the old fields must
    // not be kept across this call.
    old->container->Dispose();
    RegistryPointer() = new Registry();
    delete old; // objects that callers still hold live on through their own references
}

} // namespace Modules::General

// Covers interfaces that declare no parent. Those that extend another interface use BRIM_INTERFACE
// directly, because they need an Implements entry.
#define BRIM_CONTRACT(Name) BRIM_INTERFACE(Modules::General::Name, "Modules.General")
BRIM_CONTRACT(IAdvertisingManager)
BRIM_CONTRACT(ISoundManager)
BRIM_CONTRACT(IAbTestService)
BRIM_CONTRACT(IAdvertisingManagerSettings)
BRIM_INTERFACE(Modules::General::IAdvertisingAbTestData, "Modules.General", .Implements<Modules::General::IAbTestData>())
BRIM_INTERFACE(Modules::General::IInGameAdvertisingAbTestData, "Modules.General",
               .Implements<Modules::General::IAdvertisingAbTestData>())
BRIM_INTERFACE(Modules::General::ICrossPromoAdvertisingAbTestData, "Modules.General",
               .Implements<Modules::General::IAdvertisingAbTestData>())
BRIM_INTERFACE(Modules::General::IAbTestRewardSettingsData, "Modules.General",
               .Implements<Modules::General::IAdvertisingAbTestData>())
BRIM_CONTRACT(IStatisticsManager)
BRIM_CONTRACT(IAtTrackingManager)
BRIM_CONTRACT(IAnalyticsManager)
BRIM_CONTRACT(IAnalyticsProcessor)
BRIM_CONTRACT(IAnalyticsManagerSettings)
BRIM_CONTRACT(IAnalyticsService)
BRIM_CONTRACT(IPurchaseAnalytics)
BRIM_CONTRACT(IPurchaseAnalyticsParameters)
BRIM_CONTRACT(INotificationManager)
BRIM_CONTRACT(IPrivacyManager)
BRIM_CONTRACT(ISystemPopupService)
BRIM_CONTRACT(IEventsSamplingService)
BRIM_CONTRACT(IStoreManager)
