/*
 * Walks a list of waves by index: SpawnCurrentWave copies the wave at currentWaveIndex, asks the
 * positions handler for places and hands each one to the enemy service, whose later answer fills
 * that wave's list of living enemies. The index moves on by timer, by a kill, after a wave that
 * placed nothing or after a refused spawn, while a request sets it outright. Timer and spawn
 * callbacks remember the index they were made for and leave the queue where it is once the current
 * one differs.
 */
#include "game/level/enemies/SpawnerWavesQueue.h"

#include "engine/math/Random.h"
#include "framework/common/CustomDebug.h"
#include "game/level/IEnemyService.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"

#include <algorithm>
#include <string>

namespace Brimrock::Level {

namespace {

// Passes on the callable itself, not a position read now, so that the squad can be located at the
// time of use.
std::function<Engine::Vector3()> SquadPositionOf(const SpawnerEnvironment& environment)
{
    return environment.squadPosition;
}

std::shared_ptr<const Data::SpawnPatternsData> SettingsOf(const SpawnerEnvironment& environment)
{
    return environment.spawnPatterns ? environment.spawnPatterns() : nullptr;
}

} // namespace

// Two steps, because weak_from_this gives an empty pointer until a shared pointer owns the object:
// subscribing from the constructor would leave callbacks that never reach the queue.
std::shared_ptr<SpawnerWavesQueue> SpawnerWavesQueue::Create(const std::vector<Data::SpawnWave>& waves,
                                                             std::function<void()> onMobSpawned,
                                                             SpawnerEnvironment environment)
{
    std::shared_ptr<SpawnerWavesQueue> queue(new SpawnerWavesQueue(waves, std::move(onMobSpawned), std::move(environment)));
    queue->Subscribe();
    return queue;
}

// The parameter has been moved from by the time positionsHandler is built, hence
// this->environment; that member must stay declared before positionsHandler.
SpawnerWavesQueue::SpawnerWavesQueue(const std::vector<Data::SpawnWave>& waves, std::function<void()> onMobSpawned,
                                     SpawnerEnvironment environment)
    : environment(std::move(environment)),
      positionsHandler(this->environment.currentMap ? this->environment.currentMap() : nullptr,
                       SquadPositionOf(this->environment), SettingsOf(this->environment)),
      onMobSpawned(std::move(onMobSpawned))
{
    for (const Data::SpawnWave& wave : waves) {
        // repeatTimes 2 gives three entries in a row; a negative value is treated as 0 and gives
        // one.
        const int times = std::max(wave.repeatTimes, 0) + 1;
        for (int i = 0; i < times; ++i) queue.push_back(wave);
    }
}

SpawnerWavesQueue::~SpawnerWavesQueue()
{
    Dispose();
    for (auto& subscription : lifetimeSubscriptions) subscription->Dispose();
    if (currentWaveTimer) {
        if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist()) scheduler->UnscheduleTask(currentWaveTimer);
    }
}

void SpawnerWavesQueue::Subscribe()
{
    // A shared pointer captured here could keep the queue alive through the subscriptions it
    // stores itself, and the destructor that ends them would not run.
    const std::weak_ptr<SpawnerWavesQueue> weak = weak_from_this();
    if (environment.events) {
        auto& characters = environment.events->CharacterEvents();
        lifetimeSubscriptions.push_back(characters.CharacterHPRestore()->Subscribe([weak](Enemy*) {
            if (auto self = weak.lock()) self->StartTimer();
        }));
        disposable = environment.events->LevelEvents().OnRequestEnemyWave()->Subscribe([weak](int index) {
            if (auto self = weak.lock()) {
                // The index is taken as it comes; SpawnCurrentWave checks the range.
                self->currentWaveIndex = index;
                self->SpawnCurrentWave(true);
            }
        });
    }
    if (environment.ua) {
        lifetimeSubscriptions.push_back(environment.ua->Gameplay().OnSpawnWave()->Subscribe([weak](Engine::Unit) {
            if (auto self = weak.lock()) self->SpawnCurrentWave(false);
        }));
    }
}

void SpawnerWavesQueue::Dispose()
{
    if (disposable) {
        disposable->Dispose();
        disposable.reset();
    }
}

void SpawnerWavesQueue::SpawnCurrentWave(bool byEvent)
{
    if (queue.empty() || currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(queue.size())) return;
    // A copy, which the timer delay and the kill rule read later. It is replaced even if the new
    // wave then goes on waiting for its request.
    currentWave = queue[static_cast<std::size_t>(currentWaveIndex)];
    if (currentWave.startByEvent && !byEvent) return;

    // Both lists grow before any spawn is asked for: SpawnEnemy counts in pendingSpawns, and the
    // answer writes to enemiesInWaves.
    enemiesInWaves.emplace_back();
    pendingSpawns.push_back(0);

    std::vector<std::string> candidates;
    if (environment.enemiesLocation) {
        if (Data::LocationPtr location = environment.enemiesLocation())
            candidates = location->GetMobsIdsByTypesMask(currentWave.mobTypes);
    }

    // Positions are chosen before the sectors are cleared; the SpawnEnemy calls below then mark
    // the sectors of this wave.
    const std::vector<Engine::Vector3> positions = positionsHandler.GetSpawnPositions(currentWave);
    positionsHandler.ClearSectors();

    if (positions.empty() || candidates.empty()) {
        const int index = currentWaveIndex;
        OnNothingPlaced(positions.empty() ? "no spawn position" : "no enemy kind for its mask");
        // Moved on already: the next wave took over, timer included.
        if (currentWaveIndex != index) return;
    } else {
        for (const Engine::Vector3& position : positions) {
            // Drawn anew for each position, so one wave can mix kinds or repeat one.
            const std::string& mobId = candidates[static_cast<std::size_t>(
                Engine::Random::Range(0, static_cast<int>(candidates.size())))];
            SpawnEnemy(position, mobId);
        }
    }

    if (currentWave.enableTime) StartWaveTimer();
}

void SpawnerWavesQueue::OnNothingPlaced(const char* reason)
{
    Corvel::CustomDebug::LogWarning("[SmartSpawner] Wave " + std::to_string(currentWaveIndex) + " of " +
                                    std::to_string(queue.size()) + " spawned nothing (" + reason +
                                    "); it counts as spawned");
    const int last = static_cast<int>(queue.size()) - 1;
    if (currentWaveIndex == last) {
        allMobsSpawned = true;
        if (onMobSpawned) onMobSpawned();
        return;
    }
    // Nobody of this wave will ever be killed, so its kill rule is judged now.
    if (CanSpawnWaveAfterKill()) {
        // With an empty list the rule only needs a remainder of at least 0, so enablePercent
        // decides for percentages up to 100. Several empty waves in a row recurse through here,
        // ending at the last wave at the latest.
        ++currentWaveIndex;
        SpawnCurrentWave(false);
    }
}

void SpawnerWavesQueue::StartWaveTimer()
{
    auto* scheduler = Corvel::Scheduling::Scheduler::Instance();
    if (!scheduler) return;
    const int index = currentWaveIndex;
    const std::weak_ptr<SpawnerWavesQueue> weak = weak_from_this();
    currentWaveTimer = scheduler->CallMethodWithDelay(
        Corvel::Scheduling::SchedulerTarget(shared_from_this()),
        [weak, index] {
            auto self = weak.lock();
            if (!self) return;
            if (self->currentWaveIndex != index) return; // the wave was left by kills or a request
            // The last wave may have a timer too, but it runs out without effect.
            if (index >= static_cast<int>(self->queue.size()) - 1) return;
            ++self->currentWaveIndex;
            self->SpawnCurrentWave(false);
        },
        currentWave.timeToStartNextWave, false);
}

void SpawnerWavesQueue::SpawnEnemy(const Engine::Vector3& position, const std::string& mobId)
{
    // The answer may come after the queue has moved on; the captured index files the enemy under
    // the wave that asked for it.
    const int index = currentWaveIndex;
    const std::weak_ptr<SpawnerWavesQueue> weak = weak_from_this();
    if (environment.enemyService) {
        // Counted before the call, so that an answer given during the call already finds itself
        // counted.
        if (index >= 0 && index < static_cast<int>(pendingSpawns.size())) ++pendingSpawns[static_cast<std::size_t>(index)];
        environment.enemyService->DelayedEnemySpawn(position, mobId, [weak, index](Enemy* enemy) {
            auto self = weak.lock();
            if (!self) return;
            if (index >= static_cast<int>(self->enemiesInWaves.size())) return;
            const std::size_t at = static_cast<std::size_t>(index);
            const int pending = std::max(self->pendingSpawns[at] - 1, 0);
            self->pendingSpawns[at] = pending;
            // An enemy that could not be made is not waited for, but its wave still counts.
            if (enemy) self->enemiesInWaves[at].push_back(enemy);
            // Set before the callback, so that a listener asking AllMobsSpawned sees the new
            // value. A refused spawn sets it as well.
            if (index == static_cast<int>(self->queue.size()) - 1) self->allMobsSpawned = true;
            if (self->onMobSpawned) self->onMobSpawned();
            // Nobody refused will ever be killed: with the wave's answers all in, its kill
            // rule is judged now, as a kill would have it judged.
            if (!enemy && pending == 0 && self->currentWaveIndex == index && self->CanSpawnWaveAfterKill()) {
                // With three spawns asked for and the last one refused, pending goes 2, 1, 0 and
                // the rule is judged here. Had the first been refused, pending would be 2 and a
                // later kill would judge it.
                ++self->currentWaveIndex;
                self->SpawnCurrentWave(false);
            }
        });
    }
    const Engine::Vector3 squad = environment.squadPosition ? environment.squadPosition() : Engine::Vector3::zero;
    positionsHandler.UseSector(position - squad);
}

// Searches every wave, as enemies of earlier waves may still be alive; only a loss in the current
// wave can start the next. An unknown enemy changes nothing.
void SpawnerWavesQueue::RemoveCharacter(Enemy* enemy)
{
    for (std::size_t i = 0; i < enemiesInWaves.size(); ++i) {
        std::vector<Enemy*>& wave = enemiesInWaves[i];
        auto found = std::find(wave.begin(), wave.end(), enemy);
        if (found == wave.end()) continue;
        wave.erase(found);
        if (wave.empty() && environment.events) environment.events->CharacterEvents().EnemiesWaveCleared(static_cast<int>(i));
        if (currentWaveIndex == static_cast<int>(i) && CanSpawnWaveAfterKill()) {
            ++currentWaveIndex;
            SpawnCurrentWave(false);
        }
        // Leaving at once matters: SpawnCurrentWave may have grown enemiesInWaves, which can
        // invalidate the reference `wave`.
        return;
    }
}

bool SpawnerWavesQueue::CanSpawnWaveAfterKill() const
{
    if (currentWaveIndex >= static_cast<int>(queue.size()) - 1) return false;
    // The lists follow spawn order; a current index without a list of its own (a wave
    // still waiting for its request) has nobody to count.
    if (currentWaveIndex < 0 || currentWaveIndex >= static_cast<int>(enemiesInWaves.size())) return false;
    if (!currentWave.enablePercent) return false;
    // Count 10 at 75 percent gives 25 * 0.01 * 10 = 2.5, so the rule holds with 2 enemies left but
    // not with 3. The configured count is used, not the number placed.
    const float left = (100.0f - static_cast<float>(currentWave.percentToStartNextWave)) * 0.01f *
                       static_cast<float>(currentWave.count);
    return left >= static_cast<float>(enemiesInWaves[static_cast<std::size_t>(currentWaveIndex)].size());
}

void SpawnerWavesQueue::StartTimer()
{
    // There is no timer until a wave with enableTime has spawned; a revive before that does
    // nothing.
    if (currentWaveTimer) currentWaveTimer->Paused = false;
}

void SpawnerWavesQueue::StopTimer()
{
    if (currentWaveTimer) currentWaveTimer->Paused = true;
}

} // namespace Brimrock::Level
