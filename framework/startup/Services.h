// The framework's process-wide service registry: one container for the module
// services and their settings, cached getters for the interfaces asked for most, and
// registration shortcuts that name the abstraction first and the implementation second.
#pragma once

#include "framework/ioc/ServiceContainer.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>

namespace Modules::General {

class Services {
public:
    static std::shared_ptr<Corvel::Ioc::IServiceContainer> Container();

    // Each getter asks the container until it finds a service, then keeps that one for
    // the rest of the process.
    static std::shared_ptr<IAdvertisingManager> AdvertisingManager();
    static std::shared_ptr<ISoundManager> SoundManager();
    static std::shared_ptr<IAbTestService> AbTestService();
    static std::shared_ptr<IAdvertisingManagerSettings> AdvertisingManagerSettings();
    static std::shared_ptr<IStatisticsManager> StatisticsManager();
    static std::shared_ptr<IAtTrackingManager> AtTrackingManager();
    static std::shared_ptr<IAnalyticsManager> AnalyticsManager();
    static std::shared_ptr<IAnalyticsProcessor> AnalyticsProcessor();
    static std::shared_ptr<IAnalyticsManagerSettings> AnalyticsManagerSettings();
    static std::shared_ptr<INotificationManager> NotificationManager();
    static std::shared_ptr<IPrivacyManager> PrivacyManager();
    static std::shared_ptr<ISystemPopupService> SystemPopupService();
    static std::shared_ptr<IEventsSamplingService> EventsSamplingService();
    static std::shared_ptr<IStoreManager> StoreManager();

    template <class T>
    static std::shared_ptr<T> GetService()
    {
        return Corvel::Ioc::GetService<T>(*Container());
    }
    template <class T>
    static std::shared_ptr<T> GetRequiredService()
    {
        return Corvel::Ioc::GetRequiredService<T>(*Container());
    }

    // A typed fluent descriptor for TService bound to TInterface; not yet applied.
    template <class TInterface, class TService>
    static Corvel::Ioc::TypedServiceFluentDescriptor<TService> CreateService()
    {
        static_assert(std::is_base_of_v<TInterface, TService>);
        auto d = Corvel::Ioc::CreateService<TService>(*Container());
        d.template BindTo<TInterface>();
        return d;
    }
    template <class TInterface, class TService>
    static Corvel::Ioc::TypedServiceFluentDescriptor<TService> CreateService(std::shared_ptr<TService> instance)
    {
        static_assert(std::is_base_of_v<TInterface, TService>);
        auto d = Corvel::Ioc::CreateService<TService>(*Container());
        d.SetImplementationInstance(std::move(instance));
        d.template BindTo<TInterface>();
        return d;
    }
    // From an instance typed as the interface: empty when it is not a TService.
    template <class TInterface, class TService>
    static std::optional<Corvel::Ioc::TypedServiceFluentDescriptor<TService>> CreateServiceFromInterface(
        const std::shared_ptr<TInterface>& instance)
    {
        auto service = std::dynamic_pointer_cast<TService>(instance);
        if (!service) return std::nullopt;
        return CreateService<TInterface, TService>(std::move(service));
    }

    template <class TInterface, class TService>
    static void CreateServiceScoped()
    {
        CreateService<TInterface, TService>().AsScoped();
    }
    template <class TInterface, class TService>
    static void CreateServiceSingleton()
    {
        CreateService<TInterface, TService>().AsSingleton();
    }
    template <class TInterface, class TService>
    static void CreateServiceSingleton(std::shared_ptr<TService> instance)
    {
        CreateService<TInterface, TService>(std::move(instance)).AsSingleton();
    }
    // Registers nothing (and raises nothing) when the instance is not a TService.
    template <class TInterface, class TService>
    static void CreateServiceSingletonFromInterface(const std::shared_ptr<TInterface>& instance)
    {
        if (auto d = CreateServiceFromInterface<TInterface, TService>(instance)) d->AsSingleton();
    }

    template <class T>
    static Corvel::Ioc::EngineFluentDescriptor<T> CreateEngineService()
    {
        return Corvel::Ioc::CreateEngineService<T>(*Container());
    }
    template <class TInterface, class TService>
    static Corvel::Ioc::EngineFluentDescriptor<TService> CreateEngineService(Engine::AssetPtr<TService> instance)
    {
        auto d = Corvel::Ioc::CreateEngineService<TService>(*Container());
        d.template BindTo<TInterface>();
        d.SetInstantiateOnDemand(false);
        d.SetImplementationInstance(instance);
        d.SetUseInstance();
        return d;
    }

    // Drops the registry and its caches. Tests only: the game never resets it.
    static void ResetForTests();
};

} // namespace Modules::General
