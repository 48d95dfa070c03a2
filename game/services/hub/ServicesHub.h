// The game's process-wide door to its game services. The first access of Instance()
// makes the hub, whose constructor registers the fourteen game services in its own
// service container; each service is built on its first request (its dependencies first,
// in the order its registration lists them) and then kept for the process.
//
// Services of other game libraries (level, squad, combat, developer menu) are found by
// their registered type names (ServicesHub::Implementations), so the hub depends only on
// their interfaces; the executable links the libraries that implement them.
//
// Main thread only: Instance() takes no lock.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/Object.h"
#include "framework/ioc/ServiceContainer.h"

#include <memory>

namespace Brimrock::Character {
class IHeroesGroupService;
}
namespace Brimrock::Combat {
class IAbilitiesService;
}
namespace Brimrock::Level {
class ILevelService;
class IAssetServices;
class IEnemyService;
class IVfxService;
class IMessageService;
class IIndicatorService;
} // namespace Brimrock::Level
namespace Brimrock::Ua {
class IUaService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Services {

class IPrefsService;
class ISoundService;
class IShopService;
class ITimeService;

class ServicesHub final : public Engine::Object {
public:
    // The registered type names of the implementations that live in other libraries.
    struct Implementations {
        static constexpr const char* LevelService = "Brimrock.Level.LevelService";
        static constexpr const char* UaService = "Brimrock.Ua.UaService";
        static constexpr const char* AssetServices = "Brimrock.Level.AssetServices";
        static constexpr const char* HeroesGroupService = "Brimrock.Character.HeroesGroupService";
        static constexpr const char* EnemyService = "Brimrock.Level.EnemyService";
        static constexpr const char* VfxService = "Brimrock.Level.VFXService";
        static constexpr const char* AbilitiesService = "Brimrock.Combat.AbilitiesService";
        static constexpr const char* MessageService = "Brimrock.Level.MessageService";
        static constexpr const char* IndicatorService = "Brimrock.Level.IndicatorServiceImpl";
    };

    // The hub, made (with its fourteen registrations, building no service) on first access.
    static ServicesHub& Instance();

    // Drops the hub with its container and every service it built, so the next access
    // starts afresh. Tests only: the game never resets the hub.
    static void ResetForTests();

    // Each is a required request on the hub's container: the same object on every call.
    std::shared_ptr<Level::ILevelService> LevelService();
    std::shared_ptr<Ua::IUaService> UaService();
    std::shared_ptr<Events::IEventsService> EventsService();
    std::shared_ptr<Combat::IAbilitiesService> AbilitiesService();
    std::shared_ptr<Level::IAssetServices> AssetServices();
    std::shared_ptr<IPrefsService> PrefsService();
    std::shared_ptr<IShopService> ShopService();
    std::shared_ptr<Character::IHeroesGroupService> HeroesGroupService();
    std::shared_ptr<Level::IEnemyService> EnemyService();
    std::shared_ptr<Level::IVfxService> VfxService();
    std::shared_ptr<Level::IMessageService> MessageService();
    std::shared_ptr<ITimeService> TimeService();
    // Scoped in its registration, but always resolved from the root: one for the hub's life.
    std::shared_ptr<Level::IIndicatorService> IndicatorService();
    std::shared_ptr<ISoundService> SoundService();

    // Raised after a service has been built, with its implementation type (diagnostics).
    Engine::Signal<Engine::TypeId>& OnServiceBuilt() { return serviceBuilt_; }

    ServicesHub(const ServicesHub&) = delete;
    ServicesHub& operator=(const ServicesHub&) = delete;

private:
    ServicesHub();

    template <class TAbstraction, class TImplementation>
    void AddConstructed(Corvel::Ioc::ServiceLifetime lifetime);
    template <class TAbstraction, class... TDependencies>
    void AddNamed(Corvel::Ioc::ServiceLifetime lifetime, const char* implementationName, bool registerAsAbstraction);

    Engine::ObjectPtr Built(Engine::ObjectPtr service);

    // The container's answer to a request, kept: every registration is resolved from the
    // root to one object for the hub's life, and the per-step code asks for its services
    // far more often than a container search is worth.
    template <class T>
    std::shared_ptr<T> Resolved(std::shared_ptr<T>& kept);

    std::shared_ptr<Corvel::Ioc::ServiceContainer> serviceContainer;
    Engine::Signal<Engine::TypeId> serviceBuilt_;
    // After the container: they let go of their services before it disposes them.
    std::shared_ptr<Level::ILevelService> levelService_;
    std::shared_ptr<Ua::IUaService> uaService_;
    std::shared_ptr<Events::IEventsService> eventsService_;
    std::shared_ptr<Combat::IAbilitiesService> abilitiesService_;
    std::shared_ptr<Level::IAssetServices> assetServices_;
    std::shared_ptr<IPrefsService> prefsService_;
    std::shared_ptr<IShopService> shopService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService_;
    std::shared_ptr<Level::IEnemyService> enemyService_;
    std::shared_ptr<Level::IVfxService> vfxService_;
    std::shared_ptr<Level::IMessageService> messageService_;
    std::shared_ptr<ITimeService> timeService_;
    std::shared_ptr<Level::IIndicatorService> indicatorService_;
    std::shared_ptr<ISoundService> soundService_;
};

} // namespace Brimrock::Services
