// The stuck projectiles of the running level, in two tables: by target type (oldest
// first) and by type and target. A new projectile first makes room: when its target
// already holds the per-target limit, that target's oldest goes; else, when the level
// holds the overall limit, the oldest of the first type by priority (walls, then
// characters) goes. A character's projectiles are released when it is about to be
// destroyed, all of them when the room changes or the level ends.
//
// Projectiles stuck in a character are filed under the character's skin root (the object
// that carries its hit collider), so filing and the release at its destruction use one
// key. An entry keeps the stamp of its sticking: when its projectile has been launched
// again since, releasing the entry leaves the new flight alone. Equal sticking times keep
// the order in which the projectiles stuck.
//
// Main thread only.
#pragma once

#include "engine/types/Object.h"
#include "game/combat/records/AttackSkills.h"
#include "game/level/LevelWideControllers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Engine {
class Transform;
class IDisposable;
} // namespace Engine
namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class BulletPierceController;

class BulletsOnLevelController : public Engine::Object, public Level::ILevelBulletsController {
public:
    using TargetType = Skills::BulletPierceTargetType;

    struct BulletInfo {
        std::weak_ptr<BulletPierceController> controller;
        BulletPierceController* key = nullptr; // identity of the controller
        std::uint64_t stamp = 0;               // its sticking
        float addingTime = 0.0f;               // game time when it stuck
        bool operator==(const BulletInfo& other) const
        {
            return key == other.key && stamp == other.stamp && addingTime == other.addingTime;
        }
    };
    using BulletList = std::vector<BulletInfo>;

    // Reads the limits and subscribes, through the hub's events service.
    BulletsOnLevelController();
    // The same on given services (tests).
    explicit BulletsOnLevelController(std::shared_ptr<Services::Events::IEventsService> events);
    ~BulletsOnLevelController() override;
    BulletsOnLevelController(const BulletsOnLevelController&) = delete;
    BulletsOnLevelController& operator=(const BulletsOnLevelController&) = delete;

    void ClearAll() override;
    void Deinitialize() override;

    void OnBulletPierced(Engine::Object* target, TargetType type, BulletPierceController* controller);
    void ClearCharacterInfo(Character::ICharacterManager* character);

    // --- state, for diagnostics and tests ---
    int Count() const;
    int CountOf(TargetType type) const;
    // The entries filed under `target` (a character's skin root, or the level).
    int CountAt(TargetType type, const Engine::Object* target) const;
    int MaxBulletsOnLevel() const { return maxBulletsOnLevel; }

private:
    void CheckBulletsCount(const Engine::Object* target, TargetType type);
    void AddBullet(const Engine::Object* target, TargetType type, BulletPierceController* controller);
    // Drops `info` from the per-target table of `type`.
    void RemoveFromTargets(TargetType type, const BulletInfo& info);
    static void Release(const BulletInfo& info);
    static const Engine::Object* TargetKey(Engine::Object* target, TargetType type);
    // The spare entries of the largest tables the limits allow.
    void MakeSpares();

    std::shared_ptr<Services::Events::IEventsService> events_;
    std::vector<std::shared_ptr<Engine::IDisposable>> disposables;
    std::vector<TargetType> targetPriority{TargetType::Environment, TargetType::Character};
    int maxBulletsOnLevel = 0;
    std::map<TargetType, int> maxBulletsOnLevelByTarget;
    using LevelLists = std::map<TargetType, BulletList>;
    using TargetLists = std::map<const Engine::Object*, BulletList>;
    using TypeTables = std::map<TargetType, TargetLists>;
    LevelLists bulletsOnLevel;
    TypeTables bulletsByTarget;
    // Entries of the tables that emptied, kept with their lists' room for the next target
    // that takes a projectile: arrows stick in and leave the crowd all through a fight,
    // and a fresh entry each time would cost heap blocks every frame. Each kept entry is
    // empty.
    std::vector<LevelLists::node_type> spareLevelLists_;
    std::vector<TargetLists::node_type> spareTargetLists_;
    std::vector<TypeTables::node_type> spareTypeTables_;
    // The room a list made new gets: its limit, bounded.
    std::size_t levelListRoom_ = 0;
    std::size_t targetListRoom_ = 0;
    bool listening_ = false;
    bool missingLimitLogged_ = false;
};

} // namespace Brimrock::Combat
