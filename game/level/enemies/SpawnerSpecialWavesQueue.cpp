/*
 * Places a room's special objects wave after wave, on timers. Create expands the waves into a flat
 * queue and subscribes; SpawnCurrentWave then picks positions, asks the enemy service for delayed
 * copies and schedules the following wave. Copies that have appeared are kept as handles per
 * object type, so later waves can keep their distance from them, and leave that record when they
 * are removed. StopTimer pauses the chain and a character's HP restore resumes it.
 */
#include "game/level/enemies/SpawnerSpecialWavesQueue.h"

#include "engine/core/GameObject.h"
#include "framework/common/CustomDebug.h"
#include "game/level/IEnemyService.h"
#include "game/services/events/IEventsService.h"

#include <algorithm>
#include <string>

namespace Brimrock::Level {

// Subscribing is a separate step because weak_from_this yields nothing inside the constructor: no
// shared_ptr owns the object yet, and the handler would never find its queue.
std::shared_ptr<SpawnerSpecialWavesQueue> SpawnerSpecialWavesQueue::Create(
    const std::vector<Data::SpecialSpawnWave>& waves, SpawnerEnvironment environment)
{
    std::shared_ptr<SpawnerSpecialWavesQueue> queue(new SpawnerSpecialWavesQueue(waves, std::move(environment)));
    queue->Subscribe();
    return queue;
}

// The initializers read this->environment because the parameter of the same name has already been
// moved from. The map and patterns are fetched once, here, so the positions handler stays with the
// room that was current at construction.
SpawnerSpecialWavesQueue::SpawnerSpecialWavesQueue(const std::vector<Data::SpecialSpawnWave>& waves,
                                                   SpawnerEnvironment environment)
    : environment(std::move(environment)),
      positionsHandler(this->environment.currentMap ? this->environment.currentMap() : nullptr,
                       this->environment.squadPosition,
                       this->environment.spawnPatterns ? this->environment.spawnPatterns() : nullptr)
{
    for (const Data::SpecialSpawnWave& wave : waves) {
        // repeatTimes counts extra runs: 2 puts three copies in the queue, while 0 or a negative
        // value puts one.
        const int times = std::max(wave.repeatTimes, 0) + 1;
        for (int i = 0; i < times; ++i) queue.push_back(wave);
    }
}

SpawnerSpecialWavesQueue::~SpawnerSpecialWavesQueue()
{
    for (auto& subscription : lifetimeSubscriptions) subscription->Dispose();
    if (currentWaveTimer) {
        if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist()) scheduler->UnscheduleTask(currentWaveTimer);
    }
}

void SpawnerSpecialWavesQueue::Subscribe()
{
    if (!environment.events) return;
    const std::weak_ptr<SpawnerSpecialWavesQueue> weak = weak_from_this();
    lifetimeSubscriptions.push_back(
        environment.events->CharacterEvents().CharacterHPRestore()->Subscribe([weak](Character::ICharacterManager*) {
            auto self = weak.lock();
            if (self && self->currentWaveTimer) self->currentWaveTimer->Paused = false;
        }));
}

// Runs the wave at currentWaveIndex; an index outside the queue does nothing and sets no timer.
// The wave is copied into currentWave first, since GetSpawnsPositions and SpawnObject both read it
// from there.
void SpawnerSpecialWavesQueue::SpawnCurrentWave()
{
    if (queue.empty() || currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(queue.size())) return;
    currentWave = queue[static_cast<std::size_t>(currentWaveIndex)];

    SpawnableObject* objectTemplate = nullptr;
    if (environment.specialObjectsLocation) {
        if (Data::LocationPtr location = environment.specialObjectsLocation()) {
            if (Engine::GameObject* go = location->GetSpecialObjectByType(currentWave.objectType))
                objectTemplate = go->GetComponent<SpawnableObject>();
        }
    }
    spawnableObjects[currentWave.objectType];

    // Order matters: positions are drawn while the sectors marked by the preceding wave are still
    // set. They are cleared next, and SpawnObject then marks this wave's own for the following
    // draw.
    const std::vector<Engine::Vector3> positions = GetSpawnsPositions();
    positionsHandler.ClearSectors();
    if (!objectTemplate) {
        // Nothing to copy: the wave places nothing, and its timer still runs.
        Corvel::CustomDebug::LogWarning("[SmartSpawner] Special wave " + std::to_string(currentWaveIndex) +
                                        " has no object of type " +
                                        std::to_string(static_cast<int>(currentWave.objectType)) +
                                        " in the current location; nothing placed");
    } else {
        for (const Engine::Vector3& position : positions) SpawnObject(position, objectTemplate);
    }

    auto* scheduler = Corvel::Scheduling::Scheduler::Instance();
    if (!scheduler) return;
    const int index = currentWaveIndex;
    const std::weak_ptr<SpawnerSpecialWavesQueue> weak = weak_from_this();
    // The timer remembers the index it was set for. If the same wave is run twice, the first timer
    // to fire advances the index and the second finds a mismatch and stops, so no wave is skipped.
    // The last wave gets a timer too, but it ends the chain: with three entries, index 2 is not
    // below 3 - 1.
    currentWaveTimer = scheduler->CallMethodWithDelay(
        Corvel::Scheduling::SchedulerTarget(shared_from_this()),
        [weak, index] {
            auto self = weak.lock();
            if (!self || self->currentWaveIndex != index) return;
            if (index >= static_cast<int>(self->queue.size()) - 1) return;
            ++self->currentWaveIndex;
            self->SpawnCurrentWave();
        },
        currentWave.timeToStartNextWave, false);
}

// Without keepDistance the spacing is 0 and no occupied points are passed. With it, live objects
// of the same type count as occupied; copies still on their way are not yet recorded, so they are
// not considered.
std::vector<Engine::Vector3> SpawnerSpecialWavesQueue::GetSpawnsPositions()
{
    const float minToHero = static_cast<float>(currentWave.minDistanceToHero);
    const float maxToHero = static_cast<float>(currentWave.maxDistanceToHero);
    if (!currentWave.keepDistance)
        return positionsHandler.GetSpawnsRandomDistanced(minToHero, maxToHero, 0.0f, currentWave.spawnCount, nullptr);

    std::vector<Engine::Vector3> occupied;
    for (SpawnableObject* object : LiveObjects(currentWave.objectType)) occupied.push_back(object->Position());
    return positionsHandler.GetSpawnsRandomDistanced(minToHero, maxToHero, static_cast<float>(currentWave.minDistance),
                                                     currentWave.spawnCount, &occupied);
}

void SpawnerSpecialWavesQueue::SpawnObject(const Engine::Vector3& position, SpawnableObject* objectTemplate)
{
    // The type is captured by value because the callback may come after currentWave has moved on
    // to another wave.
    const Data::SpecialObjectType type = currentWave.objectType;
    const std::weak_ptr<SpawnerSpecialWavesQueue> weak = weak_from_this();
    if (environment.enemyService) {
        environment.enemyService->DelayedObjectSpawn(position, objectTemplate, [weak, type](SpawnableObject* copy) {
            auto self = weak.lock();
            if (!self || !copy) return;
            // The removal hook uses copy just as an address to compare, and holds the queue
            // weakly, so an object that outlives the queue does not keep it alive.
            copy->AddOnRemoved([weak, type, copy] {
                if (auto owner = weak.lock()) owner->Forget(type, copy);
            });
            auto& live = self->spawnableObjects[type];
            const bool known = std::any_of(live.begin(), live.end(),
                                           [copy](const Engine::Handle<SpawnableObject>& h) { return h.Get() == copy; });
            if (!known) live.emplace_back(copy);
        });
    }
    const Engine::Vector3 squad = environment.squadPosition ? environment.squadPosition() : Engine::Vector3::zero;
    // The sector is marked at once, without waiting for the object to appear, and as an offset
    // from the squad: position (5, 0, 3) with the squad at (2, 0, 1) marks (3, 0, 2).
    positionsHandler.UseSector(position - squad);
}

// Also sweeps out handles whose objects are already gone, so a repeated call for the same object
// is harmless.
void SpawnerSpecialWavesQueue::Forget(Data::SpecialObjectType type, const SpawnableObject* object)
{
    auto found = spawnableObjects.find(type);
    if (found == spawnableObjects.end()) return;
    auto& live = found->second;
    live.erase(std::remove_if(live.begin(), live.end(),
                              [object](const Engine::Handle<SpawnableObject>& h) {
                                  SpawnableObject* current = h.Get();
                                  return !current || current == object;
                              }),
               live.end());
}

std::vector<SpawnableObject*> SpawnerSpecialWavesQueue::LiveObjects(Data::SpecialObjectType type) const
{
    std::vector<SpawnableObject*> out;
    auto found = spawnableObjects.find(type);
    if (found == spawnableObjects.end()) return out;
    for (const auto& handle : found->second)
        if (SpawnableObject* object = handle.Get()) out.push_back(object);
    return out;
}

// The paused timer stays in currentWaveTimer, which is where the HP-restore handler finds it to
// resume. Before the first wave there is none and the call does nothing.
void SpawnerSpecialWavesQueue::StopTimer()
{
    if (currentWaveTimer) currentWaveTimer->Paused = true;
}

} // namespace Brimrock::Level
