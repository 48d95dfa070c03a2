// Level content records: the chapters and their locations (rooms, difficulty ramp, theme,
// enemies by type, room maps, rewards), the spawn patterns that the wave spawner draws one
// per room, and the small tables of themes, enemy types and attacking obstacles.
//
// Room numbers are 1-based for maps and mana, room indexes 0-based for spawn patterns and
// difficulty. The operations that the Parts tie to the live level take the room index and
// the room kind as arguments, so the records stay free of the level code.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "framework/common/Collections.h"
#include "game/characters/records/PushParameters.h"
#include "game/services/data/AssetLinkWrapper.h"
#include "game/services/data/ContentLimits.h"
#include "game/services/data/Currency.h"
#include "game/services/data/RoomRecords.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {

// Enemy kinds as bit flags. None is 1, not 0: 0 is the empty mask.
enum class EnemyType {
    None = 1,
    StandingGrenade = 2,
    StandinBullet = 4,
    WalkingEasy = 8,
    WalkingHard = 16,
    Fly = 32,
    Troll = 64,
    Warlock = 128,
    Summoner = 256,
    Bull = 512,
    Skeleton = 1024,
    Dog = 2048,
    EnemyArcher = 4096,
    SmallTroll = 8192,
    HugeDog = 16384,
    TutorialDummy = 32768,
    TutorialStump = 65536,
    TutorialArcher = 131072,
    StumpBoss = 262144,
    StumpTutorialBoss = 524288,
};

// Every flag, in ascending order.
const std::vector<EnemyType>& AllEnemyTypes();

enum class SpecialObjectType { None = 0, LootObject = 1 };

struct MobsList {
    std::vector<std::string> mobsIds; // enemy ids
    BRIM_FIELDS(mobsIds)
};

struct EnemyTypeItem {
    std::string enemyType; // a key of the enemy types table
    BRIM_FIELDS(enemyType)
};

struct ChestsTypeItem {
    std::string rewardChest; // a chest id
    BRIM_FIELDS(rewardChest)
    const std::string& Id() const { return rewardChest; }
};

struct SquadsTypeItem {
    std::string squadType; // a squad card id
    BRIM_FIELDS(squadType)
};

// One location: a run of rooms.
class Location : public Engine::ScriptableObject {
public:
    int levelsCount = 0; // rooms
    float startDifficulty = 0.0f;
    float endDifficulty = 0.0f;
    std::string theme; // a theme key of the block catalogue and of the themes table
    Corvel::SerializableDictionary<EnemyType, MobsList> mobsIds;
    std::vector<std::string> bossesIds;
    // The special object of each kind (a template; the loot box of the level code).
    Corvel::SerializableDictionary<SpecialObjectType, Engine::Handle<Engine::GameObject>> specialObjectsIds;
    std::vector<EnemyTypeItem> enemyTypes;
    Corvel::SerializableDictionary<int, std::vector<AssetLinkWrapper>> preinstalledMaps; // room number -> maps
    std::vector<CurrencyVo> rewardsWin;
    std::vector<CurrencyVo> rewardsLose;
    std::vector<ChestsTypeItem> rewardChests;
    std::vector<ChestsTypeItem> rewardChestsLose;
    std::vector<SquadsTypeItem> rewardsSquadWin;
    std::vector<SquadsTypeItem> rewardsSquadLose;

    BRIM_FIELDS(levelsCount, startDifficulty, endDifficulty, theme, mobsIds, bossesIds, specialObjectsIds, enemyTypes,
                preinstalledMaps, rewardsWin, rewardsLose, rewardChests, rewardChestsLose, rewardsSquadWin,
                rewardsSquadLose)
    // Content: each difficulty 0 .. MaxContentDifficulty; one outside (or NaN) plays the
    // enemies as their records give them (1).
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        // Past either end the nearest count that can be played.
        Engine::Json::KeepWithin(ctx, "levelsCount", levelsCount, 1, MaxLocationRooms,
                                 levelsCount < 1 ? 1 : MaxLocationRooms);
        Engine::Json::KeepWithin(ctx, "startDifficulty", startDifficulty, 0.0f, MaxContentDifficulty, 1.0f);
        Engine::Json::KeepWithin(ctx, "endDifficulty", endDifficulty, 0.0f, MaxContentDifficulty, 1.0f);
    }

    int LevelsCount() const { return levelsCount; }
    const std::vector<EnemyTypeItem>& EnemyTypes() const { return enemyTypes; }
    const std::string& Theme() const { return theme; }
    const std::vector<std::string>& BossesIds() const { return bossesIds; }
    const std::vector<CurrencyVo>& GetRewardsWin() const { return rewardsWin; }
    const std::vector<CurrencyVo>& GetRewardsLose() const { return rewardsLose; }
    const std::vector<ChestsTypeItem>& GetRewardsChestsWin() const { return rewardChests; }
    const std::vector<ChestsTypeItem>& GetRewardsChestsLose() const { return rewardChestsLose; }
    const std::vector<SquadsTypeItem>& GetRewardsSquadWin() const { return rewardsSquadWin; }
    const std::vector<SquadsTypeItem>& GetRewardsSquadLose() const { return rewardsSquadLose; }

    // The difficulty of the room with the 0-based index: rooms 0 and 1 start the ramp.
    float GetCurrentDifficulty(int roomIndex) const;
    // The resource paths of the maps for a 1-based room number; empty when none are listed.
    std::vector<std::string> GetPreinstalledMaps(int roomNumber) const;
    // The ids of the kinds whose flag lies wholly in the mask (0: every kind), kind by kind
    // in ascending flag order, duplicates kept.
    std::vector<std::string> GetMobsIdsByTypesMask(int mask) const;
    // The template of the kind, or nothing.
    Engine::GameObject* GetSpecialObjectByType(SpecialObjectType type) const;
};

using LocationPtr = std::shared_ptr<Location>;

// The locations of one chapter; the hub's "Data/LevelsData/Data_Locations" is chapter 0's.
class LocationsData : public Engine::ScriptableObject {
public:
    // The level object that the level service instantiates.
    static constexpr const char* LevelTemplatePath = "Prefabs/Levels/Level";
    // The preference of the current level (0-based index into the locations).
    static constexpr const char* CurrentLevelKey = "current_level";

    std::vector<LocationPtr> locationsSequence;
    std::string testMap;
    Corvel::SerializableDictionary<int, float> maxManaForLevels; // room number -> mana of a full ultimate

    BRIM_FIELDS(locationsSequence, testMap, maxManaForLevels)

    const std::vector<LocationPtr>& Locations() const { return locationsSequence; }
    // The location of the stored current level, which is clamped into the list when read;
    // an empty list is an out-of-range error.
    LocationPtr CurrentLocation() const;
    // The editor's test map; nothing outside the editor.
    std::string TestMap() const;
    void SetTestMap(std::string map) { testMap = std::move(map); }
    // The mana of a full ultimate in the room with the 0-based index.
    float GetMaxManaForRoom(int roomIndex) const;
};

using LocationsDataPtr = std::shared_ptr<LocationsData>;

// "Data/LevelsData/Data_Chapter": the chapters in order.
class ChapterData : public Engine::ScriptableObject {
public:
    std::vector<LocationsDataPtr> adventureLocations;
    BRIM_FIELDS(adventureLocations)

    const std::vector<LocationsDataPtr>& GetAdventureLocations() const { return adventureLocations; }
    bool HasNextChapter(int chapterIndex) const;
    // Selects a chapter; past the end nothing changes; negative is an out-of-range error.
    void SetCurrentChapter(int chapter);
    const LocationsDataPtr& GetCurrentChapterLocations() const { return currentChapterLocations; }
    // Out-of-range error for a chapter index at or past the end.
    bool IsLocationsInChapterComplete(int chapterIndex, int locationIndex) const;
    // The locations of chapters 0 to chapterIndex inclusive; 0 for a negative index.
    int GetLocationCountInPreviousChapters(int chapterIndex) const;

    // The selected chapter's table; not authored.
    LocationsDataPtr currentChapterLocations;
};

enum class LevelProgressionType { None = 0, Looting = 1, Fortification = 2 };

struct SpawnWave {
    int mobTypes = 0; // EnemyType flags the wave draws its enemy ids from
    bool groupSpawn = false;
    int groupMinRadius = 1;
    int groupMaxRadius = 2;
    int maxDistanceToHero = 20;
    int count = 0;
    bool enablePercent = true;
    int percentToStartNextWave = 100;
    bool enableTime = false;
    float timeToStartNextWave = 0.0f; // seconds
    bool startByEvent = false;
    int repeatTimes = 0;
    BRIM_FIELDS(mobTypes, groupSpawn, groupMinRadius, groupMaxRadius, maxDistanceToHero, count, enablePercent,
                percentToStartNextWave, enableTime, timeToStartNextWave, startByEvent, repeatTimes)
    // Content: count 0 .. MaxContentCount, repeatTimes at most MaxContentCount.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "count", count, 0, MaxContentCount, 0);
        Engine::Json::KeepWithin(ctx, "repeatTimes", repeatTimes, std::numeric_limits<int>::min(), MaxContentCount, 0);
    }
};

struct SpecialSpawnWave {
    SpecialObjectType objectType = SpecialObjectType::None;
    bool keepDistance = false;
    int minDistance = 5;
    int minDistanceToHero = 5;
    int maxDistanceToHero = 100;
    int spawnCount = 0;
    float timeToStartNextWave = 0.0f; // seconds
    int repeatTimes = 0;
    BRIM_FIELDS(objectType, keepDistance, minDistance, minDistanceToHero, maxDistanceToHero, spawnCount,
                timeToStartNextWave, repeatTimes)
    // Content: spawnCount 0 .. MaxContentCount, repeatTimes at most MaxContentCount.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "spawnCount", spawnCount, 0, MaxContentCount, 0);
        Engine::Json::KeepWithin(ctx, "repeatTimes", repeatTimes, std::numeric_limits<int>::min(), MaxContentCount, 0);
    }
};

// Waves of one queue run one after another; the queues of a pattern run side by side.
struct WavesQueueInfo {
    std::vector<SpawnWave> SpawnWaves;
    BRIM_FIELDS(SpawnWaves)
};

struct SpawnPattern {
    bool enabled = true;
    RoomSize levelSize = RoomSize::None; // the room kind it fits
    LevelProgressionType progressionType = LevelProgressionType::None;
    int minRoomNumber = 0; // compared with the 0-based room index
    int maxRoomNumber = 0;
    std::vector<WavesQueueInfo> WavesQueues;
    std::vector<SpecialSpawnWave> SpecialSpawnWaves;
    BRIM_FIELDS(enabled, levelSize, progressionType, minRoomNumber, maxRoomNumber, WavesQueues, SpecialSpawnWaves)
};

using SpawnPatternPtr = std::shared_ptr<SpawnPattern>;

// "Data/RoomsData/Data_Spawns".
class SpawnPatternsData : public Engine::ScriptableObject {
public:
    bool onScreenOnly = true;
    int minDistanceToHero = 5;
    int minDistanceBetweenSpawns = 3;
    std::vector<SpawnPatternPtr> spawnPatterns;
    bool useTestPattern = false; // editor only
    SpawnPatternPtr testPattern;
    bool saveOnChange = false;   // editor only

    BRIM_FIELDS(onScreenOnly, minDistanceToHero, minDistanceBetweenSpawns, spawnPatterns, useTestPattern, testPattern,
                saveOnChange)

    bool OnScreenOnly() const { return onScreenOnly; }
    int MinDistanceToHero() const { return minDistanceToHero; }
    int MinDistanceBetweenSpawns() const { return minDistanceBetweenSpawns; }

    // One pattern for the room of the kind and 0-based index, drawn with the shared
    // generator among the fitting patterns not used yet. When every fitting pattern has
    // been used, the used ones of that room kind are forgotten and the draw is made again,
    // so a room that some pattern fits always gets one. Nothing when no pattern fits.
    SpawnPatternPtr GetCurrentSpawnPattern(bool ignoreRoomNumbers, RoomSize roomSize, int roomIndex);
    void ResetUsedPatterns() { usedPatterns.clear(); }

    // Patterns handed out since the last reset; not authored.
    std::vector<SpawnPatternPtr> usedPatterns;
};

struct ThemeSettings {
    Engine::Color fakeShadowColor; // of the sprite shadows of flying projectiles
    BRIM_FIELDS(fakeShadowColor)
};

// "Data/LevelsData/Data_Themes".
class ThemesData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, ThemeSettings> themesSettings;
    std::vector<Engine::Color> skyColorForUa;
    BRIM_FIELDS(themesSettings, skyColorForUa)

    const Corvel::SerializableDictionary<std::string, ThemeSettings>& ThemesSettings() const { return themesSettings; }
    const std::vector<Engine::Color>& SkyColorForUa() const { return skyColorForUa; }
};

struct LocationEnemyType {
    std::string name;
    std::shared_ptr<Engine::Sprite> icon;
    BRIM_FIELDS(name, icon)
};

// "Data/LevelsData/Data_EnemyTypes": what a location's info box shows per enemy type.
class EnemyTypesData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, LocationEnemyType> enemyTypes;
    BRIM_FIELDS(enemyTypes)

    const Corvel::SerializableDictionary<std::string, LocationEnemyType>& EnemyTypes() const { return enemyTypes; }
    std::vector<std::string> AllIds() const { return enemyTypes.Keys(); }
};

enum class AttackingObstaclesTypes { None = 0, Spikes = 1, MovingSpikes = 2, FireHole = 3, Loudspeakers = 4, Drill = 5 };

struct ObstacleInfo {
    int damageAmount = 0;
    float damageWaitTime = 0.0f; // seconds
    float sleepTime = 1.0f;
    float attackTime = 1.0f;
    Character::PushParametersPtr pushParameters = std::make_shared<Character::PushParameters>();
    std::string attackVfxId; // effect id
    bool canHitEnemy = false;
    BRIM_FIELDS(damageAmount, damageWaitTime, sleepTime, attackTime, pushParameters, attackVfxId, canHitEnemy)
};

// "Data/RoomsData/Data_Obstacles".
class ObstaclesData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<AttackingObstaclesTypes, ObstacleInfo> obstacleInfos;
    BRIM_FIELDS(obstacleInfos)

    // A type the table lacks is a key-not-found error.
    const ObstacleInfo& GetInfoByType(AttackingObstaclesTypes type) const { return obstacleInfos.At(type); }
};

} // namespace Brimrock::Data
