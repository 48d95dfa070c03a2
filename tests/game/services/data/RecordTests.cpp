// The content records: the defaults a new record starts with, the reads that differ by
// kind, and the look-ups of the level, tuning, effect, card and shop tables.
#include "engine/content/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/VfxRegulator.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <limits>
#include <set>

using namespace Brimrock::Data;
using Brimrock::Character::PushParameters;
using Brimrock::Character::Stats;
using Engine::LogType;

namespace {

// The engine fixture is needed because some of these tests create game objects, step the runtime
// and use stored preferences.
class Records : public BrimTest::EngineTest {};

// Fills a record from JSON text as the content reader does; the text must read cleanly.
template <class T>
void ReadInto(T& record, const std::string& text)
{
    Engine::Json::Value json;
    std::string error;
    // A failed ASSERT leaves only this helper. The test that called it is marked as failed but
    // goes on with the record as it stands.
    ASSERT_TRUE(Engine::Json::Parse(text, json, error)) << error;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(json, record, ctx);
    // The message is built only when the check fails, so front() is not called on an empty list
    // after a clean read.
    ASSERT_TRUE(ctx.Ok()) << ctx.errors.front();
}

// Floats, ints, bools and enums are all turned into double, so one table can hold them; a bool
// that is true compares as 1. The field name is kept as a bare pointer, which suits the string
// literals used here.
struct DefaultCase {
    template <class A, class E>
    DefaultCase(const char* f, A a, E e) : field(f), actual(static_cast<double>(a)), expected(static_cast<double>(e))
    {
    }
    const char* field;
    double actual;
    double expected;
};

} // namespace

TEST_F(Records, NewRecordsStartWithTheDefaultsOfTheirParts)
{
    const GameTimingsData timings;
    const HeroesGroupData group;
    const HeroInfo hero;
    const EnemyInfo enemy;
    const SpawnPatternsData spawns;
    const SpawnWave wave;
    const SpecialSpawnWave special;
    const HeroesData heroes;
    const ChestsData chests;
    const UiData ui;
    const UiSettings uiSettings;
    const ComboData combo;
    const ObstacleInfo obstacle;
    const PushParameters push;
    // The regulator is a component, so it can only be had from a game object, unlike the plain
    // records around it.
    const VfxRegulator* regulator = Engine::GameObject::Create("fx")->AddComponent<VfxRegulator>();
    const BulletsData bullets;
    const Brimrock::Data::Game::CameraData camera;
    const CharacterSoundInfo sound;

    const DefaultCase cases[] = {
        {"appearFallDuration", timings.appearFallDuration, 0.2},
        {"appearFallHeight", timings.appearFallHeight, 15},
        {"coinsDropDuration", timings.coinsDropDuration, 0.4},
        {"coinsCollectMaxDelay", timings.coinsCollectMaxDelay, 0.15},
        {"coinsFlyUpDuration", timings.coinsFlyUpDuration, 0.4},
        {"multipleCoinsDelay", timings.multipleCoinsDelay, 0.05},
        {"levelFinishDelay", timings.levelFinishDelay, 1},
        {"finalPopupShowDelay", timings.finalPopupShowDelay, 1},
        {"updateTargetsInterval", timings.updateTargetsInterval, 0.1},
        {"simpleAppearDelay", timings.simpleAppearDelay, 0.1},
        {"enemiesAppearDelay", timings.enemiesAppearDelay, 0.1},
        {"enemiesDestroyDelay", timings.enemiesDestroyDelay, 1},
        {"enemiesDeathAnimDuration", timings.enemiesDeathAnimDuration, 4},
        {"enemiesAimShowDuration", timings.enemiesAimShowDuration, 0.25},
        {"enemiesAimHideDelay", timings.enemiesAimHideDelay, 0.2},
        {"onHitShakeTime", timings.onHitShakeTime, 0.3},
        {"OnHitShakeMoves", timings.OnHitShakeMoves(), 3.0},
        {"onHitShakeValue", timings.onHitShakeValue, 0.15},
        {"healthBarVisibilityTimer", timings.healthBarVisibilityTimer, 3},
        {"bounceStrength", timings.bounceStrength, 0.1},
        {"bounceDuration", timings.bounceDuration, 0.2},
        {"bounceScaleAddition", timings.bounceScaleAddition, 0.01},
        {"chainReactionForceMultiplier", timings.chainReactionForceMultiplier, 0.1},
        {"chainReactionMinForce", timings.chainReactionMinForce, 100},
        {"groupRotationSpeed", group.groupRotationSpeed, 0.06},
        {"distanceToCatchUp", group.distanceToCatchUp, 7},
        {"catchUpSpeedMultiplier", group.catchUpSpeedMultiplier, 1.15},
        {"shootingDelayRange.y", group.shootingDelayRange.y, 1},
        {"distancePriorityMultiplier", group.distancePriorityMultiplier, 0.75},
        {"anglePriorityMultiplier", group.anglePriorityMultiplier, 0.1},
        {"directionPointDistance", group.directionPointDistance, 5},
        {"rotateOnChangeDirectionOnly", group.rotateOnChangeDirectionOnly, 1},
        {"hero.attackPriorityIncrement", hero.attackPriorityIncrement, 1},
        {"hero.attackType", static_cast<double>(hero.attackType), static_cast<double>(HeroAttackType::Range)},
        {"hero.attackSpeedModifier", hero.attackSpeedModifier, 0.7},
        {"hero.attackAngleModifier", hero.attackAngleModifier, 10},
        {"hero.mass", hero.mass, 5},
        {"hero.pushDistanceMultiplier", hero.pushDistanceMultiplier, 0},
        {"hero.RbAngularDrag", hero.RbAngularDrag(), 1},
        {"enemy.pushDistanceMultiplier", enemy.pushDistanceMultiplier, 1},
        {"enemy.mass", enemy.mass, 0},
        {"enemy.vfxsScalingMultiplier", enemy.vfxsScalingMultiplier, 0},
        {"enemy.heightFactor", enemy.heightFactor, 1},
        {"enemy.overkillAimPriority", static_cast<double>(enemy.overkillAimPriority), 2},
        {"enemy.inOverkillVisualType", static_cast<double>(enemy.inOverkillVisualType), 1},
        {"enemy.blinkDuration", enemy.blinkDuration, 0.25},
        {"enemy.deathPushesMultiplier", enemy.deathPushesMultiplier, 1},
        {"enemy.accumulationDelay", enemy.accumulationDelay, 0.2},
        {"enemy.maxPushDistance", enemy.maxPushDistance, 5},
        {"enemy.maxPushTime", enemy.maxPushTime, 2},
        {"enemy.isPiercable", enemy.isPiercable, 1},
        {"enemy.isPiercealble", enemy.isPiercealble, 0},
        {"enemy.canBePuttedOnSpear", enemy.canBePuttedOnSpear, 1},
        {"enemy.manaDropRate", enemy.manaDropRate, 1},
        {"spawns.onScreenOnly", spawns.onScreenOnly, 1},
        {"spawns.minDistanceToHero", spawns.minDistanceToHero, 5},
        {"spawns.minDistanceBetweenSpawns", spawns.minDistanceBetweenSpawns, 3},
        {"wave.groupMaxRadius", wave.groupMaxRadius, 2},
        {"wave.maxDistanceToHero", wave.maxDistanceToHero, 20},
        {"wave.enablePercent", wave.enablePercent, 1},
        {"wave.percentToStartNextWave", wave.percentToStartNextWave, 100},
        {"special.maxDistanceToHero", special.maxDistanceToHero, 100},
        {"heroes.minHpToFilterDamage", heroes.minHpToFilterDamage, 50},
        {"heroes.lastChanceHp", heroes.lastChanceHp, 20},
        {"chests.chestSlotsCount", chests.chestSlotsCount, 4},
        {"ui.timeSlowing", ui.timeSlowing, 0.3},
        {"ui.timeSlowingDuration", ui.timeSlowingDuration, 0.5},
        {"uiSettings.delayHideSeconds", uiSettings.delayHideSeconds, 0.2},
        {"uiSettings.hintDurationShowSeconds", uiSettings.hintDurationShowSeconds, 2},
        {"combo.timer", combo.timer, 2},
        {"obstacle.sleepTime", obstacle.sleepTime, 1},
        {"push.pushForce", push.pushForce, 500},
        {"push.deathPushMultiplier", push.deathPushMultiplier, 0.8},
        {"push.ignoreDeathPushForceY", push.ignoreDeathPushForceY, 1},
        {"regulator.lifeTime", regulator->lifeTime, 2},
        {"bullets.pierceRotationType", static_cast<double>(bullets.pierceRotationType), 2},
        {"camera.minDistance", camera.minDistance, 75},
        {"camera.shakeMoves", camera.openDoorShakeSettings.shakeMoves, 5},
    };
    // The tolerance absorbs the step from float to double: 0.7f is about 0.699999988 as a double,
    // which is 1.2e-8 away from 0.7.
    for (const DefaultCase& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-6) << c.field;
    EXPECT_EQ(sound.attackSoundName, "player_hit_01");
    EXPECT_EQ(sound.hitTakenSoundName, "damage_01");
    EXPECT_FLOAT_EQ(push.pushForceCurve.Evaluate(0.5f), 0.5f) << "a linear push curve";
}

TEST_F(Records, IdsComeFromAssetNames)
{
    // The id is the asset name with the prefix of its kind cut out: "Data_Heroes_Infos_Knight"
    // gives "Knight". A chest has no such cut, so its id is the whole name.
    HeroInfo hero;
    hero.SetName("Data_Heroes_Infos_Knight");
    EnemyInfo enemy;
    enemy.SetName("Data_Enemies_Infos_Goblin");
    EnemyInfo twice;
    twice.SetName("Data_Enemies_Infos_Data_Enemies_Infos_Bat");
    ChestInfo chest;
    chest.SetName("Data_Chest_Infos_Wooden");
    EXPECT_EQ(hero.Id(), "Knight");
    EXPECT_EQ(enemy.Id(), "Goblin");
    EXPECT_EQ(twice.Id(), "Bat") << "every occurrence goes";
    EXPECT_EQ(chest.Id(), "Data_Chest_Infos_Wooden");
    EXPECT_FALSE(enemy.IsBoss());
    EXPECT_TRUE(BossEnemyInfo().IsBoss());
}

TEST_F(Records, CharacterReadsDifferByKind)
{
    // Hero and enemy are read from different fields on purpose, as the same getter draws on
    // different data in each: the hero's text gives a radius, the enemy's an attackDistance.
    HeroInfo hero;
    ReadInto(hero, R"({"radius": 4, "canAttackBehindWalls": true, "colliderOffsets": [1, 2, 3, 4],
                      "baseStats": {"hp": 10, "critAtk": 7, "critChance": 0.5}})");
    EnemyInfo enemy;
    ReadInto(enemy, R"({"attackDistance": 6, "heightFactor": 2, "baseStats": {"hp": 20, "critAtk": 9}})");
    // A hero's attack distance has no limit of its own and reads as the largest float; the radius
    // of 4 from the text is what bounds the attack.
    EXPECT_EQ(hero.AttackDistance(), std::numeric_limits<float>::max());
    EXPECT_FLOAT_EQ(hero.AttackRadius(), 4.0f);
    EXPECT_TRUE(hero.CanAttackBehindWalls());
    // The text gives four numbers, but the read uses the first three and drops the fourth.
    EXPECT_EQ(hero.ColliderOffsets(), Engine::Vector3(1, 2, 3));
    // The enemy's radius does not repeat its attackDistance, which is 6 here.
    EXPECT_FLOAT_EQ(enemy.AttackRadius(), 10.0f);
    EXPECT_FALSE(enemy.CanAttackBehindWalls());
    EXPECT_FLOAT_EQ(enemy.CharacterSizeFactor(), 2.0f);

    // A write goes to the base value, which the overriding read does not see.
    hero.SetBaseStats(Stats{1, 1, 1, 1, 1, 1});
    // The hp is still the 10 from the text, not the 1 just written. Code that must change what a
    // hero reports has to go through SetRemoteData, as below.
    EXPECT_EQ(hero.BaseStats().hp, 10);

    // The row leaves the crit values out, and the checks below rely on that. Building it in a
    // lambda lets it be const afterwards.
    const CharacterRemoteData row = [] {
        CharacterRemoteData r;
        r.key = "x";
        r.hp = 100;
        r.atk = 12;
        r.atkSpeed = 1.5f;
        r.movementSpeed = 3;
        r.atkRadius = 7;
        return r;
    }();
    hero.SetRemoteData(row);
    enemy.SetRemoteData(row);
    // The braces copy both sets of stats, so they must be taken after both SetRemoteData calls.
    // Unlike SetBaseStats, a remote row does reach what BaseStats returns.
    for (const Stats& s : {hero.BaseStats(), enemy.BaseStats()}) {
        EXPECT_EQ(s.hp, 100);
        EXPECT_EQ(s.atk, 12);
        EXPECT_FLOAT_EQ(s.atkSpeed, 1.5f);
        EXPECT_FLOAT_EQ(s.movementSpeed, 3.0f);
    }
    EXPECT_EQ(hero.BaseStats().critAtk, 7) << "crit values stay";
    EXPECT_FLOAT_EQ(hero.BaseStats().critChance, 0.5f);
    EXPECT_EQ(enemy.BaseStats().critAtk, 9);
    // The same atkRadius of 7 lands in different places: in the hero's radius, replacing the 4,
    // and in the enemy's distance, replacing the 6.
    EXPECT_FLOAT_EQ(hero.AttackRadius(), 7.0f);
    EXPECT_FLOAT_EQ(enemy.AttackDistance(), 7.0f);
}

TEST_F(Records, WeaponRowsReachOnlyRangeSkills)
{
    // Each weapon gets its skill from the "$type" name in the text, so the two records differ only
    // in the class of skill they hold.
    WeaponInfo bow, sword;
    ReadInto(bow, R"({"attackSkill": {"$type": "RangeAttackSkill", "bulletSpeed": 20, "bulletRange": 9}})");
    ReadInto(sword, R"({"attackSkill": {"$type": "MeleeAttackSkill", "attackCheckRange": 2}})");
    CharacterRemoteData row;
    row.bulletSpeed = 5;
    row.bulletRange = 6;
    bow.SetRemoteData(row);
    // The melee skill gets the same row, and its attackCheckRange must still be 2 afterwards.
    sword.SetRemoteData(row);
    // The skill is held through a base type, so the cast finds out its real class. The pointer
    // form gives null for a wrong class, which the assertion catches; the reference form used for
    // the sword throws instead, which also fails the test.
    auto* range = dynamic_cast<Brimrock::Skills::RangeAttackSkill*>(bow.attackSkill.get());
    ASSERT_NE(range, nullptr);
    EXPECT_FLOAT_EQ(range->bulletSpeed, 5.0f);
    EXPECT_FLOAT_EQ(range->bulletRange, 6.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<Brimrock::Skills::MeleeAttackSkill&>(*sword.attackSkill).attackCheckRange, 2.0f);
}

TEST_F(Records, LaterAimPriorityOfATypeWinsInOneCachedTable)
{
    EnemyInfo enemy;
    // Attack type 1 is Range and 2 is Melee. Range is listed twice, first with 3 and then with 5,
    // and the table ends up with 5.
    ReadInto(enemy, R"({"heroAimPriorities": [{"HeroAttack": 1, "AimPriority": 3}, {"HeroAttack": 2, "AimPriority": 1},
                                             {"HeroAttack": 1, "AimPriority": 5}]})");
    const auto& table = enemy.HeroAimPriorities();
    // Equal addresses show that the table is kept inside the record and not built for each call.
    // The reference is therefore valid only as long as the enemy is.
    EXPECT_EQ(&table, &enemy.HeroAimPriorities());
    EXPECT_EQ(table.at(HeroAttackType::Range), 5);
    EXPECT_EQ(table.at(HeroAttackType::Melee), 1);
    // count is used because at would throw for a type that has no priority.
    EXPECT_EQ(table.count(HeroAttackType::None), 0u);
}

TEST_F(Records, UpgradeRowsByCardLevel)
{
    HeroesData heroes;
    auto table = std::make_shared<SquadCardUpgradeData>();
    // Five rows have the indexes 0 to 4, and the card level is used directly as the index, so
    // level 4 is the last one with a row.
    table->Upgrades.resize(5);
    table->Upgrades[3].Health = 33;
    heroes.upgradePathsByIds.Add("Knight", table);

    struct Case {
        int level;
        bool final;
        // The two answers part past the end: level 4 is final and still has a row, while 5 and 9
        // are final and give null. A caller must check the pointer even when it has asked for
        // finality first.
        bool hasRow;
    } cases[] = {{0, false, true}, {3, false, true}, {4, true, true}, {5, true, false}, {9, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(heroes.IsFinalUpgrade("Knight", c.level), c.final) << c.level;
        EXPECT_EQ(heroes.GetUpgradeInfoForLevel("Knight", c.level) != nullptr, c.hasRow) << c.level;
    }
    // Only row 3 was given a Health of 33, so a look-up shifted by one row would show here.
    EXPECT_EQ(heroes.GetUpgradeInfoForLevel("Knight", 3)->Health, 33);
    // A negative level is treated as a caller's mistake and throws, whereas a level past the end
    // gives null.
    EXPECT_THROW(heroes.GetUpgradeInfoForLevel("Knight", -1), Engine::ArgumentOutOfRangeException);

    Engine::LogCapture capture;
    // An unknown hero counts as fully upgraded, even at level 0, so no upgrade is offered for it.
    // The upgrade look-up gives null and GetInfo throws, so callers of GetInfo must know that the
    // hero exists.
    EXPECT_TRUE(heroes.IsFinalUpgrade("Mage", 0));
    EXPECT_EQ(heroes.GetUpgradeInfoForLevel("Mage", 1), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No upgrade data for Mage"));
    EXPECT_THROW(heroes.GetInfo("Mage"), Engine::KeyNotFoundException);
}

// The editor's fill of a card's upgrade table: row 0 empty, the base row, then each row
// grown from the last by (int)(m x v + v) in floats.
TEST_F(Records, UpgradeTablesFillFromBaseValuesAndMultipliers)
{
    // The two vectors are the expected columns of the filled table, from row 0 on, so each is one
    // longer than the count.
    struct Case {
        const char* name;
        int count;
        SquadCardUpgrade base;
        SquadCardUpgradeMultipliers multipliers;
        std::vector<int> health, money;
    };
    // Only the two fields under test are set; the other fields keep their defaults.
    auto row = [](int health, int money) {
        SquadCardUpgrade r;
        r.Health = health;
        r.money = money;
        return r;
    };
    // In the multipliers the first number drives money and the fourth drives health. Money 9 with
    // 0.5 gives 4.5 + 9 = 13.5, cut to 13, and the next row grows from the cut value: 6.5 + 13 =
    // 19.5, cut to 19. In the last case 2000000000 doubles to 4000000000, which an int cannot
    // hold, so the row is capped at 2147483647; a plain cast of such a float would be undefined in
    // C++.
    const Case cases[] = {
        {"health 100 x 0.1", 3, row(100, 0), {0, 0, 0, 0.1f, 0}, {0, 100, 110, 121}, {0, 0, 0, 0}},
        {"money 9 x 0.5, halves cut", 3, row(0, 9), {0.5f, 0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 13, 19}},
        {"one level", 1, row(50, 7), {0.5f, 0, 0, 0.5f, 0}, {0, 50}, {0, 7}},
        {"no growth", 3, row(50, 7), {}, {0, 50, 50, 50}, {0, 7, 7, 7}},
        {"beyond the int range", 2, row(2000000000, 0), {0, 0, 0, 1.0f, 0}, {0, 2000000000, 2147483647}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SquadCardUpgradeData table;
        table.count = c.count;
        table.baseValues = c.base;
        table.multipliers = c.multipliers;
        table.AutoFillByMultipliers();
        // This has to be an ASSERT: the loop below indexes the table by the expected length and
        // would run past the end of a shorter one.
        ASSERT_EQ(table.Upgrades.size(), c.health.size());
        for (std::size_t i = 0; i < c.health.size(); ++i) {
            EXPECT_EQ(table.Upgrades[i].Health, c.health[i]) << i;
            EXPECT_EQ(table.Upgrades[i].money, c.money[i]) << i;
        }
    }
    SquadCardUpgradeData kept;
    // The count is not set, so it is still 0. The fill must leave the four rows alone instead of
    // shrinking the table to the empty row.
    kept.Upgrades.resize(4);
    kept.AutoFillByMultipliers();
    EXPECT_EQ(kept.Upgrades.size(), 4u) << "a count of 0 leaves the table";
}

TEST_F(Records, ChapterCountsAndManaPerRoom)
{
    // Builds a chapter with the given number of blank locations, since only their count matters
    // here.
    auto chapter = [](int locations) {
        auto data = std::make_shared<LocationsData>();
        for (int i = 0; i < locations; ++i) data->locationsSequence.push_back(std::make_shared<Location>());
        return data;
    };
    ChapterData chapters;
    chapters.adventureLocations = {chapter(3), chapter(5)};
    // The sum includes the chapter at the given index: 0 gives 3, and 1 gives 3 + 5 = 8. An index
    // of -1 sums nothing, and one past the last chapter throws.
    EXPECT_EQ(chapters.GetLocationCountInPreviousChapters(1), 8);
    EXPECT_EQ(chapters.GetLocationCountInPreviousChapters(0), 3);
    EXPECT_EQ(chapters.GetLocationCountInPreviousChapters(-1), 0);
    EXPECT_THROW(chapters.GetLocationCountInPreviousChapters(2), Engine::ArgumentOutOfRangeException);
    // The second argument is a number of locations, compared with the size of the chapter: 3 of 3
    // is complete, 4 of 5 is not.
    EXPECT_TRUE(chapters.IsLocationsInChapterComplete(0, 3));
    EXPECT_FALSE(chapters.IsLocationsInChapterComplete(1, 4));
    // For a list of two, 1 is answered with yes and 2 with no. The argument therefore behaves as a
    // chapter number counted from 1, unlike the indexes from 0 that the calls above take.
    EXPECT_TRUE(chapters.HasNextChapter(1));
    EXPECT_FALSE(chapters.HasNextChapter(2));
    chapters.SetCurrentChapter(1);
    EXPECT_EQ(chapters.GetCurrentChapterLocations(), chapters.adventureLocations[1]);
    // The two ends are handled differently: an index past the last chapter is ignored and the old
    // choice stays, while a negative one throws.
    chapters.SetCurrentChapter(7);
    EXPECT_EQ(chapters.GetCurrentChapterLocations(), chapters.adventureLocations[1]) << "past the end changes nothing";
    EXPECT_THROW(chapters.SetCurrentChapter(-1), Engine::ArgumentOutOfRangeException);

    LocationsData mana;
    EXPECT_FLOAT_EQ(mana.GetMaxManaForRoom(0), 1.0f) << "an empty table";
    // The keys are room numbers from 1, while the argument counts from 0. Room 0 looks up key 1
    // and gets 10, room 1 looks for key 2 and does not find it, and room 2 finds key 3 with 30.
    ReadInto(mana, R"({"maxManaForLevels": {"keysList": [1, 3], "valuesList": [10, 30]}})");
    EXPECT_FLOAT_EQ(mana.GetMaxManaForRoom(0), 10.0f);
    EXPECT_FLOAT_EQ(mana.GetMaxManaForRoom(1), 30.0f) << "room 2 missing: the largest room's value";
    EXPECT_FLOAT_EQ(mana.GetMaxManaForRoom(2), 30.0f);
}

TEST_F(Records, StoredCurrentLevelIsClampedIntoTheLocations)
{
    LocationsData data;
    // With no locations there is no index to clamp to, so the read throws instead of returning
    // null.
    EXPECT_THROW(data.CurrentLocation(), Engine::ArgumentOutOfRangeException);
    for (int i = 0; i < 3; ++i) data.locationsSequence.push_back(std::make_shared<Location>());
    // Three locations allow the indexes 0 to 2. A stored 3 or 99 comes down to 2, and -4 comes up
    // to 0.
    struct Case {
        int stored;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}, {-4, 0}};
    for (const Case& c : cases) {
        // The same record is asked after each write, so CurrentLocation has to read the preference
        // anew on every call; a value kept from the first pass would fail in the second.
        Corvel::CustomPlayerPrefs::SetInt(LocationsData::CurrentLevelKey, c.stored);
        // The locations are all alike inside, so the comparison goes by pointer.
        EXPECT_EQ(data.CurrentLocation(), data.locationsSequence[static_cast<std::size_t>(c.expected)]) << c.stored;
    }
}

TEST_F(Records, LocationDifficultyAndMobsByMask)
{
    // The difficulty rises by (2 - 1) / 5 = 0.2 per room, but rooms 0 and 1 share the start value.
    // Room 4 therefore gives 1 + 3 x 0.2 = 1.6, and the end value of 2 is not reached within the
    // five rooms.
    Location location;
    ReadInto(location, R"({"levelsCount": 5, "startDifficulty": 1, "endDifficulty": 2,
        "mobsIds": {"keysList": [512, 64, 8], "valuesList": [{"mobsIds": ["bull"]}, {"mobsIds": ["troll", "ogre"]},
                                                           {"mobsIds": ["goblin"]}]}})");
    const float expected[] = {1.0f, 1.0f, 1.2f, 1.4f, 1.6f};
    for (int room = 0; room < 5; ++room) EXPECT_NEAR(location.GetCurrentDifficulty(room), expected[room], 1e-5f) << room;

    using Ids = std::vector<std::string>;
    // A mask of 0 means no filter. The text lists the keys as 512, 64, 8, but the result runs from
    // the smallest key to the largest, so goblin comes first and bull last.
    EXPECT_EQ(location.GetMobsIdsByTypesMask(0), (Ids{"goblin", "troll", "ogre", "bull"}));
    // Each key is one bit, so kinds are combined with a bitwise or. Key 64 holds two mobs, and
    // both come before the one under 512.
    EXPECT_EQ(location.GetMobsIdsByTypesMask(static_cast<int>(EnemyType::Troll) | static_cast<int>(EnemyType::Bull)),
              (Ids{"troll", "ogre", "bull"}));
    // A kind without an entry gives an empty list and does not fall back to all mobs, as a mask of
    // 0 would. Callers that pick from the list must allow for that.
    EXPECT_TRUE(location.GetMobsIdsByTypesMask(static_cast<int>(EnemyType::Fly)).empty());
    EXPECT_TRUE(location.GetPreinstalledMaps(1).empty());
}

// Numbers a run could never get past (a level end that waits for ever, a billion rooms)
// are refused by field, and the field keeps a value the game can play.
TEST_F(Records, RoomCountsAndTimingsOutsideWhatARunCanPlayAreRefusedByField)
{
    // The function picks one field out of either record, which lets a single table cover fields of
    // two different types. It gets both records and uses the one its text was read into.
    struct Case {
        const char* text;
        std::function<double(const Location&, const GameTimingsData&)> kept;
        double expected;
        const char* warning; // empty: none
    };
    // The two records mend a bad number differently. A room count moves to the nearer limit:
    // 100000 becomes 100 and 0 becomes 1. A finish delay that is far too long goes back to its
    // default of 1 and not to the limit of 60, and a shake count of 2000000000 goes back to 3.
    // JSON has no number for NaN, so it is given as a string. A delay of 0 lies within 0..60 and
    // is kept without a warning.
    const Case cases[] = {
        {R"({"levelsCount": 4})", [](const Location& l, const GameTimingsData&) { return l.levelsCount; }, 4, ""},
        {R"({"levelsCount": 100000})", [](const Location& l, const GameTimingsData&) { return l.levelsCount; }, 100, "levelsCount: 100000 is outside 1..100; 100 is used"},
        {R"({"levelsCount": 0})", [](const Location& l, const GameTimingsData&) { return l.levelsCount; }, 1, "levelsCount: 0 is outside 1..100; 1 is used"},
        {R"({"levelsCount": -3})", [](const Location& l, const GameTimingsData&) { return l.levelsCount; }, 1, "levelsCount: -3 is outside 1..100; 1 is used"},
        {R"({"levelFinishDelay": 9.2e18})", [](const Location&, const GameTimingsData& t) { return t.levelFinishDelay; }, 1.0, "levelFinishDelay: 9.2e+18 is outside 0..60; 1 is used"},
        {R"({"startSpawnDelay": -1})", [](const Location&, const GameTimingsData& t) { return t.startSpawnDelay; }, 0.0, "startSpawnDelay: -1 is outside 0..60; 0 is used"},
        {R"({"enemiesDestroyDelay": "NaN"})", [](const Location&, const GameTimingsData& t) { return t.enemiesDestroyDelay; }, 1.0, "enemiesDestroyDelay: NaN is outside 0..60; 1 is used"},
        {R"({"enemiesAppearDelay": 0})", [](const Location&, const GameTimingsData& t) { return t.enemiesAppearDelay; }, 0.0, ""},
        {R"({"onHitShakeMoves": 2000000000})", [](const Location&, const GameTimingsData& t) { return t.onHitShakeMoves; }, 3, "onHitShakeMoves: 2e+09 is outside 0..1000; 3 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Location location;
        GameTimingsData timings;
        Engine::Json::Value json;
        std::string error;
        ASSERT_TRUE(Engine::Json::Parse(c.text, json, error)) << error;
        Engine::Json::ReadContext ctx;
        // The field name in the text decides which record is read. A new room count case is
        // recognised by "levelsCount"; a case for any other Location field would go to the
        // timings.
        if (std::string(c.text).find("levelsCount") != std::string::npos) Engine::Json::Read(json, location, ctx);
        else Engine::Json::Read(json, timings, ctx);
        // A number that was replaced is a warning and not an error, so the rest of the content
        // still counts as read.
        EXPECT_TRUE(ctx.Ok());
        EXPECT_DOUBLE_EQ(c.kept(location, timings), c.expected);
        if (*c.warning) {
            // The size is asserted before front() is used, as front() on an empty list is
            // undefined.
            ASSERT_EQ(ctx.warnings.size(), 1u);
            EXPECT_NE(ctx.warnings.front().find(c.warning), std::string::npos) << ctx.warnings.front();
        } else {
            EXPECT_TRUE(ctx.warnings.empty()) << ctx.warnings.front();
        }
    }
}

TEST_F(Records, SpawnPatternChoiceNeverLeavesAFittingRoomEmpty)
{
    // Size 1 is S and 2 is M. In an S room 0 only the first two patterns can be chosen: the third
    // has another size, the fourth is for room 10 only and the fifth is switched off.
    SpawnPatternsData data;
    ReadInto(data, R"({"spawnPatterns": [
        {"levelSize": 1, "minRoomNumber": 0, "maxRoomNumber": 9},
        {"levelSize": 1, "minRoomNumber": 0, "maxRoomNumber": 9},
        {"levelSize": 2, "minRoomNumber": 0, "maxRoomNumber": 9},
        {"levelSize": 1, "minRoomNumber": 10, "maxRoomNumber": 10},
        {"levelSize": 1, "enabled": false}]})");
    const auto& all = data.spawnPatterns;
    // A fixed seed makes the run repeatable, yet the checks accept either of the two patterns
    // first, so they do not depend on the sequence of the random numbers.
    Engine::Random::InitState(7);

    // Two S patterns fit room 0: both come before either repeats.
    auto first = data.GetCurrentSpawnPattern(false, RoomSize::S, 0);
    auto second = data.GetCurrentSpawnPattern(false, RoomSize::S, 0);
    ASSERT_TRUE(first && second);
    // A chosen pattern is put into usedPatterns, and this is what keeps the second call from
    // returning it again.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == all[0] || first == all[1]);
    EXPECT_TRUE(second == all[0] || second == all[1]);

    // Both used: the S patterns start over instead of leaving the room empty.
    data.usedPatterns.push_back(all[2]);
    auto third = data.GetCurrentSpawnPattern(false, RoomSize::S, 0);
    EXPECT_TRUE(third == all[0] || third == all[1]);
    EXPECT_EQ(data.usedPatterns, (std::vector<SpawnPatternPtr>{all[2], third})) << "only the S patterns were forgotten";

    // Room 10 is past the maximum of 9 that the first two S patterns have, so one pattern is left
    // and the random choice has no influence.
    EXPECT_EQ(data.GetCurrentSpawnPattern(false, RoomSize::S, 10), all[3]) << "room numbers narrow the choice";
    // No pattern has size L. Starting over cannot help here, so the result is null and not a
    // pattern of another size, and callers must check for it.
    EXPECT_EQ(data.GetCurrentSpawnPattern(false, RoomSize::L, 0), nullptr) << "nothing fits";
    data.ResetUsedPatterns();
    EXPECT_TRUE(data.usedPatterns.empty());

    // With only one fitting pattern, each call after the first finds it used and must bring it
    // back at once.
    SpawnPatternsData single;
    ReadInto(single, R"({"spawnPatterns": [{"levelSize": 2, "minRoomNumber": 0, "maxRoomNumber": 9}]})");
    for (int room = 0; room < 3; ++room)
        EXPECT_EQ(single.GetCurrentSpawnPattern(false, RoomSize::M, room), single.spawnPatterns[0]);
    // With the first argument true, room 42 gets the pattern although its range ends at 9, so the
    // room numbers do not narrow the choice in that mode.
    EXPECT_EQ(single.GetCurrentSpawnPattern(true, RoomSize::M, 42), single.spawnPatterns[0]);
}

TEST_F(Records, TuningAndEffectLookups)
{
    HeroesGroupData group;
    // Hero "b" appears twice: the count of 2 stays, and the later 9 is ignored.
    ReadInto(group, R"({"defaultPartyCards": [{"hero": "b", "count": 2}, {"hero": "a", "count": 1}, {"hero": "b", "count": 9}]})");
    EXPECT_EQ(group.DefaultPartyCards(), (Corvel::OrderedMap<std::string, int>{{"b", 2}, {"a", 1}}))
        << "list order, the first entry of a hero wins";

    GizmosData gizmos;
    EXPECT_TRUE(gizmos.AddGizmoDrawler("Aim"));
    // The entry is switched off before the second call to show that the result depends on whether
    // the name is present, not on its value. Adding a known name gives false.
    gizmos.gizmos["Aim"] = false;
    EXPECT_FALSE(gizmos.AddGizmoDrawler("Aim"));

    CharacterVfxsInfo vfx;
    // Type 5 is listed twice, and the first entry answers for both the id and the timer: "Death"
    // with 0.5, not "Other" with 9. An entry with IsMultipleEffects draws its id from the list.
    ReadInto(vfx, R"({"vfxInfos": [{"type": 5, "vfxId": "Death", "timerOfAdding": 0.5},
                                   {"type": 4, "IsMultipleEffects": true, "vfxIds": ["HitA", "HitB"]},
                                   {"type": 7, "IsMultipleEffects": true, "vfxIds": []},
                                   {"type": 5, "vfxId": "Other", "timerOfAdding": 9}]})");
    EXPECT_EQ(vfx.GetIdPathByType(VfxType::Death), "Death");
    EXPECT_FLOAT_EQ(vfx.GetTimerByType(VfxType::Death), 0.5f);
    // Where no id can be given the answer is an empty string, and the timer is 0; nothing is
    // thrown, so callers can ask for any type.
    EXPECT_EQ(vfx.GetIdPathByType(VfxType::Spawn), "");
    EXPECT_EQ(vfx.GetIdPathByType(VfxType::Run), "");
    EXPECT_FLOAT_EQ(vfx.GetTimerByType(VfxType::Run), 0.0f);
    std::set<std::string> seen;
    // The id is drawn at random on each call, so one call cannot show both. If the two are equally
    // likely, 64 draws miss one of them with a chance of 2 in 2^64, so the test needs no seed.
    for (int i = 0; i < 64; ++i) seen.insert(vfx.GetIdPathByType(VfxType::GetDamage));
    EXPECT_EQ(seen, (std::set<std::string>{"HitA", "HitB"}));

    VfxData table;
    ReadInto(table, R"({"infoPathsByIdes": {"keysList": ["Hit"], "valuesList": ["Prefabs/Vfx/VFX_Hit"]}})");
    // The capture is open for both look-ups, so a count of one warning also shows that the known
    // id logs nothing.
    Engine::LogCapture capture;
    EXPECT_EQ(table.GetVFXPath("Hit"), "Prefabs/Vfx/VFX_Hit");
    EXPECT_EQ(table.GetVFXPath("Nope"), "") << "an unknown effect plays nothing";
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST_F(Records, EffectRegulatorStopsOnceOnUnscaledTime)
{
    auto* regulator = Engine::GameObject::Create("fx")->AddComponent<VfxRegulator>();
    // With a life of 0.5 and steps of 0.3, one step is too short to end the effect and two are
    // enough. The second start comes after one step, so the first start would end at 0.6 in total,
    // when the second has run for only 0.3.
    regulator->lifeTime = 0.5f;
    int stops = 0;
    // A scale of 0 stops scaled time altogether, so the regulator can only finish if it counts
    // unscaled time.
    Engine::Time::SetTimeScale(0.0f);
    regulator->Initialize([&] { ++stops; });
    Engine::Runtime::Step(0.3);
    // Both callbacks count in the same variable, so a first start that was still running would
    // show as a stop after the next step.
    regulator->Initialize([&] { ++stops; });
    Engine::Runtime::Step(0.3);
    EXPECT_EQ(stops, 0) << "the second start replaced the first";
    // This brings the second start to 0.6, past its life of 0.5, and its callback runs.
    Engine::Runtime::Step(0.3);
    EXPECT_EQ(stops, 1);
    // Another full second passes without a new start, so the callback must not run a second time.
    Engine::Runtime::Step(1.0);
    EXPECT_EQ(stops, 1);

    // The regulator can be started again after it has stopped. Killing it then drops the waiting
    // callback, which the following step of twice the life time would otherwise have run.
    regulator->Initialize([&] { ++stops; });
    regulator->Kill();
    Engine::Runtime::Step(1.0);
    EXPECT_EQ(stops, 1) << "a killed regulator never stops its effect";
    // The time scale is global and not part of the regulator, so it is put back here. The checks
    // above are all EXPECTs, so a failed one still lets the test reach this line.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(Records, CardAndShopLookups)
{
    ShopData shop;
    // Both items can answer to "Knight": the plain one by its itemId, the hero item by its
    // customItemId. The first in the list wins.
    ReadInto(shop, R"({"shopItems": [{"$type": "ShopItemInfo", "itemId": "Knight"},
                                    {"$type": "HeroShopItemInfo", "itemId": "x", "customItemId": "Knight"}]})");
    EXPECT_EQ(shop.GetShopItemById("Knight"), shop.shopItems[0]);
    EXPECT_EQ(shop.GetShopItemById("x"), nullptr) << "a hero item answers by its custom id";
    ShopData heroes;
    // Alone in its shop the hero item is found by "Knight", so in the first shop it was only the
    // order that hid it. The comparison is case-sensitive, as "knight" finds nothing.
    ReadInto(heroes, R"({"shopItems": [{"$type": "HeroShopItemInfo", "itemId": "x", "customItemId": "Knight"}]})");
    EXPECT_EQ(heroes.GetShopItemById("Knight"), heroes.shopItems[0]);
    EXPECT_EQ(heroes.GetShopItemById("knight"), nullptr);

    IconSettings icons;
    // Two sprites are given for the same kind, and the first one is used. The amount in the
    // currency passed in plays no part in the look-up.
    ReadInto(icons, R"({"CurrencySprites": [{"Type": 1, "Sprite": {"$type": "Sprite", "size": [1, 1]}},
                                           {"Type": 1, "Sprite": {"$type": "Sprite", "size": [2, 2]}}]})");
    EXPECT_EQ(icons.GetCurrencyIcon({ECurrencyType::Soft, 5}), icons.CurrencySprites[0].Sprite);
    Engine::LogCapture capture;
    // A kind without a sprite gives null and an error in the log, so callers must be able to show
    // a price without an icon.
    EXPECT_EQ(icons.GetCurrencyIcon({ECurrencyType::Hard, 5}), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "IconSettings error currency sprite not found Hard"));

    SquadsData squads;
    // "0" sorts before "a" but comes after it in the list, so the order check below can tell list
    // order from key order. The id "a" appears twice to show how duplicates are treated.
    ReadInto(squads, R"({"squads": [{"id": "a", "name": "first"}, {"id": "0", "name": "zero"}, {"id": "a", "name": "second"}]})");
    const auto cards = squads.GetCardsInfoAsDictionary();
    // Three cards with two distinct ids give two entries.
    ASSERT_EQ(cards.Size(), 2u);
    EXPECT_EQ(cards.begin()->first, "a") << "list order, not key order";
    EXPECT_EQ(cards.Find("a")->name, "second") << "a later card replaces the earlier one in its place";
    // The two look-ups treat duplicates in opposite ways: GetCardById returns the first card of an
    // id, the dictionary holds the last. Code that mixes them can get two different cards for "a".
    EXPECT_EQ(squads.GetCardById("a")->name, "first");
    EXPECT_EQ(squads.GetCardById("a")->SortOrder(), 0);

    Brimrock::Data::Spell::SpellsData spells;
    // Before a list is read there is no value at all, which differs from an empty list of names.
    // Callers must check before they dereference.
    EXPECT_FALSE(spells.HeroUltimateNames().has_value());
    ReadInto(spells, R"({"spellsList": [{"$type": "HealSpell", "id": "h", "sortOrder": 4},
                                        {"$type": "ProjectileSpell", "id": "p"}, {"$type": "HealSpell", "id": "h"}]})");
    // Spells follow the same rule as squads: the first "h" answers by id, the last one stands in
    // the dictionary. Find returns a pointer to the stored entry, hence the dereference on the
    // next line.
    EXPECT_EQ(spells.GetSpellById("h"), spells.spellsList[0]);
    EXPECT_EQ(*spells.GetCardsInfoAsDictionary().Find("h"), spells.spellsList[2]);
    // The names are the ids in list order, and a repeated id is repeated here too, so this list
    // can be longer than the dictionary.
    EXPECT_EQ(*spells.HeroUltimateNames(), (std::vector<std::string>{"h", "p", "h"}));
    EXPECT_EQ(spells.spellsList[0]->SortOrder(), 4);
}
