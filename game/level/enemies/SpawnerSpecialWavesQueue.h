// The special waves of a spawn pattern: special objects (loot boxes) placed on free tiles,
// one wave after another on each wave's timer (scaled time, paused while the squad is
// dead). A keepDistance wave keeps its objects minDistance tiles away from the objects of
// the same kind still in the room and from each other. The special queue takes no part
// in the room-cleared rule.
#pragma once

#include "engine/core/Handle.h"
#include "framework/scheduling/Scheduler.h"
#include "game/level/enemies/SpawnerEnvironment.h"
#include "game/level/spawn/SpawnPositionsHandler.h"
#include "game/level/spawn/SpawnableObject.h"
#include "game/services/data/LevelRecords.h"

#include <map>
#include <memory>
#include <vector>

namespace Engine {
class IDisposable;
}

namespace Brimrock::Level {

class SpawnerSpecialWavesQueue final : public std::enable_shared_from_this<SpawnerSpecialWavesQueue> {
public:
    static std::shared_ptr<SpawnerSpecialWavesQueue> Create(const std::vector<Data::SpecialSpawnWave>& waves,
                                                            SpawnerEnvironment environment);
    ~SpawnerSpecialWavesQueue();
    SpawnerSpecialWavesQueue(const SpawnerSpecialWavesQueue&) = delete;
    SpawnerSpecialWavesQueue& operator=(const SpawnerSpecialWavesQueue&) = delete;

    void SpawnCurrentWave();
    std::vector<Engine::Vector3> GetSpawnsPositions();
    void SpawnObject(const Engine::Vector3& position, SpawnableObject* objectTemplate);
    // Pause the pending wave timer (a revive resumes it).
    void StopTimer();

    // --- state, for diagnostics and tests ---
    const std::vector<Data::SpecialSpawnWave>& Queue() const { return queue; }
    int CurrentWaveIndex() const { return currentWaveIndex; }
    const Corvel::Scheduling::TaskPtr& CurrentWaveTimer() const { return currentWaveTimer; }
    // The live objects of a kind, in the order they were placed.
    std::vector<SpawnableObject*> LiveObjects(Data::SpecialObjectType type) const;
    SpawnPositionsHandler& PositionsHandler() { return positionsHandler; }

private:
    SpawnerSpecialWavesQueue(const std::vector<Data::SpecialSpawnWave>& waves, SpawnerEnvironment environment);
    void Subscribe();
    void Forget(Data::SpecialObjectType type, const SpawnableObject* object);

    SpawnerEnvironment environment;
    std::map<Data::SpecialObjectType, std::vector<Engine::Handle<SpawnableObject>>> spawnableObjects;
    std::vector<Data::SpecialSpawnWave> queue;
    SpawnPositionsHandler positionsHandler;
    int currentWaveIndex = 0;
    Data::SpecialSpawnWave currentWave;
    Corvel::Scheduling::TaskPtr currentWaveTimer;
    std::vector<std::shared_ptr<Engine::IDisposable>> lifetimeSubscriptions;
};

} // namespace Brimrock::Level
