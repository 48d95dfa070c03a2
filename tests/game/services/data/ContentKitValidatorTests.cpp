// Checks that the default content holds together: every record the hub names loads, every
// room of every location has a map made of known blocks with a fitting spawn pattern, the
// theme has its block assets, the curves that are evaluated exist, every id that one record
// gives another resolves, and every chest can yield every item of its table. A kit broken in
// one file makes the check fail with a message that names the file, never crash.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "game/characters/presentation/BlinkAndShake.h"
#include "game/characters/presentation/CharacterVfx.h"
#include "game/characters/presentation/DoorDirectionController.h"
#include "game/characters/presentation/SkinHandler.h"
#include "game/combat/weapons/Weapon.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/VfxRegulator.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/ContentCopy.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

using namespace Brimrock;
using namespace Brimrock::Data;
using Engine::Resources;

namespace {

// Each record of the hub: its name, its path, and whether it loads.
std::vector<std::tuple<const char*, const char*, bool>> HubRecords()
{
    // Each accessor is called while the list is built, so the flags describe the hub at that
    // moment. After a ResetForTests the list has to be made again.
    DataHub& h = DataHub::Instance();
    return {
        {"Chapter", DataPaths::Chapter, h.Chapter() != nullptr},
        {"Locations", DataPaths::Locations, h.Locations() != nullptr},
        {"Rooms", DataPaths::Rooms, h.Rooms() != nullptr},
        {"SpawnsData", DataPaths::SpawnsData, h.SpawnsData() != nullptr},
        {"Themes", DataPaths::Themes, h.Themes() != nullptr},
        {"Blocks", DataPaths::Blocks, h.Blocks() != nullptr},
        {"BlocksInfo", DataPaths::BlocksInfo, h.BlocksInfo() != nullptr},
        {"Experience", DataPaths::Experience, h.Experience() != nullptr},
        {"SpecialEffects", DataPaths::SpecialEffects, h.SpecialEffects() != nullptr},
        {"Vfx", DataPaths::Vfx, h.Vfx() != nullptr},
        {"Gizmos", DataPaths::Gizmos, h.Gizmos() != nullptr},
        {"GameTimings", DataPaths::GameTimings, h.GameTimings() != nullptr},
        {"CameraData", DataPaths::CameraData, h.CameraData() != nullptr},
        {"Enemies", DataPaths::Enemies, h.Enemies() != nullptr},
        {"EnemyTypes", DataPaths::EnemyTypes, h.EnemyTypes() != nullptr},
        {"Heroes", DataPaths::Heroes, h.Heroes() != nullptr},
        {"HeroesGroup", DataPaths::HeroesGroup, h.HeroesGroup() != nullptr},
        {"Bullets", DataPaths::Bullets, h.Bullets() != nullptr},
        {"Weapons", DataPaths::Weapons, h.Weapons() != nullptr},
        {"Messages", DataPaths::Messages, h.Messages() != nullptr},
        {"ObstaclesData", DataPaths::ObstaclesData, h.ObstaclesData() != nullptr},
        {"Spell", DataPaths::Spell, h.Spell() != nullptr},
        {"Squads", DataPaths::Squads, h.Squads() != nullptr},
        {"ShopData", DataPaths::ShopData, h.ShopData() != nullptr},
        {"Ui", DataPaths::Ui, h.Ui() != nullptr},
        {"ComboData", DataPaths::ComboData, h.ComboData() != nullptr},
        {"Chests", DataPaths::Chests, h.Chests() != nullptr},
        {"ChestReward", DataPaths::ChestReward, h.ChestReward() != nullptr},
    };
}

// Every fault of the content folder: each file's errors and warnings (a member that maps
// to no field included) and each record the hub cannot load.
std::vector<std::string> ContentFaults()
{
    // Two sources are needed. Validation goes through the files that exist, whether or not a
    // record refers to them; a file that is gone is not listed there and shows up only as a record
    // the hub cannot load.
    std::vector<std::string> faults;
    for (const std::string& path : Resources::ListPaths(""))
        for (std::string& fault : Resources::Validate(path)) faults.push_back(std::move(fault));
    // With the heroes file removed, for example, this gives a line with the record's name, Heroes,
    // and its path, which is what the broken-kit test looks for.
    for (const auto& [name, path, loads] : HubRecords())
        if (!loads) faults.push_back(std::string("the data hub cannot load its ") + name + " record \"" + path + "\"");
    return faults;
}

// Gives each check a fresh hub whose records have all loaded, which is why the tests dereference
// the records without testing them for null.
class ContentKitValidator : public BrimTest::EngineTest {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        DataHub::ResetForTests();
        // The checks below read the records freely: a kit without one stops here, by name.
        for (const auto& [name, path, loads] : HubRecords()) ASSERT_TRUE(loads) << "no " << name << " record at " << path;
    }
    // The reverse of SetUp: the hub and its records go first, then the engine fixture beneath
    // them.
    void TearDown() override
    {
        DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
    }
    // Asks for the instance on every call instead of keeping a reference, because a test may reset
    // the hub in its body.
    DataHub& hub() { return DataHub::Instance(); }

    // Every location of every chapter, and the hub's own list.
    std::vector<LocationPtr> AllLocations()
    {
        // Keeps the order in which locations are first met and drops repeats. Chapter 0 and the
        // hub's own list are the same asset, so without the search its locations would be checked
        // twice.
        std::vector<LocationPtr> out;
        auto add = [&](const LocationsDataPtr& chapter) {
            if (!chapter) return;
            for (const auto& location : chapter->locationsSequence)
                if (std::find(out.begin(), out.end(), location) == out.end()) out.push_back(location);
        };
        for (const auto& chapter : hub().Chapter()->adventureLocations) add(chapter);
        add(hub().Locations());
        return out;
    }

    // Loading the template is the test: a path that yields no game object counts as no prefab.
    static bool IsPrefab(const std::string& path) { return Resources::Load<Engine::GameObject>(path) != nullptr; }
    // A template whose root carries T.
    template <class T>
    static bool HasComponent(const std::string& path)
    {
        // The pointer is tested before the component is asked for, so a missing template gives
        // false instead of a crash.
        Engine::GameObject* prefab = Resources::Load<Engine::GameObject>(path);
        return prefab && prefab->GetComponent<T>();
    }
};

// The defaults double as failure values: checkMap wants version 1 and a size above 0, so a map
// that could not be read fails there too.
struct RoomMap {
    int version = 0;
    int size = 0;
    Engine::Json::Value tiles;
};

// Reports a missing or unparsable map and then returns the default one. The caller carries on, so
// one bad map does not hide faults in the rooms after it.
RoomMap ReadMap(const std::string& path)
{
    RoomMap map;
    auto text = Resources::Load<Engine::TextAsset>(path);
    if (!text) {
        ADD_FAILURE() << "no map text at " << path;
        return map;
    }
    Engine::Json::Value json;
    std::string error;
    if (!Engine::Json::Parse(text->Text(), json, error)) {
        ADD_FAILURE() << path << ": " << error;
        return map;
    }
    // Absent members fall back to values the room check refuses: 0 for version and size, and an
    // empty array for the tiles, which leaves no Enter, no Exit and no floor.
    map.version = json.value("version", 0);
    map.size = json.value("size", 0);
    map.tiles = json.value("tiles", Engine::Json::Value::array());
    return map;
}

} // namespace

TEST_F(ContentKitValidator, TheHubLoadsEveryRecordQuietly)
{
    // SetUp has already loaded every record. Hub and resource cache are both emptied so that the
    // loads happen again, this time under the log capture.
    DataHub::ResetForTests();
    Engine::Resources::Clear();
    Engine::LogCapture capture;
    for (const std::string& fault : ContentFaults()) ADD_FAILURE() << fault;
    // Counted apart from the fault list, since a load may log something without the record failing
    // to load.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0u);
    // Taken after the reset at the top; a reference from before it would belong to the discarded
    // hub.
    DataHub& h = hub();

    ASSERT_FALSE(h.Chapter()->adventureLocations.empty());
    // Compares the pointers, not the contents: two assets with equal lists would fail.
    EXPECT_EQ(h.Chapter()->adventureLocations[0], h.Locations()) << "chapter 0 and the hub's list are one asset";
    auto camera = h.CameraData();
    EXPECT_TRUE(camera->presets.ContainsKey(camera->defaultPreset));
    EXPECT_GE(h.Themes()->SkyColorForUa().size(), 3u) << "the three sky colours of the developer menu";
}

TEST_F(ContentKitValidator, EveryRoomHasAMapOfKnownBlocksAndAFittingSpawnPattern)
{
    auto blocks = hub().BlocksInfo();
    auto spawns = hub().SpawnsData();
    // Checks one map file. roomIndex counts from 0. A null location means the map belongs to none,
    // and then only the tiles are checked, not the spawn patterns.
    auto checkMap = [&](const std::string& path, int roomIndex, const LocationPtr& location) {
        SCOPED_TRACE(path);
        RoomMap map = ReadMap(path);
        EXPECT_EQ(map.version, 1);
        EXPECT_GT(map.size, 0);
        int enters = 0, exits = 0, floor = 0;
        for (const auto& tile : map.tiles) {
            const std::string name = tile.value("name", "");
            EXPECT_TRUE(blocks->blocks.ContainsKey(name)) << "unknown block " << name;
            // The comparison adds 1 or 0, so this counts the tiles of that name; exactly one Enter
            // and one Exit are allowed.
            enters += name == "Enter";
            exits += name == "Exit";
            // The key is tested again before At because the unknown-block check above does not
            // stop the loop. A tile without a y reads as 0 and is not counted as floor.
            if (tile.value("y", 0) == -1 && blocks->blocks.ContainsKey(name) && blocks->blocks.At(name).isWalkable) ++floor;
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
        EXPECT_GT(floor, 0) << "walkable floor at y = -1";
        if (!location) return;
        // A probe copy: the choice must not change the shared record's used list.
        SpawnPatternsData probe = *spawns;
        // The copy brings the shared record's used list along. It is emptied so that earlier
        // choices cannot narrow this one.
        probe.ResetUsedPatterns();
        // The map's side length is also the numeric value of RoomSize, so a size that no enabled
        // pattern is made for ends with no pattern here.
        auto pattern = probe.GetCurrentSpawnPattern(false, static_cast<RoomSize>(map.size), roomIndex);
        ASSERT_NE(pattern, nullptr) << "no spawn pattern fits room " << roomIndex;
        // Every wave of every fitting pattern finds enemies in this location.
        for (const auto& candidate : spawns->spawnPatterns) {
            // The same conditions spelled out by hand, because the call above yields a single
            // pattern and all that fit need checking. Both room limits are inclusive: index 0 is
            // left out by a minRoomNumber of 1.
            if (!candidate->enabled || static_cast<int>(candidate->levelSize) != map.size) continue;
            if (roomIndex < candidate->minRoomNumber || roomIndex > candidate->maxRoomNumber) continue;
            for (const auto& queue : candidate->WavesQueues)
                for (const auto& wave : queue.SpawnWaves)
                    EXPECT_FALSE(location->GetMobsIdsByTypesMask(wave.mobTypes).empty()) << "mask " << wave.mobTypes;
        }
    };
    for (const LocationPtr& location : AllLocations()) {
        // With a count of 0 the room loop would not run, and the location would pass unchecked.
        ASSERT_GT(location->levelsCount, 0);
        // Maps are asked for by a number from 1, spawn patterns by an index from 0: a levelsCount
        // of 3 visits rooms 1, 2, 3 as indices 0, 1, 2.
        for (int room = 1; room <= location->levelsCount; ++room) {
            const auto maps = location->GetPreinstalledMaps(room);
            EXPECT_FALSE(maps.empty()) << location->Name() << " room " << room;
            for (const auto& path : maps) checkMap(path, room - 1, location);
        }
    }
    // The default map is not reached through a location, so it is checked by its path, for its
    // tiles only.
    checkMap("Data/RoomsData/SpecialMaps/DefaultMap", 0, nullptr);
}

TEST_F(ContentKitValidator, EveryThemeHasItsBlockAssets)
{
    auto blocks = hub().BlocksInfo();
    for (const LocationPtr& location : AllLocations()) {
        SCOPED_TRACE(location->Name());
        // A location names its theme, and the theme must be known in two places: the block asset
        // table here and the theme settings below.
        const BlockyAssetsPaths* assets = blocks->GetContentPaths(location->theme);
        ASSERT_NE(assets, nullptr) << "theme " << location->theme;
        EXPECT_TRUE(hub().Themes()->themesSettings.ContainsKey(location->theme));
        // Asked for by its own id, because the loop below covers just the ids listed in the block
        // table whose type is not None.
        EXPECT_TRUE(assets->blocks.ContainsKey(BlocksInfoData::OceanId));
        for (const auto& [name, info] : blocks->blocks) {
            // Blocks of type None need no prefab, so a theme may leave them out.
            if (info.type == BlockType::None) continue;
            std::vector<std::string> paths;
            // Fills paths on success. A missing entry ends the whole test here, while an empty
            // list or a bad path is reported and the loop goes on.
            ASSERT_TRUE(assets->blocks.TryGetValue(name, paths)) << "no assets for " << name;
            EXPECT_FALSE(paths.empty()) << name;
            for (const auto& path : paths) EXPECT_TRUE(IsPrefab(path)) << path;
        }
    }
}

TEST_F(ContentKitValidator, TheCurvesThatAreEvaluatedArePresent)
{
    auto timings = hub().GameTimings();
    // Two keys are the least that can describe a change over time, so curves that drive a motion
    // need two.
    EXPECT_GE(timings->accelarationCurve.Length(), 2);
    EXPECT_GE(timings->appearFallCurve.Length(), 2);
    EXPECT_GE(timings->dropCurve.Length(), 2);
    // A negative multiplier passes; only exactly zero is refused.
    EXPECT_NE(timings->dropCurveXMultiplier, 0.0f);
    EXPECT_NE(timings->dropCurveYMultiplier, 0.0f);

    // Attack skills of weapons and enemies go into one list so that a single loop checks both. A
    // null skill may go in too: dynamic_cast of null gives null, and neither branch below runs.
    std::vector<Skills::AttackSkillPtr> skills;
    for (const auto& id : hub().Weapons()->WeaponsKeys()) {
        auto weapon = hub().Weapons()->GetWeaponInfoById(id);
        ASSERT_NE(weapon, nullptr) << "weapon " << id;
        skills.push_back(weapon->attackSkill);
    }
    for (const auto& id : hub().Enemies()->Ids()) {
        auto enemy = Resources::Load<EnemyInfo>(hub().Enemies()->GetInfoPath(id));
        ASSERT_NE(enemy, nullptr) << id;
        skills.push_back(enemy->attackSkill);
    }
    for (const auto& skill : skills) {
        if (auto* range = dynamic_cast<Skills::RangeAttackSkill*>(skill.get())) {
            // One key is enough for these two, unlike the timing curves above.
            EXPECT_GE(range->animationCurve.Length(), 1);
            EXPECT_GE(range->bulletSpeedCurve.Length(), 1);
        }
        // A rise without its own curve takes a default that starts below the way.
        if (auto* summoner = dynamic_cast<Skills::SummonerAttackSkill*>(skill.get())) {
            EXPECT_GE(summoner->startFallCurve.Length(), 2);
        }
    }
    // The records were asserted non-null in the loop above, so they are used directly here.
    for (const auto& id : hub().Enemies()->Ids()) {
        auto enemy = Resources::Load<EnemyInfo>(hub().Enemies()->GetInfoPath(id));
        for (const auto& state : enemy->behaviourPatterns) {
            if (auto* jump = dynamic_cast<Skills::JumpMovementSkill*>(state->MovementSkill().get())) {
                EXPECT_GE(jump->curve.Length(), 2) << id << ": a jump without a height curve stays on the ground";
            }
        }
    }
}

// A summoner finds minions in every location that fields it, never another summoner (a
// chain of summoners would grow the room without end); and the rooms of the second and
// third locations field the flying, jumping, burrowing and summoning kinds.
TEST_F(ContentKitValidator, SummonersFindMinionsAndTheSecondAndThirdLocationsFieldTheSpecialKinds)
{
    auto enemies = hub().Enemies();
    for (const LocationPtr& location : AllLocations()) {
        // Asks with mask 0 and not with the masks of the waves, so the check does not depend on
        // which spawn patterns exist.
        for (const auto& id : location->GetMobsIdsByTypesMask(0)) {
            auto enemy = Resources::Load<EnemyInfo>(enemies->GetInfoPath(id));
            ASSERT_NE(enemy, nullptr) << id;
            auto* summoner = dynamic_cast<Skills::SummonerAttackSkill*>(enemy->attackSkill.get());
            if (!summoner) continue;
            EXPECT_FALSE(summoner->spawnVfx.empty()) << id << ": an empty circle summons nothing";
            // Minions are looked up in the location at hand. The same summoner can find some in
            // one location and none in another, hence the check inside the location loop.
            const auto minions = location->GetMobsIdsByTypesMask(summoner->minionTypes);
            EXPECT_FALSE(minions.empty()) << id;
            for (const auto& minion : minions) {
                auto record = Resources::Load<EnemyInfo>(enemies->GetInfoPath(minion));
                ASSERT_NE(record, nullptr) << minion;
                // Only the attack skill's kind counts. A minion with any other skill passes.
                EXPECT_EQ(dynamic_cast<Skills::SummonerAttackSkill*>(record->attackSkill.get()), nullptr)
                    << id << " summons " << minion;
            }
        }
    }
    const auto locations = hub().Locations()->locationsSequence;
    // After the tutorial's location.
    ASSERT_GE(locations.size(), 4u);
    // With the tutorial's location at index 0, the first location after it is 1, so the second and
    // third are 2 and 3. The assertion above guarantees that both exist.
    for (std::size_t index : {2u, 3u}) {
        std::set<std::string> fielded;
        // The union is taken over all patterns, whatever their size, room range or enabled flag.
        // It shows that the waves' masks reach these kinds in the location, not that a particular
        // room fields them.
        for (const auto& pattern : hub().SpawnsData()->spawnPatterns)
            for (const auto& queue : pattern->WavesQueues)
                for (const auto& wave : queue.SpawnWaves)
                    for (const auto& id : locations[index]->GetMobsIdsByTypesMask(wave.mobTypes)) fielded.insert(id);
        for (const char* id : {"Bat", "Frog", "Mole", "Warlock"})
            EXPECT_TRUE(fielded.count(id)) << "location " << index << " fields no " << id;
    }
}

// Ids are the only link between these tables. The test follows them from heroes to weapons, skins,
// cards and shop items, then back from the cards to the heroes, and last from the locations to the
// enemies.
TEST_F(ContentKitValidator, HeroAndEnemyIdsResolve)
{
    auto heroes = hub().Heroes();
    auto weapons = hub().Weapons();
    auto squads = hub().Squads();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(heroes->AllIds().empty());
    for (const auto& id : heroes->AllIds()) {
        SCOPED_TRACE(id);
        auto hero = heroes->GetInfo(id);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->Id(), id) << "the table key is the asset's id";
        // A hero whose default weapon either table lacks is not built.
        ASSERT_TRUE(weapons->weaponInfoPaths.ContainsKey(hero->defaultWeapon)) << hero->defaultWeapon;
        ASSERT_TRUE(weapons->weaponTemplatePaths.ContainsKey(hero->defaultWeapon)) << hero->defaultWeapon;
        EXPECT_NE(weapons->GetWeaponInfoById(hero->defaultWeapon), nullptr);
        // The template needs the weapon component on its root, not just to exist.
        EXPECT_TRUE(HasComponent<Weapon::Weapon>(weapons->GetWeaponPathById(hero->defaultWeapon)));
        // No table holds the skin path; it is put together from the id. Renaming a hero therefore
        // means renaming this prefab too, and the same holds for the enemies below.
        EXPECT_TRUE(HasComponent<Character::Skins::SkinHandler>("Prefabs/Heroes/Skins/Heroes_Skins_" + id));
        EXPECT_NE(squads->GetCardById(id), nullptr) << "a card per hero";
        // Level 1 must not be the last one, so at least one upgrade has to follow it.
        EXPECT_FALSE(heroes->IsFinalUpgrade(id, 1)) << "an upgrade table with levels";
        EXPECT_NE(hub().ShopData()->GetShopItemById(id), nullptr);
        EXPECT_NE(hero->GetCharacterVfxsInfo(), nullptr);
        EXPECT_NE(hero->GetCharacterMessagesInfo(), nullptr);
    }
    // The opposite direction: no card in the default party or among the squads may name a hero
    // that is not in the table.
    for (const auto& [id, count] : hub().HeroesGroup()->DefaultPartyCards()) EXPECT_TRUE(heroes->infoPathsByIdes.ContainsKey(id)) << id;
    for (const auto& card : squads->squads) EXPECT_TRUE(heroes->infoPathsByIdes.ContainsKey(card.id)) << card.id;

    auto enemies = hub().Enemies();
    // Filled while the enemies are checked and used afterwards to test the ids the locations give.
    std::set<std::string> enemyIds;
    for (const auto& id : enemies->Ids()) {
        SCOPED_TRACE(id);
        auto enemy = Resources::Load<EnemyInfo>(enemies->GetInfoPath(id));
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->Id(), id);
        EXPECT_TRUE(HasComponent<Character::Skins::SkinHandler>("Prefabs/Enemies/Skins/Enemies_Skins_" + id));
        EXPECT_NE(enemy->attackSkill, nullptr);
        EXPECT_FALSE(enemy->behaviourPatterns.empty());
        EXPECT_GT(enemy->mass, 0.0f) << "a new record's mass of 0 must be authored";
        // Effects may be enlarged on an enemy but not shrunk below their authored size.
        EXPECT_GE(enemy->vfxsScalingMultiplier, 1.0f);
        enemyIds.insert(id);
    }
    for (const LocationPtr& location : AllLocations()) {
        for (const auto& id : location->GetMobsIdsByTypesMask(0)) EXPECT_TRUE(enemyIds.count(id)) << id;
        // Bosses have a list of their own, and each record in it must also say that it is a boss.
        // The id is asserted first, before its path is looked up.
        for (const auto& id : location->bossesIds) {
            ASSERT_TRUE(enemyIds.count(id)) << id;
            auto boss = Resources::Load<EnemyInfo>(enemies->GetInfoPath(id));
            ASSERT_NE(boss, nullptr) << id;
            EXPECT_TRUE(boss->IsBoss()) << id;
        }
        for (const auto& type : location->enemyTypes) EXPECT_TRUE(hub().EnemyTypes()->enemyTypes.ContainsKey(type.enemyType));
    }
}

namespace {

// Why an enemy pattern would run for ever or end before it has done anything, or "" when
// it runs and ends: an animation end whose state carries no StateBehaviour (nothing reports
// its exit), a time of 0 without a random timer, a move without a time, a reach distance or
// a collision end, and a timed move whose maximum following distance is not above 0 (a timed
// move ends once the enemy is that far from its start, so it ends on its first step).
std::string CycleFault(const IEnemyBehaviourInfo& pattern, const Engine::AnimatorController* animator)
{
    // Moves are judged by time, reach and collision alone; their finish type is not looked at. A
    // move set to finish on RadiusEnter without a reach distance is still a fault.
    if (pattern.ActionType() == EnemyActionType::Movement) {
        // Has to come before the next test: a move with a time of 2.5, a reach of 1 and a maximum
        // distance of 0 would pass there. The negated comparison refuses negative values as well.
        if (pattern.StateTime() > 0.0f && !(pattern.MaximumFollowingDistance() > 0.0f))
            return "a timed move with a maximum following distance of 0 ends on its first step";
        // One way to end is enough.
        if (pattern.StateTime() > 0.0f || pattern.DistanceToTarget() > 0.0f || pattern.EndStateOnCollision()) return "";
        return "a move with no state time, no reach distance and no end on collision";
    }
    switch (pattern.StateFinishType()) {
    case BehaviourStateFinishType::Time:
        if (pattern.StateTime() > 0.0f || pattern.IsRandomTimer()) return "";
        return "a time of 0 without a random timer";
    case BehaviourStateFinishType::AnimationFinish: {
        // Searches every layer. A state of the right name without the behaviour does not end the
        // search, since another layer may hold one of that name that has it.
        const std::string& name = pattern.AnimationClipName();
        // Without an animator nothing can report the exit, so the pattern gets the same fault as
        // one with a missing state.
        if (animator)
            for (const auto& layer : animator->Layers())
                for (const auto& state : layer.states) {
                    if (state.name != name) continue;
                    // The shape is tested before the type is read, so an entry that is not an
                    // object is passed over.
                    for (const auto& behaviour : state.behaviours)
                        if (behaviour.is_object() && behaviour.value("$type", std::string()) == "StateBehaviour") return "";
                }
        return "the animation state '" + name + "' carries no StateBehaviour";
    }
    default:
        // The remaining finish types are not examined. The empty result means no fault was found,
        // not that the end is proved.
        return "";
    }
}

const Engine::AnimatorController* SkinAnimator(const std::string& enemyId)
{
    // Gives null when the skin, its animator or the controller is missing. The returned pointer
    // owns nothing, so it is for use while the skin template stays loaded.
    Engine::GameObject* skin = Resources::Load<Engine::GameObject>("Prefabs/Enemies/Skins/Enemies_Skins_" + enemyId);
    auto* animator = skin ? skin->GetComponentInChildren<Engine::Animator>(true) : nullptr;
    return animator ? animator->RuntimeAnimatorController().get() : nullptr;
}

} // namespace

TEST_F(ContentKitValidator, EveryEnemyPatternRunsAndCanEnd)
{
    auto enemies = hub().Enemies();
    for (const auto& id : enemies->Ids()) {
        auto enemy = Resources::Load<EnemyInfo>(enemies->GetInfoPath(id));
        ASSERT_NE(enemy, nullptr) << id;
        // One lookup serves all patterns of the enemy. Null is not refused here, because only
        // patterns that end with an animation need it.
        const Engine::AnimatorController* animator = SkinAnimator(id);
        for (std::size_t i = 0; i < enemy->behaviourPatterns.size(); ++i) {
            ASSERT_NE(enemy->behaviourPatterns[i], nullptr) << id << " pattern " << i;
            // Compared with the empty string, so that a failure prints the reason CycleFault
            // gives.
            EXPECT_EQ(CycleFault(*enemy->behaviourPatterns[i], animator), "") << id << " pattern " << i;
        }
    }
}

// Runs CycleFault on made-up patterns, so that the check over the shipped enemies is known to
// refuse what it should and to accept what ends.
TEST_F(ContentKitValidator, TheCycleCheckCatchesEachPatternThatNeverEndsOrEndsAtOnce)
{
    // Borrowed from the shipped Goblin, so the cases rely on its controller: the attack state must
    // carry a StateBehaviour and the idle state must not.
    const Engine::AnimatorController* animator = SkinAnimator("Goblin");
    // With a null animator the idle and unknown states would be refused as expected, but for the
    // wrong reason.
    ASSERT_NE(animator, nullptr);
    // The cases fill these fields by position, so changing the order here means changing every
    // row. The last field says whether CycleFault must find nothing.
    struct Case {
        const char* what;
        EnemyActionType action;
        BehaviourStateFinishType finish;
        float stateTime;
        bool randomTimer;
        float reach;
        bool endOnCollision;
        float maximumDistance;
        const char* state;
        bool ends;
    };
    // The two timed moves differ only in the maximum distance: 10 lets the move run its 2.5
    // seconds, 0 makes it a fault although it also has a reach of 1.
    const Case cases[] = {
        {"timed", EnemyActionType::RandomIdle, BehaviourStateFinishType::Time, 1.0f, false, 0.0f, false, 0.0f, "", true},
        {"time 0", EnemyActionType::RandomIdle, BehaviourStateFinishType::Time, 0.0f, false, 0.0f, false, 0.0f, "", false},
        {"random time", EnemyActionType::RandomIdle, BehaviourStateFinishType::Time, 0.0f, true, 0.0f, false, 0.0f, "", true},
        {"attack state", EnemyActionType::AttackBehavior, BehaviourStateFinishType::AnimationFinish, 0.0f, false, 0.0f, false, 0.0f,
         "A_enemy_Attack", true},
        {"idle state", EnemyActionType::AttackBehavior, BehaviourStateFinishType::AnimationFinish, 0.0f, false, 0.0f, false, 0.0f,
         "A_enemy_Idle", false},
        {"unknown state", EnemyActionType::AttackBehavior, BehaviourStateFinishType::AnimationFinish, 0.0f, false, 0.0f,
         false, 0.0f, "Nowhere", false},
        {"endless move", EnemyActionType::Movement, BehaviourStateFinishType::RadiusEnter, 0.0f, false, 0.0f, false, 0.0f,
         "", false},
        {"move to reach", EnemyActionType::Movement, BehaviourStateFinishType::None, 0.0f, false, 1.2f, false, 0.0f, "", true},
        {"move to a wall", EnemyActionType::Movement, BehaviourStateFinishType::None, 0.0f, false, 0.0f, true, 0.0f, "", true},
        {"timed move", EnemyActionType::Movement, BehaviourStateFinishType::None, 2.5f, false, 1.0f, false, 10.0f, "", true},
        {"timed move of no length", EnemyActionType::Movement, BehaviourStateFinishType::None, 2.5f, false, 1.0f, false, 0.0f,
         "", false},
    };
    for (const Case& c : cases) {
        // A new record for each case, so no field is carried over from the one before.
        EnemyBehaviourStateInfo pattern;
        pattern.actionType = c.action;
        pattern.stateFinishType = c.finish;
        pattern.stateTime = c.stateTime;
        pattern.isRandomTimer = c.randomTimer;
        pattern.targetReachedDistance = c.reach;
        pattern.endStateOnCollision = c.endOnCollision;
        pattern.maximumFollowingDistance = c.maximumDistance;
        pattern.animationStateName = c.state;
        EXPECT_EQ(CycleFault(pattern, animator).empty(), c.ends) << c.what;
    }
}

// Collects first and resolves later: the loops gather each effect, projectile and message that a
// record names, and the end of the test looks them all up in their tables.
TEST_F(ContentKitValidator, EffectProjectileAndMessageIdsResolve)
{
    auto vfx = hub().Vfx();
    for (const auto& id : vfx->Ids()) {
        auto* regulator = Resources::Load<VfxRegulator>(vfx->GetVFXPath(id));
        EXPECT_NE(regulator, nullptr) << "effect " << id << " needs a template with a regulator";
    }
    // The first half names the record that uses the effect, so an unresolved id can be traced to
    // its user.
    std::vector<std::pair<std::string, std::string>> effects; // (where, id)
    std::vector<std::string> projectiles;
    // Used for weapons, enemies and single behaviour states. The casts are independent of each
    // other, and a null skill adds nothing.
    auto addSkill = [&](const std::string& where, const Skills::AttackSkillPtr& skill) {
        // Added without a test for empty, so a ranged skill must name a projectile; the melee
        // effect below is optional.
        if (auto* range = dynamic_cast<Skills::RangeAttackSkill*>(skill.get())) projectiles.push_back(range->projectileType);
        if (auto* melee = dynamic_cast<Skills::MeleeAttackSkill*>(skill.get()))
            if (!melee->applyPositionVfxType.empty()) effects.emplace_back(where, melee->applyPositionVfxType);
        // The list holds pointers to the five members, so no string is copied. Each of them may be
        // left empty.
        if (auto* summoner = dynamic_cast<Skills::SummonerAttackSkill*>(skill.get()))
            for (const std::string* id : {&summoner->spawnVfx, &summoner->spawnMinionGroundVfx, &summoner->bookWindUpVfx,
                                          &summoner->mobDestroyVfx, &summoner->minionDestroyVfx})
                if (!id->empty()) effects.emplace_back(where, *id);
    };
    auto addVfxInfo = [&](const std::string& where, const CharacterVfxsInfoPtr& info) {
        if (!info) {
            ADD_FAILURE() << where << " has no effects record";
            // Leaves just this lambda: the failure is noted and the remaining characters are still
            // gathered.
            return;
        }
        for (const auto& entry : info->vfxInfos) {
            // The single id may be empty, but an id in the list may not, since it is added as it
            // stands and must resolve.
            if (!entry.vfxId.empty()) effects.emplace_back(where, entry.vfxId);
            for (const auto& id : entry.vfxIds) effects.emplace_back(where, id);
        }
    };
    for (const auto& id : hub().Weapons()->WeaponsKeys()) {
        auto weapon = hub().Weapons()->GetWeaponInfoById(id);
        ASSERT_NE(weapon, nullptr) << "weapon " << id;
        addSkill(id, weapon->attackSkill);
        // Not optional: each weapon has to name an effect that is in the table.
        effects.emplace_back(id, weapon->shootEffect);
    }
    std::vector<MessagesInfoPtr> messages;
    for (const auto& id : hub().Heroes()->AllIds()) {
        auto hero = hub().Heroes()->GetInfo(id);
        ASSERT_NE(hero, nullptr) << "hero " << id;
        addVfxInfo(id, hero->vfxsInfo);
        // Stored even when null; the loop at the end of the test asserts it.
        messages.push_back(hero->messageInfo);
    }
    for (const auto& id : hub().Enemies()->Ids()) {
        auto enemy = Resources::Load<EnemyInfo>(hub().Enemies()->GetInfoPath(id));
        ASSERT_NE(enemy, nullptr) << "enemy " << id;
        addSkill(id, enemy->attackSkill);
        addVfxInfo(id, enemy->vfxsInfo);
        messages.push_back(enemy->messageInfo);
        for (const auto& state : enemy->behaviourPatterns) {
            ASSERT_NE(state, nullptr) << "a behaviour state of " << id;
            for (const std::string& e : {state->OnStateStartVFX(), state->OnStateFinishVFX(), state->AgroVFX()})
                if (!e.empty()) effects.emplace_back(id, e);
            // Ramming and burrowing moves must name their effect, unlike the three state effects
            // above, which may be empty.
            if (auto* ram = dynamic_cast<Skills::RamMovementSkill*>(state->MovementSkill().get()))
                effects.emplace_back(id, ram->indicatorVFX);
            if (auto* burrow = dynamic_cast<Skills::UnderGroundMovementSkill*>(state->MovementSkill().get()))
                effects.emplace_back(id, burrow->vfxName);
            // A behaviour state can carry an attack of its own besides the enemy's, and its ids
            // are gathered in the same way.
            if (state->AttackSkill()) addSkill(id, state->AttackSkill());
        }
    }
    for (const auto& [type, info] : hub().ObstaclesData()->obstacleInfos) effects.emplace_back("obstacle", info.attackVfxId);
    for (const auto& spell : hub().Spell()->spellsList) {
        ASSERT_NE(spell, nullptr);
        effects.emplace_back(spell->id, spell->vfxOnUse);
        if (auto* projectile = dynamic_cast<Data::Spell::ProjectileSpell*>(spell.get())) projectiles.push_back(projectile->projectileType);
    }
    // Every unresolved id is reported in one run, since a failed EXPECT does not stop the loop.
    for (const auto& [where, id] : effects) EXPECT_TRUE(vfx->infoPathsByIdes.ContainsKey(id)) << where << ": " << id;

    auto bullets = hub().Bullets();
    for (const auto& id : projectiles) {
        // The id is asserted before its path is asked for.
        ASSERT_TRUE(bullets->infoPathsByIdes.ContainsKey(id)) << id;
        EXPECT_TRUE(IsPrefab(bullets->GetBulletPath(id))) << id;
    }
    auto table = hub().Messages();
    // Each type in the table must have a prefab, and below each type a character uses must be in
    // the table.
    for (const auto& type : table->MessageTypes()) EXPECT_TRUE(IsPrefab(table->GetMessagePath(type))) << type;
    for (const auto& info : messages) {
        ASSERT_NE(info, nullptr);
        for (const auto& entry : info->characterInfos) EXPECT_TRUE(table->messageTemplates.ContainsKey(entry.messageType));
    }
}

// Every character kind shows its feedback: a message style for every situation, an effect
// for each moment the effects controller plays, enemy models on the falloff shader (so the
// death blink can glow) and a stun marker for each kind with an overkill phase; the heroes'
// exit arrow carries its controller.
TEST_F(ContentKitValidator, EveryCharacterKindHasItsFeedback)
{
    using Character::Messages::CharacterStateType;
    // The assertions in this lambda return from the lambda only, so a character without a record
    // does not keep the next ones from being checked.
    auto covers = [](const std::string& who, const MessagesInfoPtr& messages, const CharacterVfxsInfoPtr& effects,
                     std::initializer_list<VfxType> moments) {
        ASSERT_NE(messages, nullptr) << who;
        // Starts at 1, so state 0 needs no style, and runs up to and including FireDamaged. A
        // state added with a higher number would not be checked until this bound is moved.
        for (int state = 1; state <= static_cast<int>(CharacterStateType::FireDamaged); ++state)
            EXPECT_TRUE(std::any_of(messages->characterInfos.begin(), messages->characterInfos.end(),
                                    [state](const auto& e) { return static_cast<int>(e.characterState) == state; }))
                << who << " has no message style for state " << state;
        ASSERT_NE(effects, nullptr) << who;
        for (VfxType moment : moments)
            EXPECT_FALSE(effects->GetIdPathByType(moment).empty()) << who << " has no effect of type " << static_cast<int>(moment);
    };
    for (const auto& id : hub().Heroes()->AllIds()) {
        auto hero = hub().Heroes()->GetInfo(id);
        ASSERT_NE(hero, nullptr) << id;
        // Run, damage and death are asked of both kinds. Level-up and pickups are added for
        // heroes, and Agro for enemies.
        covers(id, hero->messageInfo, hero->vfxsInfo,
               {VfxType::Run, VfxType::GetDamage, VfxType::Death, VfxType::LevelUp, VfxType::CoinCollect,
                VfxType::GemCollect});
    }
    for (const auto& id : hub().Enemies()->Ids()) {
        auto enemy = Resources::Load<EnemyInfo>(hub().Enemies()->GetInfoPath(id));
        ASSERT_NE(enemy, nullptr) << id;
        covers(id, enemy->messageInfo, enemy->vfxsInfo, {VfxType::Run, VfxType::GetDamage, VfxType::Death, VfxType::Agro});
        auto* skin = Resources::Load<Character::Skins::SkinHandler>("Prefabs/Enemies/Skins/Enemies_Skins_" + id);
        ASSERT_NE(skin, nullptr) << id;
        // Either model may be absent, and the one that is there is still checked.
        for (auto* model : {skin->AciveSkin(), skin->InaciveSkin()}) {
            if (!model) continue;
            for (auto* renderer : model->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
                // The stun marker is drawn with its own material, so it is left out of the shader
                // check.
                if (renderer->GetComponent<Character::Vfxs::StunEffect>()) continue;
                // Both pointers are tested before the shader's name is read.
                ASSERT_TRUE(renderer->sharedMaterial && renderer->sharedMaterial->shader) << id;
                EXPECT_EQ(renderer->sharedMaterial->shader->Name(), Character::BlinkTweener::FalloffShaderName) << id;
            }
        }
        // Only enemies with the overkill phase need the marker, which may sit anywhere below the
        // skin's object.
        if (enemy->enableOverkill) {
            EXPECT_NE(skin->GetGameObject()->GetComponentInChildren<Character::Vfxs::StunEffect>(true), nullptr)
                << id << " has an overkill phase but no stun marker";
        }
    }
    auto* arrow = Resources::Load<Engine::GameObject>("Prefabs/Common/CharacterDoorDirection");
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow->GetComponent<Character::DoorDirectionController>(), nullptr);
}

TEST_F(ContentKitValidator, EveryChestCanYieldEveryItemOfItsTable)
{
    auto chests = hub().Chests();
    auto rewards = hub().ChestReward();
    auto squads = hub().Squads();
    auto spells = hub().Spell();
    // Exactly three, so adding a chest to the kit means changing this number.
    ASSERT_EQ(chests->Ids().size(), 3u);
    for (const auto& id : chests->Ids()) {
        SCOPED_TRACE(id);
        auto chest = chests->GetChestInfoById(id);
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->Id(), id);
        EXPECT_GT(chest->ItemsCount(), 0);
        // The chest names its table by id; a table may therefore be changed without touching the
        // chest.
        auto table = rewards->GetRewardById(chest->RewardChest);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Id(), chest->RewardChest);

        // Items are told apart by their text form, which holds neither weight nor counts. Two
        // items that differ only in those become one entry.
        std::set<std::string> drawable, fixed;
        for (const auto& item : table->chestsRewardInfoItems) {
            const std::string text = item.ToString();
            // CountMin may be 0, but the range must be in order and reach above 0.
            EXPECT_LE(item.CountMin, item.CountMax) << text;
            EXPECT_GT(item.CountMax, 0) << text;
            // The type decides which id field matters; the other fields are not looked at.
            switch (item.ChestsRewardType) {
            case ChestsRewardType::Card: EXPECT_NE(squads->GetCardById(item.SquadId), nullptr) << text; break;
            case ChestsRewardType::Spell: EXPECT_NE(spells->GetSpellById(item.SpellId), nullptr) << text; break;
            case ChestsRewardType::Currency: EXPECT_TRUE(ParseCurrencyType(item.Currency).has_value()) << text; break;
            }
            // The fixed marker is tested first, so a fixed item's weight plays no part. An item
            // that is not fixed and has no weight can neither be given nor drawn.
            if (item.FixedMarker) fixed.insert(text);
            else if (item.Weight > 0) drawable.insert(text);
            else ADD_FAILURE() << "an item that can never come: " << text;
        }
        EXPECT_FALSE(drawable.empty());
        // Strictly less: a chest of 4 items may have 3 fixed ones at most, or its drawn items
        // would never appear.
        EXPECT_LT(static_cast<int>(fixed.size()), chest->ItemsCount()) << "room for a drawn item";

        // Seeded anew for each chest, so the outcome does not depend on the order of the chests or
        // on earlier draws.
        Engine::Random::InitState(99);
        std::set<std::string> seen;
        // Each opening makes at least one draw. An item with a share of 1 in 100 would be missed
        // by 500 draws with a chance of about 0.7 percent, so much smaller weights would need more
        // openings.
        for (int i = 0; i < 500; ++i)
            for (const auto& item : table->GetRewards(chest->ItemsCount())) seen.insert(item.ToString());
        for (const auto& text : drawable) EXPECT_TRUE(seen.count(text)) << "never drawn: " << text;
        for (const auto& text : fixed) EXPECT_TRUE(seen.count(text)) << "never given: " << text;
    }
    // Chests can be won on a victory or a defeat, and both lists must name chests that exist.
    for (const LocationPtr& location : AllLocations())
        for (const auto& list : {location->rewardChests, location->rewardChestsLose})
            for (const auto& item : list) EXPECT_NE(chests->GetChestInfoById(item.Id()), nullptr) << item.Id();
}

// The sounds the records and the screens name by default are in the sound manager's table.
TEST_F(ContentKitValidator, EverySoundTheGameNamesHasAnEntry)
{
    // These names are written out by hand; a sound that a screen newly asks for has to be added
    // here to be checked.
    std::set<std::string> names = {"button_click", "popup_level_complete", "lose_failed", "popup_button_upgrade",
                                   "progressbar"};
    // Default-constructed to read the names its fields start with, so the test follows when those
    // defaults change.
    const CharacterSoundInfo defaults;
    names.insert(defaults.attackSoundName);
    names.insert(defaults.hitTakenSoundName);
    // Takes the common base, so heroes and enemies go through the same code. A character without a
    // sound record or with an empty name adds nothing.
    auto addCharacter = [&](const std::shared_ptr<CharacterInfo>& info) {
        ASSERT_NE(info, nullptr);
        if (const CharacterSoundInfo* sounds = info->SoundInfo())
            for (const std::string& name : {sounds->AttackSoundName(), sounds->HitTakenSoundName()})
                if (!name.empty()) names.insert(name);
    };
    for (const auto& id : hub().Heroes()->AllIds()) addCharacter(hub().Heroes()->GetInfo(id));
    for (const auto& id : hub().Enemies()->Ids()) addCharacter(Resources::Load<EnemyInfo>(hub().Enemies()->GetInfoPath(id)));

    // The game's sound manager is made from its template, which carries the table.
    auto* manager = Resources::Load<Modules::Audio::SoundManager>("Prefabs/Framework/SoundManager");
    ASSERT_NE(manager, nullptr);
    std::set<std::string> configured;
    for (const auto& [key, config] : manager->soundConfigs.entries) {
        ASSERT_NE(config, nullptr) << key;
        ASSERT_NE(config->clip, nullptr) << key;
        // A clip without length would be found under its name and still play nothing.
        EXPECT_GT(config->clip->Length(), 0.0f) << key;
        configured.insert(key);
    }
    // Checked in one direction only: the table may hold sounds that nobody here names.
    for (const std::string& name : names) EXPECT_TRUE(configured.count(name)) << name;
}

// The check above, over kits broken in one file: each fault is reported with the file (or
// the record) it lies in, and nothing crashes.
using BrokenContentKit = BrimTest::OnContentCopy<BrimTest::EngineTest>;

// Built on the plain engine fixture over a copy of the content, not on ContentKitValidator, whose
// SetUp would fail on a kit with a missing record. The copy can be damaged without touching the
// shipped files.
TEST_F(BrokenContentKit, EveryFaultIsNamedAndNothingCrashes)
{
    const std::string goblin = "Data/Enemies/Infos/Data_Enemies_Infos_Goblin.json";
    const std::string location = "Data/LevelsData/Locations/Location_1.json";
    const std::string heroes = "Data/Heroes/Data_Heroes.json";
    struct Case {
        const char* name;
        std::string file;
        // Receives the kit and the file as arguments, so the lambdas below need no captures.
        std::function<void(const BrimTest::ContentCopy&, const std::string&)> damage;
        std::vector<std::string> mentions; // all in one fault
    };
    // A misspelled member, a wrong type and a cut-off file are reported under the file's name. The
    // removed file has nothing left to validate, so its fault comes from the hub and carries the
    // record's name and path.
    const Case cases[] = {
        {"a typo of a member", goblin,
         [](const auto& kit, const auto& file) { kit.Replace(file, "\"coins\"", "\"Coins\""); },
         {"Data_Enemies_Infos_Goblin.json", "\"Coins\" maps to no field"}},
        {"a value of the wrong type", location,
         [](const auto& kit, const auto& file) { kit.Replace(file, "\"levelsCount\": 3", "\"levelsCount\": \"three\""); },
         {"Location_1.json", "levelsCount", "whole number"}},
        {"a missing record", heroes, [](const auto& kit, const auto& file) { kit.Remove(file); },
         {"Heroes", DataPaths::Heroes}},
        {"a truncated file", heroes, [](const auto& kit, const auto& file) { kit.Truncate(file); },
         {"Data_Heroes.json", "parse error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the damage, so that it can be put back at the end of the round.
        const std::string original = kit->Read(c.file);
        c.damage(*kit, c.file);
        // Comes after the damage: without emptying the cache and the hub, records loaded earlier
        // could hide the broken file.
        Engine::Resources::Clear();
        DataHub::ResetForTests();
        Engine::LogCapture capture;
        const std::vector<std::string> faults = ContentFaults();
        // One single fault must hold all the mentions. Spread over several faults, the file name
        // from one and the reason from another would wrongly count as a match.
        const bool named = std::any_of(faults.begin(), faults.end(), [&](const std::string& fault) {
            return std::all_of(c.mentions.begin(), c.mentions.end(),
                               [&](const std::string& m) { return fault.find(m) != std::string::npos; });
        });
        EXPECT_TRUE(named) << ::testing::PrintToString(faults);
        // Each round starts from a whole kit. The check above is an EXPECT, so a failed round
        // still gets here; for the removed file this writes it anew.
        kit->Write(c.file, original);
    }
    // Loads everything once more from the restored files, which shows that the faults came from
    // the damage alone and that each file was put back.
    Engine::Resources::Clear();
    DataHub::ResetForTests();
    EXPECT_TRUE(ContentFaults().empty()) << "the kit is whole again";
    // Drops the hub that was filled from the copy, so that no later test meets its records.
    DataHub::ResetForTests();
}
