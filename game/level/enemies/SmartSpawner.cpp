/*
 * Turns a room's spawn pattern into running queues and folds their progress into one all-spawned
 * flag. StartSpawn looks up the pattern through the environment's callbacks, then creates and
 * starts the queues; each enemy queue reports back through CheckIfAllSpawned, which recomputes the
 * flag over the whole list. StartSpawn appends to that list without emptying it, so Dispose has to
 * run between two starts.
 */
#include "game/level/enemies/SmartSpawner.h"

#include "framework/common/CustomDebug.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"

namespace Brimrock::Level {

SmartSpawner::SmartSpawner(SpawnerEnvironment environment) : environment(std::move(environment))
{
    // The parameter has the member's name and has been moved from, so the member must be reached
    // through this.
    if (this->environment.ua) {
        mapChanged = this->environment.ua->Gameplay().OnMapChanged()->Subscribe(
            [this](const std::string&) { ignoreRoomNumbers = true; });
    }
}

SmartSpawner::~SmartSpawner()
{
    // The handler captures a raw this, so the subscription must not outlive the spawner.
    if (mapChanged) mapChanged->Dispose();
}

void SmartSpawner::StartSpawn()
{
    pattern.reset();
    if (environment.spawnPatterns) {
        if (auto patterns = environment.spawnPatterns()) {
            const std::shared_ptr<ILevelData> map = environment.currentMap ? environment.currentMap() : nullptr;
            const Data::RoomSize size = map ? map->Size() : Data::RoomSize::None;
            const int roomIndex = environment.currentRoomIndex ? environment.currentRoomIndex() : 0;
            pattern = patterns->GetCurrentSpawnPattern(ignoreRoomNumbers, size, roomIndex);
        } else {
            // Without its waves a room would be won with no enemy at all.
            const std::string what =
                std::string("the spawn patterns record \"") + Data::DataPaths::SpawnsData + "\" is missing";
            if (environment.requiredContentMissing) environment.requiredContentMissing(what);
            else Corvel::CustomDebug::LogError("[SmartSpawner] " + what);
        }
    }
    if (!pattern) {
        allMobsSpawned = true;
        return;
    }

    for (const Data::WavesQueueInfo& info : pattern->WavesQueues) {
        if (info.SpawnWaves.empty()) continue;
        auto queue = SpawnerWavesQueue::Create(info.SpawnWaves, [this] { CheckIfAllSpawned(); }, environment);
        // Listed before its first wave starts, so a callback made during that call already counts
        // this queue.
        wavesQueues.push_back(queue);
        queue->SpawnCurrentWave(false);
    }

    specialWavesQueue = SpawnerSpecialWavesQueue::Create(pattern->SpecialSpawnWaves, environment);
    specialWavesQueue->SpawnCurrentWave();

    // Discards any result reached while the list was still growing: if the first of two queues
    // finished at once, its callback saw one queue and set true. The check below then covers both.
    allMobsSpawned = false;
    ignoreRoomNumbers = false;
    // No enemy queue has anything to wait for; a queue whose last wave placed nothing has
    // already reached it.
    if (wavesQueues.empty()) allMobsSpawned = true;
    else CheckIfAllSpawned();
}

void SmartSpawner::RemoveCharacter(Character::ICharacterManager* enemy)
{
    // A copy: a queue that moves on may not change the list, but keep it safe anyway.
    const auto queues = wavesQueues;
    for (const auto& queue : queues) queue->RemoveCharacter(enemy);
}

void SmartSpawner::Deactivate()
{
    for (const auto& queue : wavesQueues) queue->StopTimer();
    if (specialWavesQueue) specialWavesQueue->StopTimer();
}

void SmartSpawner::Dispose()
{
    Deactivate();
    // With the list emptied below, this keeps the gap before the next start from reading as fully
    // spawned.
    allMobsSpawned = false;
    for (const auto& queue : wavesQueues) queue->Dispose();
    wavesQueues.clear();
}

void SmartSpawner::CheckIfAllSpawned()
{
    bool all = true;
    // One unfinished queue keeps the result false: true, false, true gives false. An empty list
    // would give true.
    for (const auto& queue : wavesQueues) all = all && queue->AllMobsSpawned();
    allMobsSpawned = all;
}

} // namespace Brimrock::Level
