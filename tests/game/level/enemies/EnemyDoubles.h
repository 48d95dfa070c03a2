// Stand-ins for what the wave spawner and the enemy service work with: a room map of
// walkable floor tiles, enemies that are only identities, a door that records what the
// queues ask for and lets the test decide when enemies appear, an enemy manager
// component for the asset services to add, and the spawner's world built from them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/math/Rect.h"
#include "engine/rx/Observable.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/IEnemyService.h"
#include "game/level/enemies/SpawnerEnvironment.h"
#include "game/level/map/ILevelData.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/EventsService.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace EnemyTest {

using Brimrock::Character::ICharacterManager;
using Brimrock::Level::IEnemyService;
using Brimrock::Level::SpawnableObject;

// Walkable floor cells (y = -1) inside a flat rectangle of the room.
class GridMap final : public Brimrock::Level::ILevelData {
public:
    explicit GridMap(Engine::Rect flatBounds) : flat_(flatBounds) {}

    void Walkable(int x, int z) { walkable_.insert({x, z}); }
    // Every cell of x0..x1, z0..z1 (both inclusive).
    void Fill(int x0, int z0, int x1, int z1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) Walkable(x, z);
    }

    Brimrock::Data::RoomSize Size() const override { return Brimrock::Data::RoomSize::S; }
    bool HasTile(const Engine::Vector3& world) const override { return HasTile(Cell(world)); }
    bool HasTile(const Engine::Vector3Int& tile) const override { return tile.y == -1 && walkable_.count({tile.x, tile.z}); }
    bool IsForSpawn(const Engine::Vector3Int& tile) const override
    {
        ++spawnQueries;
        return HasTile(tile);
    }
    Brimrock::Level::SerializeTilePtr GetTile(const Engine::Vector3&) const override { return nullptr; }
    Engine::Vector2Int GetTiledPlaneCoordinates(const Engine::Vector3& world) const override
    {
        return {static_cast<int>(std::floor(world.x)), static_cast<int>(std::floor(world.z))};
    }
    Engine::Vector3 GetAbsolutePosition(const Engine::Vector3Int& tile) const override
    {
        return {tile.x + 0.5f, tile.y + 0.5f, tile.z + 0.5f};
    }
    Engine::Vector3 GetAbsolutePlanePosition(int x, int z) const override { return {x + 0.5f, 0.5f, z + 0.5f}; }
    Engine::Rect GetFlatBounds() const override { return flat_; }
    Engine::Bounds GetBounds() const override { return {}; }

    // How many cells were asked whether they can take a spawn.
    mutable std::size_t spawnQueries = 0;

private:
    static Engine::Vector3Int Cell(const Engine::Vector3& w)
    {
        return {static_cast<int>(std::floor(w.x)), static_cast<int>(std::floor(w.y)), static_cast<int>(std::floor(w.z))};
    }
    Engine::Rect flat_;
    std::set<std::pair<int, int>> walkable_;
};

// An enemy as the wave queues see it: an identity.
struct Mob final : ICharacterManager {};

// The enemy service as the queues use it: requests are kept until the test lets them
// appear (or fail).
class Door final : public IEnemyService {
public:
    struct EnemyRequest {
        Engine::Vector3 position;
        std::string mobId;
        EnemyCreated onCreated;
        bool answered = false;
    };
    struct ObjectRequest {
        Engine::Vector3 position;
        SpawnableObject* specialObject = nullptr;
        ObjectCreated onCreated;
    };

    // Lets every unanswered request appear, in order; returns the new enemies.
    std::vector<ICharacterManager*> AppearAll() { return Appear(enemyRequests.size()); }
    // Lets at most `count` unanswered requests appear.
    std::vector<ICharacterManager*> Appear(std::size_t count)
    {
        std::vector<ICharacterManager*> out;
        for (std::size_t i = 0; i < enemyRequests.size() && out.size() < count; ++i) {
            if (enemyRequests[i].answered) continue;
            enemyRequests[i].answered = true;
            mobs_.push_back(std::make_unique<Mob>());
            out.push_back(mobs_.back().get());
            if (enemyRequests[i].onCreated) enemyRequests[i].onCreated(out.back());
        }
        return out;
    }
    // Answers at most `count` unanswered requests as refused (no enemy could be made).
    void Refuse(std::size_t count)
    {
        for (std::size_t i = 0; i < enemyRequests.size() && count > 0; ++i) {
            if (enemyRequests[i].answered) continue;
            enemyRequests[i].answered = true;
            --count;
            if (enemyRequests[i].onCreated) enemyRequests[i].onCreated(nullptr);
        }
    }
    std::size_t Unanswered() const
    {
        std::size_t n = 0;
        for (const auto& r : enemyRequests) n += r.answered ? 0 : 1;
        return n;
    }

    void Initialize() override {}
    void Dispose() override {}
    void ChangeAttackPriority(Enemy*, float) override {}
    float GetAttackPriority(Enemy*) const override { return 0.0f; }
    Enemy* EnemySpawn(const std::string&, const Engine::Vector3&, bool) override { return nullptr; }
    void DelayedEnemySpawn(const Engine::Vector3& position, const std::string& mobId, EnemyCreated onCreated) override
    {
        enemyRequests.push_back({position, mobId, std::move(onCreated)});
    }
    void DelayedObjectSpawn(const Engine::Vector3& position, SpawnableObject* specialObject,
                            ObjectCreated onCreated) override
    {
        objectRequests.push_back({position, specialObject, std::move(onCreated)});
    }
    const std::vector<Enemy*>& Enemies() const override { return none_; }
    Enemy* GetNearestEnemy(const Engine::Vector3&, float& distance) const override
    {
        distance = 0.0f;
        return nullptr;
    }
    void SetNextSpawnPosition(std::optional<Engine::Vector3>) override {}
    void SetNextCompleteDisabled(bool) override {}
    void EnemySpawnTryPerformAction(const std::string&, const Engine::Vector3&, EnemyCreated) override {}

    std::vector<EnemyRequest> enemyRequests;
    std::vector<ObjectRequest> objectRequests;

private:
    std::vector<std::unique_ptr<Mob>> mobs_;
    std::vector<Enemy*> none_;
};

// The enemy manager a registered manager part adds to an assembled enemy.
class TestEnemy final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    Engine::GameObject* Root() const override { return GetGameObject(); }
    bool IsBlocked() const override { return blocked; }
    void SetIsBlocked(bool value) override { blocked = value; }

    bool blocked = false;
};

// A debug tab whose health-bar switch the test sets.
class DebugTab final : public Brimrock::Ua::IUaDebug {
public:
    Brimrock::Services::Events::Listeners<IUaDebug*>& OnUpdated() override { return updated_; }
    const Engine::ObservablePtr<bool>& OnGroupTargetUpdated() const override { return never_; }
    bool AreEffectsEnabled() const override { return true; }
    bool AreStatsInfoEnabled() const override { return false; }
    bool AreHealthBarsEnabled() const override { return healthBars; }
    float TimeScale() const override { return 1.0f; }
    Brimrock::Data::BulletPierceRotationType PierceRotationType() const override { return {}; }

    bool healthBars = false;

private:
    Brimrock::Services::Events::ListenerList<IUaDebug*> updated_;
    Engine::ObservablePtr<bool> never_ = Engine::Observable::Never<bool>();
};

// The spawner's world over a map, patterns and one location whose walking-easy kind is
// "Goblin"; the squad stands where `squad` says.
struct World {
    World()
        : events(std::make_shared<Brimrock::Services::Events::EventsService>()),
          map(std::make_shared<GridMap>(Engine::Rect(-20.0f, -20.0f, 40.0f, 40.0f))),
          patterns(std::make_shared<Brimrock::Data::SpawnPatternsData>()),
          location(std::make_shared<Brimrock::Data::Location>())
    {
        patterns->onScreenOnly = false;
        patterns->minDistanceToHero = 0;
        patterns->minDistanceBetweenSpawns = 0;
        location->mobsIds.Add(Brimrock::Data::EnemyType::WalkingEasy, Brimrock::Data::MobsList{{"Goblin"}});
        map->Fill(-20, -20, 19, 19);
    }

    Brimrock::Level::SpawnerEnvironment Environment()
    {
        Brimrock::Level::SpawnerEnvironment e;
        e.enemyService = &door;
        e.events = events;
        e.currentMap = [this]() -> std::shared_ptr<Brimrock::Level::ILevelData> { return map; };
        e.currentRoomIndex = [] { return 0; };
        e.squadPosition = [this] { return squad; };
        e.spawnPatterns = [this] { return patterns; };
        e.enemiesLocation = [this] { return location; };
        e.specialObjectsLocation = [this] { return location; };
        return e;
    }

    Door door;
    std::shared_ptr<Brimrock::Services::Events::EventsService> events;
    std::shared_ptr<GridMap> map;
    std::shared_ptr<Brimrock::Data::SpawnPatternsData> patterns;
    std::shared_ptr<Brimrock::Data::Location> location;
    Engine::Vector3 squad{0.5f, 0.0f, 0.5f};
};

// A wave of the walking-easy kind.
inline Brimrock::Data::SpawnWave Wave(int count)
{
    Brimrock::Data::SpawnWave wave;
    wave.mobTypes = static_cast<int>(Brimrock::Data::EnemyType::WalkingEasy);
    wave.count = count;
    return wave;
}

inline void RunSeconds(float seconds)
{
    const auto frames =
        static_cast<std::int64_t>(seconds / static_cast<float>(Engine::Runtime::Config().frameDelta) + 0.5f);
    Engine::Runtime::Run(frames);
}

} // namespace EnemyTest
