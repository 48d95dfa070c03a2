/*
 * Records how each game service is made and hands the services out on demand. The constructor only
 * fills the container with factories. An accessor goes through Resolved, which asks the container
 * until it has an object to keep; the factory behind the request fetches the dependencies,
 * constructs the service and announces it through Built. Implementations known at compile time are
 * constructed directly, while the others are found by name in the type registry and made through a
 * registered constructor.
 */
#include "game/services/hub/ServicesHub.h"

#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/ioc/ServiceDescriptor.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "framework/ioc/TypeNameHelper.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/IAbilitiesService.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/IIndicatorService.h"
#include "game/level/ILevelService.h"
#include "game/level/IMessageService.h"
#include "game/level/IVfxService.h"
#include "game/services/core/PrefsServiceImpl.h"
#include "game/services/core/ShopService.h"
#include "game/services/core/SoundService.h"
#include "game/services/core/TimeServiceImpl.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/EventsService.h"

#include <string>
#include <vector>

namespace Brimrock::Services {

using Corvel::Ioc::GetRequiredService;
using Corvel::Ioc::IServiceProvider;
using Corvel::Ioc::ServiceBindingOptions;
using Corvel::Ioc::ServiceLifetime;
using Engine::ObjectPtr;
using Engine::TypeId;
using Engine::TypeOf;

namespace {

// A function-local static is initialised on first use, so the slot is ready whichever code asks
// first. Instance() and ResetForTests() must share this one slot.
std::unique_ptr<ServicesHub>& HubSlot()
{
    static std::unique_ptr<ServicesHub> instance;
    return instance;
}

std::string DisplayName(TypeId type) { return Corvel::TypeNameHelper::GetTypeDisplayName(type); }

// The registered constructor whose parameters are exactly `parameters`, in order.
const Engine::ConstructorInfo* FindConstructor(TypeId type, const std::vector<TypeId>& parameters)
{
    for (const auto& ctor : type->Constructors())
        if (ctor.parameterTypes == parameters) return &ctor;
    return nullptr;
}

} // namespace

ServicesHub& ServicesHub::Instance()
{
    auto& slot = HubSlot();
    // The slot is filled only once the constructor has returned. If that throws, the slot stays
    // empty and the next access tries again; code run by the constructor must not call Instance(),
    // which would start a second hub.
    if (!slot) slot.reset(new ServicesHub());
    return *slot;
}

// References obtained from Instance() before this call dangle afterwards.
void ServicesHub::ResetForTests() { HubSlot().reset(); }

// The fourteen registrations, in this order, none exclusive. A registration with
// dependencies resolves them from the requesting scope, in the order listed, before it
// makes its service.
ServicesHub::ServicesHub() : serviceContainer(std::make_shared<Corvel::Ioc::ServiceContainer>())
{
    using Character::IHeroesGroupService;
    using Events::IEventsService;
    using Level::IAssetServices;
    constexpr auto Singleton = ServiceLifetime::Singleton;

    // The level service's registration names its interface as its implementation type.
    AddNamed<Level::ILevelService, IAssetServices, IEventsService, IHeroesGroupService>(
        Singleton, Implementations::LevelService, true);
    AddNamed<Ua::IUaService, IPrefsService>(Singleton, Implementations::UaService, false);
    AddConstructed<IEventsService, Events::EventsService>(Singleton);
    AddNamed<IAssetServices, IEventsService>(Singleton, Implementations::AssetServices, false);
    AddConstructed<IPrefsService, PrefsServiceImpl>(Singleton);
    AddNamed<IHeroesGroupService>(Singleton, Implementations::HeroesGroupService, false);
    AddConstructed<ISoundService, Services::SoundService>(Singleton);
    AddNamed<Level::IEnemyService, IEventsService>(Singleton, Implementations::EnemyService, false);
    AddConstructed<IShopService, Services::ShopService>(Singleton);
    AddNamed<Level::IVfxService>(Singleton, Implementations::VfxService, false);
    AddNamed<Combat::IAbilitiesService, IEventsService>(Singleton, Implementations::AbilitiesService, false);
    AddNamed<Level::IMessageService, IEventsService>(Singleton, Implementations::MessageService, false);
    AddConstructed<ITimeService, TimeServiceImpl>(Singleton);
    AddNamed<Level::IIndicatorService, IEventsService>(ServiceLifetime::Scoped, Implementations::IndicatorService, false);
}

ObjectPtr ServicesHub::Built(ObjectPtr service)
{
    // Reports the object's run-time type, which for the level service differs from the interface
    // it is registered under. The signal fires while the factory is still running, before the
    // container has received the object, so a handler must not request that same service. A null
    // result passes through unannounced.
    if (service) serviceBuilt_.Emit(service->GetType());
    return service;
}

template <class TAbstraction, class TImplementation>
void ServicesHub::AddConstructed(ServiceLifetime lifetime)
{
    // The factory captures the hub itself, so the container must not outlive it; the hub owns the
    // container and cannot be copied.
    Corvel::Ioc::ServiceDescriptor descriptor(
        lifetime, TypeOf<TImplementation>(), {{TypeOf<TAbstraction>(), ServiceBindingOptions::None}},
        Corvel::Ioc::ServiceFactory([this](IServiceProvider&) { return Built(std::make_shared<TImplementation>()); }));
    serviceContainer->AddService(descriptor);
}

template <class TAbstraction, class... TDependencies>
void ServicesHub::AddNamed(ServiceLifetime lifetime, const char* implementationName, bool registerAsAbstraction)
{
    // Looked up once, at registration, and captured by the factory: a type that enters the
    // registry after the hub is made is not seen by this hub.
    const TypeId implementation = Engine::TypeRegistry::FindByFullName(implementationName);
    // A missing implementation does not stop the registration. The interface stands in as the
    // registered type, and the error is raised only when the service is requested, so a program
    // can run without the libraries whose services it never asks for.
    const TypeId registered = (registerAsAbstraction || !implementation) ? TypeOf<TAbstraction>() : implementation;
    Corvel::Ioc::ServiceFactory factory([this, implementation, name = std::string(implementationName)](
                                            IServiceProvider& scope) -> ObjectPtr {
        const std::string interfaceName = DisplayName(TypeOf<TAbstraction>());
        if (!implementation)
            throw Engine::InvalidOperationException("[ServicesHub] The implementation '" + name + "' of '" +
                                                    interfaceName + "' is not linked into this program.");
        // The match is exact in type and order: the level service needs a constructor taking
        // assets, events and heroes group in that sequence. An empty dependency list matches a
        // constructor without parameters. Both checks come before the dependencies are requested,
        // so a failure here builds none of them.
        const Engine::ConstructorInfo* ctor = FindConstructor(implementation, {TypeOf<TDependencies>()...});
        if (!ctor)
            throw Engine::InvalidOperationException("[ServicesHub] '" + name +
                                                    "' registers no constructor taking the dependencies of '" +
                                                    interfaceName + "'.");
        // A braced list is evaluated left to right: the dependencies come in their listed order.
        const std::vector<ObjectPtr> dependencies{GetRequiredService(scope, TypeOf<TDependencies>())...};
        ObjectPtr service = ctor->invoke(dependencies);
        // The cast serves only as a check. It also fails for a null result, so nothing null
        // reaches Built from here.
        if (!std::dynamic_pointer_cast<TAbstraction>(service))
            throw Engine::InvalidOperationException("[ServicesHub] '" + name + "' does not implement '" +
                                                    interfaceName + "'.");
        return Built(std::move(service));
    });
    Corvel::Ioc::ServiceDescriptor descriptor(lifetime, registered,
                                              {{TypeOf<TAbstraction>(), ServiceBindingOptions::None}}, factory);
    serviceContainer->AddService(descriptor);
}

template <class T>
std::shared_ptr<T> ServicesHub::Resolved(std::shared_ptr<T>& kept)
{
    // A request that fails (an implementation not linked) keeps nothing and fails again.
    if (!kept) kept = GetRequiredService<T>(*serviceContainer);
    return kept;
}

// Callers receive a shared_ptr of their own, so a stored one keeps the object in memory even after
// the hub is dropped.
std::shared_ptr<Level::ILevelService> ServicesHub::LevelService() { return Resolved(levelService_); }
std::shared_ptr<Ua::IUaService> ServicesHub::UaService() { return Resolved(uaService_); }
std::shared_ptr<Events::IEventsService> ServicesHub::EventsService() { return Resolved(eventsService_); }
std::shared_ptr<Combat::IAbilitiesService> ServicesHub::AbilitiesService() { return Resolved(abilitiesService_); }
std::shared_ptr<Level::IAssetServices> ServicesHub::AssetServices() { return Resolved(assetServices_); }
std::shared_ptr<IPrefsService> ServicesHub::PrefsService() { return Resolved(prefsService_); }
std::shared_ptr<IShopService> ServicesHub::ShopService() { return Resolved(shopService_); }
std::shared_ptr<Character::IHeroesGroupService> ServicesHub::HeroesGroupService() { return Resolved(heroesGroupService_); }
std::shared_ptr<Level::IEnemyService> ServicesHub::EnemyService() { return Resolved(enemyService_); }
std::shared_ptr<Level::IVfxService> ServicesHub::VfxService() { return Resolved(vfxService_); }
std::shared_ptr<Level::IMessageService> ServicesHub::MessageService() { return Resolved(messageService_); }
std::shared_ptr<ITimeService> ServicesHub::TimeService() { return Resolved(timeService_); }
std::shared_ptr<Level::IIndicatorService> ServicesHub::IndicatorService() { return Resolved(indicatorService_); }
std::shared_ptr<ISoundService> ServicesHub::SoundService() { return Resolved(soundService_); }

} // namespace Brimrock::Services

BRIM_TYPE(Brimrock::Services::ServicesHub, "Brimrock.Services")
