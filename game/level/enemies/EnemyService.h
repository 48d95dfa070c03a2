// The enemy service of the services hub: the registry of the current room's live enemies
// and the door through which enemies and special objects enter the room. It owns the
// room's wave spawner and starts it after each room change, removes enemies whose overkill
// phase has ended, lets them sink into the floor and destroys them, and announces when
// every enemy of the room has been spawned and killed.
//
//   room change   every live enemy destroyed (corpses not yet sinking too), priorities
//                 cleared, the spawner disposed; startSpawnDelay later (real time) the
//                 spawner starts, or at the first joystick move when the timings ask for it
//   overkilled    out of Enemies at once; enemiesDestroyDelay later (real time) blocked,
//                 made kinematic and sinking 3 units over enemiesDeathAnimDuration (game
//                 time); then the pre-destroy event and the object is destroyed
//   all killed    every wave spawned, no enemy left and none still making its entrance:
//                 the all-enemies-killed event (only with listeners), or the tutorial's once
//                 NextCompleteDisabled was set
//   entrance      an enemy killed while it made its entrance is removed from its wave when
//                 the entrance ends, so the wave does not wait for it
//
// Built by the hub with the event bus and kept for the process; its subscriptions last as
// long as the service. The in-game state calls Initialize when a game starts and Dispose
// when it ends. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/types/Object.h"
#include "framework/common/CompositeDisposable.h"
#include "game/level/IEnemyService.h"
#include "game/level/enemies/SmartSpawner.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/TuningRecords.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Ua {
class IUaDebug;
class IUaService;
} // namespace Brimrock::Ua

namespace Brimrock::Level {

class LevelController;
class LevelCompleteData;
class OverkilledEventData;

class EnemyService : public Engine::Object, public IEnemyService {
public:
    explicit EnemyService(std::shared_ptr<Services::Events::IEventsService> eventsService);
    ~EnemyService() override;
    EnemyService(const EnemyService&) = delete;
    EnemyService& operator=(const EnemyService&) = delete;

    void Initialize() override;
    void Dispose() override;
    void ChangeAttackPriority(Enemy* enemy, float value) override;
    float GetAttackPriority(Enemy* enemy) const override;
    Enemy* EnemySpawn(const std::string& mobId, const Engine::Vector3& position, bool needGenerateEvent) override;
    void DelayedEnemySpawn(const Engine::Vector3& position, const std::string& mobId, EnemyCreated onCreated) override;
    void DelayedObjectSpawn(const Engine::Vector3& position, SpawnableObject* specialObject,
                            ObjectCreated onCreated) override;
    const std::vector<Enemy*>& Enemies() const override;
    Enemy* GetNearestEnemy(const Engine::Vector3& position, float& distance) const override;
    void SetNextSpawnPosition(std::optional<Engine::Vector3> position) override { nextSpawnPosition = position; }
    void SetNextCompleteDisabled(bool value) override { nextCompleteDisabled = value; }
    void EnemySpawnTryPerformAction(const std::string& mobId, const Engine::Vector3& position,
                                    EnemyCreated onCreated) override;

    // The developer debug settings changed: on a change of the health-bar switch every
    // live enemy's bar is added when missing and switched to the new state.
    virtual void OnSettingsUpdated(Ua::IUaDebug* settings);

    // --- state, for diagnostics and tests ---
    SmartSpawner& Spawner() { return *smartSpawner; }
    const std::optional<Engine::Vector3>& NextSpawnPosition() const { return nextSpawnPosition; }
    bool NextCompleteDisabled() const { return nextCompleteDisabled; }
    bool PlayerMoved() const { return playerMoved; }
    // Enemies sinking and not yet destroyed.
    std::size_t SinkingCount() const { return delayedDestroyCalls.size(); }
    // Overkilled enemies waiting for their sink to start.
    std::size_t PendingSinkCount() const { return destroyTweens.size(); }
    std::size_t PendingSpawnCount() const;
    const Engine::TweenPtr& StartSpawnDelayTween() const { return startSpawnDelayTween; }

private:
    struct PendingSink {
        Engine::TweenPtr tween;
        Enemy* enemy = nullptr;
        Engine::Handle<Enemy> handle;
    };
    struct Sinking {
        Enemy* enemy = nullptr;
        Engine::Handle<Enemy> handle;
        // The sink's end, held by the set of disposables until it comes.
        Engine::DisposablePtr timer;
    };

    void OnCharacterOverkilled(const std::shared_ptr<OverkilledEventData>& data);
    void OnRoomChanged(LevelController* controller);
    void OnLevelFinished(const std::shared_ptr<LevelCompleteData>& data);
    void OnChangeDirectionJoystick();

    void PlayEntrance(Enemy* enemy, EnemyCreated onCreated);
    void KeepSpawnTween(Engine::TweenPtr tween);
    void StartSpawnTimer();
    void CheckIfAllKilled();
    void StartSink(Enemy* enemy, const Engine::Handle<Enemy>& handle);
    void DisposeEnemy(Enemy* enemy);
    void DestroyEnemy(Enemy* enemy, const Engine::Handle<Enemy>& handle);
    void DestroyEnemies();
    // Drops the entries of enemies whose objects are gone (the level went with them).
    void PruneDeadEnemies() const;
    std::size_t IndexOf(const Enemy* enemy) const;
    LevelController* ActiveLevel() const;
    // A record the game cannot play without: the live level fails for it (logged either way).
    void RequiredContentMissing(const std::string& what) const;
    bool IsSquadDead() const;
    std::shared_ptr<Data::GameTimingsData> Timings() const;

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Ua::IUaService> uaService;

    bool playerMoved = false;
    Engine::TweenPtr startSpawnDelayTween;
    Engine::Handle<LevelController> levelController;
    std::unique_ptr<SmartSpawner> smartSpawner;
    std::vector<Engine::TweenPtr> spawnTweens;
    std::vector<PendingSink> destroyTweens;
    // The live enemies in spawn order, with a handle each (same order) and their records.
    mutable std::vector<Enemy*> allEnemies;
    mutable std::vector<Engine::Handle<Enemy>> enemyHandles;
    mutable std::vector<std::shared_ptr<Data::EnemyInfo>> enemyRecords;
    // Enemies whose entrance has not ended yet.
    std::vector<Engine::Handle<Enemy>> enteringEnemies;
    std::shared_ptr<Corvel::CompositeDisposable> disposables;
    std::vector<Sinking> delayedDestroyCalls;
    std::unordered_map<const Enemy*, float> attackedEnemiesPriorities;
    bool lastAreHealthBarsEnabled = false;
    std::optional<Engine::Vector3> nextSpawnPosition;
    bool nextCompleteDisabled = false;

    bool showEnemiesAfterPlayerMove = false;
    // Tells delayed work whether the service is still there.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    std::vector<std::shared_ptr<Engine::IDisposable>> subscriptions;
};

} // namespace Brimrock::Level
