// One queue of enemy waves: the waves run one after another, each repeated by its
// repeatTimes. The next wave starts on the wave's timer (scaled time, paused while the
// squad is dead), on a tutorial request for a wave index, or once enough of the current
// wave has been killed (percentToStartNextWave of the wave's configured count). The last
// wave is never left; its first enemy to appear marks the queue as all spawned.
//
// A wave that finds no spawn position (or no enemy kind for its mask) places nothing and
// counts as spawned: the last wave marks the queue all spawned at once, an earlier one
// whose kill rule already holds moves on to the next wave, and a warning names the wave.
// An enemy whose spawn is refused (its record cannot be loaded) counts as spawned too:
// once every spawn of the wave has answered, the kill rule is judged again.
//
// The queue is held by a shared pointer (Create): its timers and pending spawns watch it
// and are dropped once it is gone.
#pragma once

#include "framework/scheduling/Scheduler.h"
#include "game/level/enemies/SpawnerEnvironment.h"
#include "game/level/spawn/SpawnPositionsHandler.h"
#include "game/services/data/LevelRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class IDisposable;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level {

class SpawnerWavesQueue final : public std::enable_shared_from_this<SpawnerWavesQueue> {
public:
    using Enemy = Character::ICharacterManager;

    // The queue of `waves` (each appended repeatTimes + 1 times, at least once), with the
    // current room's map; `onMobSpawned` runs after each of its enemies has appeared.
    static std::shared_ptr<SpawnerWavesQueue> Create(const std::vector<Data::SpawnWave>& waves,
                                                     std::function<void()> onMobSpawned, SpawnerEnvironment environment);
    ~SpawnerWavesQueue();
    SpawnerWavesQueue(const SpawnerWavesQueue&) = delete;
    SpawnerWavesQueue& operator=(const SpawnerWavesQueue&) = delete;

    // Spawns the current wave. A startByEvent wave waits unless `byEvent`; an index past
    // the queue spawns nothing.
    void SpawnCurrentWave(bool byEvent);
    void SpawnEnemy(const Engine::Vector3& position, const std::string& mobId);
    // An enemy left the room; may start the next wave.
    void RemoveCharacter(Enemy* enemy);
    bool CanSpawnWaveAfterKill() const;
    // Resume and pause the pending wave timer.
    void StartTimer();
    void StopTimer();
    bool AllMobsSpawned() const { return allMobsSpawned; }
    // Ends the wave-request subscription.
    void Dispose();

    // --- state, for diagnostics and tests ---
    const std::vector<Data::SpawnWave>& Queue() const { return queue; }
    int CurrentWaveIndex() const { return currentWaveIndex; }
    const std::vector<std::vector<Enemy*>>& EnemiesInWaves() const { return enemiesInWaves; }
    const Corvel::Scheduling::TaskPtr& CurrentWaveTimer() const { return currentWaveTimer; }
    SpawnPositionsHandler& PositionsHandler() { return positionsHandler; }

private:
    SpawnerWavesQueue(const std::vector<Data::SpawnWave>& waves, std::function<void()> onMobSpawned,
                      SpawnerEnvironment environment);
    void Subscribe();
    void StartWaveTimer();
    void OnNothingPlaced(const char* reason);

    SpawnerEnvironment environment;
    std::vector<Data::SpawnWave> queue;
    SpawnPositionsHandler positionsHandler;
    std::vector<std::vector<Enemy*>> enemiesInWaves;
    // Per entry of enemiesInWaves: spawns asked for that have not answered yet.
    std::vector<int> pendingSpawns;
    int currentWaveIndex = 0;
    Data::SpawnWave currentWave;
    Corvel::Scheduling::TaskPtr currentWaveTimer;
    bool allMobsSpawned = false;
    std::function<void()> onMobSpawned;
    // The wave-request subscription (ended by Dispose); the revive and developer-command
    // subscriptions end with the queue.
    std::shared_ptr<Engine::IDisposable> disposable;
    std::vector<std::shared_ptr<Engine::IDisposable>> lifetimeSubscriptions;
};

} // namespace Brimrock::Level
