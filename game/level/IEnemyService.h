// The room's live enemies and the door through which enemies and special objects enter
// the room: spawning now or after the appear delay, the nearest enemy, and the attack
// priority that the heroes' aiming shares per enemy.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/types/Disposable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level {

class SpawnableObject;

class IEnemyService : public Engine::IDisposable {
public:
    using Enemy = Character::ICharacterManager;
    // Called with the enemy once it has appeared; nullptr when it could not be made.
    using EnemyCreated = std::function<void(Enemy* enemy)>;
    // Called with the placed copy of a special object.
    using ObjectCreated = std::function<void(SpawnableObject* copy)>;

    ~IEnemyService() override = default;

    // In slot order.
    // A fresh set for the subscriptions made while enemies sink (a game starts).
    virtual void Initialize() = 0;
    // Destroys every live and sinking enemy and releases those subscriptions (a game ends).
    void Dispose() override = 0;
    // Adds `value` to the enemy's priority (made at 0; values accumulate and may go
    // negative). Nothing for a null enemy.
    virtual void ChangeAttackPriority(Enemy* enemy, float value) = 0;
    // The enemy's accumulated priority; 0 for a null enemy or one without an entry.
    virtual float GetAttackPriority(Enemy* enemy) const = 0;
    // Makes an enemy of the mob id at once (at the pending spawn position when one is
    // set); publishes the spawned-enemies event only with `needGenerateEvent`. nullptr
    // when the enemy could not be made.
    virtual Enemy* EnemySpawn(const std::string& mobId, const Engine::Vector3& position, bool needGenerateEvent) = 0;
    // After the appear delay (real time, dropped with the level): spawns without the
    // event, plays the enemy's entrance, then publishes the spawned-enemies event and
    // calls `onCreated`. Without a live level nothing happens and `onCreated` never runs.
    virtual void DelayedEnemySpawn(const Engine::Vector3& position, const std::string& mobId,
                                   EnemyCreated onCreated) = 0;
    // After the appear delay: a copy of the special object at `position` under the level,
    // then `onCreated` with the copy. Special objects are not enemies.
    virtual void DelayedObjectSpawn(const Engine::Vector3& position, SpawnableObject* specialObject,
                                    ObjectCreated onCreated) = 0;
    // The live enemies in spawn order: the service's own list; readers never change it.
    virtual const std::vector<Enemy*>& Enemies() const = 0;
    // The enemy whose root is nearest to `position` (the first of equally near ones), with
    // its distance; nullptr and the largest float without one.
    virtual Enemy* GetNearestEnemy(const Engine::Vector3& position, float& distance) const = 0;
    // One-shot: the next spawn goes there instead of its own position.
    virtual void SetNextSpawnPosition(std::optional<Engine::Vector3> position) = 0;
    // One-shot: the next all-killed moment is announced as the tutorial's.
    virtual void SetNextCompleteDisabled(bool value) = 0;

    // Spawns at once without the event, plays the entrance, then publishes the
    // spawned-enemies event and calls `onCreated` (the summoner's way in).
    virtual void EnemySpawnTryPerformAction(const std::string& mobId, const Engine::Vector3& position,
                                            EnemyCreated onCreated) = 0;
};

} // namespace Brimrock::Level
