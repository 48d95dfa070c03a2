// The room's wave spawner, made once by the enemy service and started after each room
// change. It draws the room's spawn pattern and runs, side by side, one queue per waves
// queue of the pattern (enemy waves) and one queue of the pattern's special waves. It
// reports all spawned once every enemy queue has reached its last wave: half of the
// room-cleared rule (the other half is that no enemy is left).
//
// A room without a fitting pattern, or whose pattern has no enemy waves at all, counts as
// all spawned at once, so it is reported clear.
#pragma once

#include "game/level/enemies/SpawnerEnvironment.h"
#include "game/level/enemies/SpawnerSpecialWavesQueue.h"
#include "game/level/enemies/SpawnerWavesQueue.h"
#include "game/services/data/LevelRecords.h"

#include <memory>
#include <vector>

namespace Engine {
class IDisposable;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level {

class SmartSpawner {
public:
    // Subscribes to the developer command that picks a room map by hand.
    explicit SmartSpawner(SpawnerEnvironment environment);
    ~SmartSpawner();
    SmartSpawner(const SmartSpawner&) = delete;
    SmartSpawner& operator=(const SmartSpawner&) = delete;

    // Draws the pattern of the current room and starts its queues.
    void StartSpawn();
    bool AllMobsSpawned() const { return allMobsSpawned; }
    // An enemy left the room: told to each enemy queue in order.
    void RemoveCharacter(Character::ICharacterManager* enemy);
    // Pauses every queue's pending timer (the squad is dead).
    void Deactivate();
    // Ends the room's queues; the special queue stays, paused, until the next start.
    void Dispose();
    // What each enemy queue calls after one of its enemies has appeared.
    void CheckIfAllSpawned();

    // --- state, for diagnostics and tests ---
    const std::vector<std::shared_ptr<SpawnerWavesQueue>>& WavesQueues() const { return wavesQueues; }
    SpawnerSpecialWavesQueue* SpecialWavesQueue() const { return specialWavesQueue.get(); }
    const Data::SpawnPatternPtr& Pattern() const { return pattern; }
    bool IgnoreRoomNumbers() const { return ignoreRoomNumbers; }

private:
    SpawnerEnvironment environment;
    std::vector<std::shared_ptr<SpawnerWavesQueue>> wavesQueues;
    std::shared_ptr<SpawnerSpecialWavesQueue> specialWavesQueue;
    Data::SpawnPatternPtr pattern;
    bool allMobsSpawned = false;
    bool ignoreRoomNumbers = false;
    std::shared_ptr<Engine::IDisposable> mapChanged;
};

} // namespace Brimrock::Level
