// The services hub: made once on first access, builds each service lazily and once, in
// the order its registrations list the dependencies.
#include "game/services/hub/ServicesHub.h"

#include "game/characters/IHeroesGroupService.h"
#include "game/combat/IAbilitiesService.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/IIndicatorService.h"
#include "game/level/ILevelService.h"
#include "game/level/IMessageService.h"
#include "game/level/IVfxService.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/IShopService.h"
#include "game/services/core/ISoundService.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Brimrock::Services::ServicesHub;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// The identity of the complete object a property returned.
template <class T>
const void* Identity(const std::shared_ptr<T>& p)
{
    return p ? dynamic_cast<const void*>(p.get()) : nullptr;
}

struct Property {
    const char* name;
    const char* implementation; // the class the first request builds
    std::function<const void*(ServicesHub&)> get;
};

const std::vector<Property>& Properties()
{
    static const std::vector<Property> all = {
        {"LevelService", "LevelService", [](ServicesHub& h) { return Identity(h.LevelService()); }},
        {"UaService", "UaService", [](ServicesHub& h) { return Identity(h.UaService()); }},
        {"EventsService", "EventsService", [](ServicesHub& h) { return Identity(h.EventsService()); }},
        {"AbilitiesService", "AbilitiesService", [](ServicesHub& h) { return Identity(h.AbilitiesService()); }},
        {"AssetServices", "AssetServices", [](ServicesHub& h) { return Identity(h.AssetServices()); }},
        {"PrefsService", "PrefsServiceImpl", [](ServicesHub& h) { return Identity(h.PrefsService()); }},
        {"ShopService", "ShopService", [](ServicesHub& h) { return Identity(h.ShopService()); }},
        {"HeroesGroupService", "HeroesGroupService", [](ServicesHub& h) { return Identity(h.HeroesGroupService()); }},
        {"EnemyService", "EnemyService", [](ServicesHub& h) { return Identity(h.EnemyService()); }},
        {"VfxService", "VFXService", [](ServicesHub& h) { return Identity(h.VfxService()); }},
        {"MessageService", "MessageService", [](ServicesHub& h) { return Identity(h.MessageService()); }},
        {"TimeService", "TimeServiceImpl", [](ServicesHub& h) { return Identity(h.TimeService()); }},
        {"IndicatorService", "IndicatorServiceImpl", [](ServicesHub& h) { return Identity(h.IndicatorService()); }},
        {"SoundService", "SoundService", [](ServicesHub& h) { return Identity(h.SoundService()); }},
    };
    return all;
}

class ServicesHubTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
    }
    void TearDown() override
    {
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        EngineTest::TearDown();
    }

    // The hub, with every build from now on written to `built`.
    ServicesHub& Watched()
    {
        ServicesHub& hub = ServicesHub::Instance();
        hub.OnServiceBuilt().Connect([this](Engine::TypeId type) { built.push_back(type->Name()); });
        return hub;
    }

    // The builds among `names`, in the order they happened.
    std::vector<std::string> BuiltAmong(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        for (const auto& b : built)
            if (std::find(names.begin(), names.end(), b) != names.end()) out.push_back(b);
        return out;
    }

    std::vector<std::string> built;
};

TEST_F(ServicesHubTest, InstanceIsMadeOnceAndBuildsNothingUntilAsked)
{
    ServicesHub& first = Watched();
    EXPECT_EQ(&ServicesHub::Instance(), &first);
    EXPECT_THAT(built, IsEmpty());

    // Each service is built by the request of its own property or of a dependant, exactly
    // once: had the hub built one earlier, its build would be missing here.
    for (const auto& p : Properties()) p.get(first);
    std::vector<std::string> expected;
    for (const auto& p : Properties()) expected.push_back(p.implementation);
    EXPECT_THAT(built, UnorderedElementsAreArray(expected));
}

TEST_F(ServicesHubTest, EveryPropertyReturnsTheSameObjectOnEveryCall)
{
    ServicesHub& hub = Watched();
    for (const auto& p : Properties()) {
        const void* once = p.get(hub);
        ASSERT_NE(once, nullptr) << p.name;
        EXPECT_EQ(p.get(hub), once) << p.name;
    }
    // The scoped indicator registration too: the hub resolves from its root scope.
    EXPECT_EQ(std::count(built.begin(), built.end(), "IndicatorServiceImpl"), 1);
    EXPECT_EQ(built.size(), Properties().size());
}

TEST_F(ServicesHubTest, FirstLevelServiceRequestBuildsItsDependenciesFirstInOrder)
{
    ServicesHub& hub = Watched();
    hub.LevelService();

    // The asset services' factory builds the event bus; the level factory then reuses the
    // bus and builds the squad before the level service itself.
    EXPECT_THAT(BuiltAmong({"EventsService", "AssetServices", "HeroesGroupService", "LevelService"}),
                ElementsAre("EventsService", "AssetServices", "HeroesGroupService", "LevelService"));
    for (const char* untouched : {"VFXService", "SoundService", "ShopService", "TimeServiceImpl", "EnemyService",
                                  "AbilitiesService", "MessageService", "IndicatorServiceImpl"})
        EXPECT_EQ(std::count(built.begin(), built.end(), untouched), 0) << untouched;

    // The bus the level service received is the one the property hands out: no second build.
    const auto before = built.size();
    hub.EventsService();
    hub.AssetServices();
    hub.HeroesGroupService();
    EXPECT_EQ(built.size(), before);
}

TEST_F(ServicesHubTest, ServicesWithoutDependenciesBuildAlone)
{
    struct Case {
        std::function<void(ServicesHub&)> request;
        const char* builds;
    };
    const std::vector<Case> cases = {
        {[](ServicesHub& h) { h.VfxService(); }, "VFXService"},
        {[](ServicesHub& h) { h.PrefsService(); }, "PrefsServiceImpl"},
        {[](ServicesHub& h) { h.SoundService(); }, "SoundService"},
        {[](ServicesHub& h) { h.TimeService(); }, "TimeServiceImpl"},
        {[](ServicesHub& h) { h.ShopService(); }, "ShopService"},
    };
    for (const auto& c : cases) {
        ServicesHub::ResetForTests();
        built.clear();
        c.request(Watched());
        EXPECT_THAT(built, ElementsAre(c.builds));
    }
}

TEST_F(ServicesHubTest, DeveloperServiceIsBuiltWithThePreferencesService)
{
    Corvel::CustomPlayerPrefs::SetBool("are_healthbars_enabled", true);
    ServicesHub& hub = Watched();
    auto ua = hub.UaService();
    // The gameplay page listens for room changes on the events service while it is built.
    EXPECT_THAT(built, ElementsAre("PrefsServiceImpl", "EventsService", "UaService"));
    // Building the debug tab switches the health bars off, whatever was stored.
    EXPECT_FALSE(ua->UaDebug().AreHealthBarsEnabled());

    // The cheats read the hub's preferences.
    hub.PrefsService()->SetBool("is_god_health", true);
    EXPECT_TRUE(ua->Cheats().IsGodHealth());
}

TEST_F(ServicesHubTest, ResetStartsAFreshHubWithFreshServices)
{
    auto busBefore = ServicesHub::Instance().EventsService(); // held, so its address stays taken
    ServicesHub::ResetForTests();
    ServicesHub& fresh = Watched();
    EXPECT_NE(fresh.EventsService(), busBefore);
    EXPECT_THAT(built, ElementsAre("EventsService"));
}

} // namespace
