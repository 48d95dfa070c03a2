// What the wave spawner reads of the running game: the room it fills, the squad, the
// content records and the door for enemies. The enemy service hands the spawner the
// running game's (services hub and data hub); tests hand in their own.
#pragma once

#include "engine/math/Vector3.h"
#include "game/level/map/ILevelData.h"
#include "game/services/data/LevelRecords.h"

#include <functional>
#include <memory>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Level {

class IEnemyService;

struct SpawnerEnvironment {
    // Where enemies and special objects are put into the room.
    IEnemyService* enemyService = nullptr;
    std::shared_ptr<Services::Events::IEventsService> events;
    // The developer commands (spawn the wave again, a map picked by hand); may be none.
    std::shared_ptr<Ua::IUaService> ua;
    // The running room's map (none between levels) and its 0-based index.
    std::function<std::shared_ptr<ILevelData>()> currentMap;
    std::function<int()> currentRoomIndex;
    // The squad's centre.
    std::function<Engine::Vector3()> squadPosition;
    // The spawn patterns with the spawn settings.
    std::function<std::shared_ptr<Data::SpawnPatternsData>()> spawnPatterns;
    // The location whose mob ids enemy waves draw from (the chapter's current location)
    // and the one whose special objects special waves place (the data hub's current
    // location): two sources, which content keeps the same.
    std::function<Data::LocationPtr()> enemiesLocation;
    std::function<Data::LocationPtr()> specialObjectsLocation;
    // Told when a record the room cannot be played without is missing (its text names it);
    // the game fails the live level. May be none: the spawner then only logs.
    std::function<void(const std::string& what)> requiredContentMissing;

    // The running game's: the live level of the level service, the squad service, the
    // data hub's records, the hub's developer service when the program has one.
    static SpawnerEnvironment FromGame(IEnemyService* enemyService,
                                       std::shared_ptr<Services::Events::IEventsService> events);
};

} // namespace Brimrock::Level
