/*
 * Ties the spawner's questions about the game to the services hub and data hub. FromGame stores
 * the enemy service, event bus and developer service once, but wraps room, squad and content
 * lookups in functions that ask the hubs again at each call. One environment can therefore serve
 * several rooms without keeping a level pointer that a room or level change would leave stale.
 */
#include "game/level/enemies/SpawnerEnvironment.h"

#include "game/characters/IHeroesGroupService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

namespace {

LevelController* ActiveLevel()
{
    auto levels = Services::ServicesHub::Instance().LevelService();
    return levels ? levels->ActiveLevelController() : nullptr;
}

} // namespace

SpawnerEnvironment SpawnerEnvironment::FromGame(IEnemyService* enemyService,
                                                std::shared_ptr<Services::Events::IEventsService> events)
{
    SpawnerEnvironment environment;
    environment.enemyService = enemyService;
    environment.events = std::move(events);
    environment.ua = internal::TryUaService();
    environment.currentMap = []() -> std::shared_ptr<ILevelData> {
        LevelController* level = ActiveLevel();
        return level ? level->CurrentMapData() : nullptr;
    };
    // With no live level the index is 0, the same as for the first room; a null currentMap is what
    // tells the two cases apart.
    environment.currentRoomIndex = [] {
        LevelController* level = ActiveLevel();
        return level ? level->CurrentRoomIndex() : 0;
    };
    environment.squadPosition = [] {
        auto squad = Services::ServicesHub::Instance().HeroesGroupService();
        return squad ? squad->AveragePosition() : Engine::Vector3::zero;
    };
    environment.spawnPatterns = [] { return Data::DataHub::Instance().SpawnsData(); };
    // With no live level there is nothing to fail, so the report is dropped here.
    environment.requiredContentMissing = [](const std::string& what) {
        if (LevelController* level = ActiveLevel()) level->FailForMissingContent(what);
    };
    environment.enemiesLocation = []() -> Data::LocationPtr {
        auto chapter = Data::DataHub::Instance().Chapter();
        if (!chapter || !chapter->GetCurrentChapterLocations()) return nullptr;
        const auto& locations = chapter->GetCurrentChapterLocations();
        // Emptiness is tested before CurrentLocation is asked for, so a chapter with no locations
        // yields null to the caller.
        return locations->Locations().empty() ? nullptr : locations->CurrentLocation();
    };
    environment.specialObjectsLocation = []() -> Data::LocationPtr {
        auto locations = Data::DataHub::Instance().Locations();
        return locations && !locations->Locations().empty() ? locations->CurrentLocation() : nullptr;
    };
    return environment;
}

} // namespace Brimrock::Level
