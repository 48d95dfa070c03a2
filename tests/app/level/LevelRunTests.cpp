// The main job's level path end to end, headless over the content kit: the boot, the
// first location loaded, the deck's heroes spawned and steered by the joystick autopilot
// through scripted touches, every room built from its map and baked, its waves spawned by
// the game's enemy service as enemy managers (difficulty-scaled, each landing from its
// fall before it is announced) and killed through the developer kill switch, the loot
// credited and flown to the squad, the loot box captured, the room walked through (the
// exit arc's trigger, in the physics step), and the level finished with its result, stars
// and coins paid into the soft currency; and the run's end-state hash, which repeats for
// the same seed and touches.
#include "app/brimrock/LevelRun.h"
#include "app/brimrock/LevelRunCardChoice.h"
#include "devtools/game/UaService.h"
#include "devtools/headless/Autopilot.h"
#include "devtools/headless/UiDriver.h"
#include "devtools/headless/UiInspector.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/managers/HeroManager.h"
#include "engine/core/Objects.h"
#include "engine/content/Json.h"
#include "engine/io/File.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/render/SnapshotStyle.h"
#include "game/level/builder/BlockyLevel.h"
#include "engine/threading/MainThread.h"
#include "engine/ui/Text.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/projectiles/BulletBeamBehaviour.h"
#include "game/combat/spells/SpellsControllerBase.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/widgets/UltimateVfx.h"
#include "game/level/ProgressionController.h"
#include "ui/widgets/UltimateBar.h"
#include "ui/widgets/hud/CharactersCounter.h"
#include "ui/widgets/hud/LocationProgress.h"
#include "ui/widgets/hud/MoneyLoot.h"
#include "ui/widgets/hud/StarsHandler.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/level/LevelController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/navigation/NavMeshHelper.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/LogCapture.h"
#include "framework/common/AssetLink.h"
#include "framework/common/BuildSettings.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "game/flow/ServicesInitialization.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/input/InputManager.h"
#include "game/services/core/ISoundService.h"
#include "modules/audio/SoundManager.h"
#include "platform/native/NativeSimulation.h"
#include "tests/support/ContentCopy.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "tests/support/UiOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace {

class LevelRunTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        for (auto& subscription : subscriptions) subscription->Dispose();
        run.reset();
        boot.reset();
        Reset();
        BrimTest::EngineTest::TearDown();
    }
    static void Reset() { BrimTest::ResetBootSingletons(); }

    // Boots as the main job does and starts a run with `options`.
    void StartRun(const Brimrock::LevelRunOptions& options)
    {
        Corvel::GUIDMapper::RuntimeInitialize();
        // The phone's Java side, which the attribution back-end starts through.
        ZunKit::StartNativeSimulator();
        boot->StartInitialization({});
        boot->SettleNetworkStart();
        Engine::SceneManager::LoadScene("Boot");
        run = std::make_unique<Brimrock::LevelRun>(options);
        run->Start();
    }
    // The first plain location: level 0 is the tutorial's battle, whose waves wait for its steps.
    static Brimrock::LevelRunOptions FirstPlainLocation()
    {
        Brimrock::LevelRunOptions options;
        options.level = BrimTest::FirstPlainLevel;
        return options;
    }
    // The developer kill switch from `seconds` after each room's start.
    static Brimrock::LevelRunOptions KillSwitchAfter(float seconds)
    {
        Brimrock::LevelRunOptions options = FirstPlainLocation();
        options.clearAfter = seconds;
        return options;
    }

    // What the run's enemies do, heard on the game's events: every announced enemy, its
    // maximum health against the room's difficulty, whether it stood on the mesh when
    // announced, and its deaths.
    struct EnemyWatch {
        int announced = 0;
        int notManagers = 0;
        int wrongHealth = 0;
        int announcedInTheAir = 0;
        // By the enemy's handle, which a later enemy at the same address does not share.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> deaths;
        std::map<int, int> healthByRoom;
    };
    static std::pair<std::uint32_t, std::uint32_t> Key(Brimrock::Character::EnemyManager* enemy)
    {
        const Engine::Handle<Brimrock::Character::EnemyManager> handle(enemy);
        return {handle.Index(), handle.Generation()};
    }
    void Watch(EnemyWatch& watch)
    {
        auto& characters = Hub().EventsService()->CharacterEvents();
        characters.OnEnemiesSpawned().Add(Brimrock::Services::Events::ListenerId::Of(&watch), [&watch](Engine::Object* sender) {
            ++watch.announced;
            auto* enemy = dynamic_cast<Brimrock::Character::EnemyManager*>(sender);
            if (!enemy) {
                ++watch.notManagers;
                return;
            }
            watch.deaths.emplace(Key(enemy), 0);
            const int room = Hub().LevelService()->ActiveLevelController()->CurrentRoomIndex();
            const float d = Brimrock::Data::DataHub::Instance().Locations()->CurrentLocation()->GetCurrentDifficulty(room);
            const int expected = std::max(1, static_cast<int>(static_cast<float>(enemy->EnemyInfo()->BaseStats().hp) * d));
            if (enemy->StatsHandler()->MaxHealth() != expected) ++watch.wrongHealth;
            watch.healthByRoom[room] += enemy->StatsHandler()->MaxHealth();
            const Engine::Vector3 at = enemy->Root()->GetTransform()->Position();
            if (Engine::Vector3::Distance(at, Brimrock::Services::NavMeshHelper::GetPointOnNavMesh(at)) > 0.01f)
                ++watch.announcedInTheAir;
        });
        subscriptions.push_back(characters.CharacterDied()->Subscribe([&watch](Brimrock::Character::ICharacterManager* died) {
            if (auto* enemy = dynamic_cast<Brimrock::Character::EnemyManager*>(died)) ++watch.deaths[Key(enemy)];
        }));
    }

    std::vector<Engine::DisposablePtr> subscriptions;
    std::unique_ptr<Brimrock::Flow::ServicesInitialization> boot = std::make_unique<Brimrock::Flow::ServicesInitialization>();
    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }

    std::unique_ptr<Brimrock::LevelRun> run;

    struct Outcome {
        std::uint64_t hash = 0;
        Brimrock::Headless::InputRecording touches;
        std::string squad;
        std::vector<std::string> spellsCast;
    };
    // A fresh engine with `seed`, the boot, and a run with `options` played to its end.
    Outcome Play(std::uint32_t seed, const Brimrock::LevelRunOptions& options)
    {
        run.reset();
        boot.reset();
        Engine::Runtime::Shutdown();
        Reset();
        Engine::RuntimeConfig config;
        config.contentDir = BrimTest::ContentDir();
        config.persistentDataDir = BrimTest::FreshDataDir("LevelRunTest.Determinism");
        config.seed = seed;
        Engine::Runtime::Initialize(config);
        boot = std::make_unique<Brimrock::Flow::ServicesInitialization>();
        StartRun(options);
        Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
        EXPECT_TRUE(run->IsFinished()) << "seed " << seed;
        Outcome outcome{run->EndStateHash(), run->RecordedInput(), run->SquadLine(), {}};
        for (const auto& room : run->Result().rooms)
            outcome.spellsCast.insert(outcome.spellsCast.end(), room.spellsCast.begin(), room.spellsCast.end());
        return outcome;
    }
};

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string List(const std::vector<std::string>& ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + ids[i];
    return text + "]";
}

std::string Walked(float metres)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(metres));
    return text;
}

} // namespace

TEST_F(LevelRunTest, TheFirstLocationIsPlayedRoomByRoomToAWinQuietly)
{
    Engine::LogCapture capture;
    StartRun(FirstPlainLocation());
    EnemyWatch watch;
    Watch(watch);
    Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
    const Brimrock::LevelRunResult& result = run->Result();

    ASSERT_TRUE(result.finished);
    EXPECT_EQ(run->SquadLine(), "squad: Ranger, Knight, Mage");
    int heroesLost = 0;
    for (const auto& room : result.rooms) heroesLost += room.heroesLost;
    EXPECT_GE(result.heroes.size(), 1u) << "the squad won";
    EXPECT_EQ(result.heroes.size() + static_cast<std::size_t>(heroesLost), 3u) << "every hero lives or was lost";
    EXPECT_EQ(result.events, (std::vector<std::string>{"level-started", "room-changed 0", "room-finished 0",
                                                       "room-changed 1", "room-finished 1", "room-changed 2",
                                                       "room-finished 2", "last-gates", "level-finished"}));
    ASSERT_EQ(result.rooms.size(), 3u);
    int coins = 0;
    int crystals = 0;
    int boxesEnded = 0;
    int boxesCaptured = 0;
    for (std::size_t i = 0; i < result.rooms.size(); ++i) {
        const auto& room = result.rooms[i];
        EXPECT_EQ(room.mapPath, "Data/RoomsData/Maps/Location1_Room" + std::to_string(i + 1));
        EXPECT_TRUE(room.baked) << room.mapPath;
        EXPECT_GT(room.navPolygons, 0) << room.mapPath;
        EXPECT_TRUE(room.cleared) << room.mapPath;
        EXPECT_GT(room.enemiesSpawned, 0) << room.mapPath << ": the waves spawn";
        EXPECT_EQ(room.enemiesKilled, room.enemiesSpawned) << room.mapPath << ": the room clears by the game's own rule";
        EXPECT_EQ(room.enemyHealth, watch.healthByRoom[room.index]) << room.mapPath;
        // Every enemy of this location drops its loot on death, and a cleared room credits it.
        EXPECT_EQ(room.lootCollected, room.enemiesKilled) << room.mapPath;
        EXPECT_GT(room.coins, 0) << room.mapPath;
        EXPECT_GT(room.squadWalked, 3.0f) << room.mapPath << ": the autopilot walked the squad out";
        EXPECT_EQ(room.killedByHeroes, room.enemiesKilled) << room.mapPath << ": the heroes cleared it alone";
        EXPECT_GE(room.hits, room.killedByHeroes) << room.mapPath;
        EXPECT_GE(room.shots, room.enemiesKilled / 3) << room.mapPath;
        coins += room.coins;
        crystals += room.crystalsPickedUp;
        boxesEnded += room.boxesEnded;
        boxesCaptured += room.boxesCaptured;
    }
    int spawnedEnemies = 0;
    for (const auto& room : result.rooms) spawnedEnemies += room.enemiesSpawned;
    EXPECT_EQ(watch.announced, spawnedEnemies);
    EXPECT_EQ(watch.notManagers, 0) << "every enemy is assembled as an enemy manager";
    EXPECT_EQ(watch.wrongHealth, 0) << "health scaled by each room's difficulty";
    EXPECT_EQ(watch.announcedInTheAir, 0) << "announced once its fall has landed it on the mesh";
    ASSERT_EQ(watch.deaths.size(), static_cast<std::size_t>(spawnedEnemies));
    for (const auto& [enemy, deaths] : watch.deaths) EXPECT_EQ(deaths, 1) << "each death declared once";
    EXPECT_GT(result.rooms[2].enemyHealth, 0);
    EXPECT_GT(crystals, 0) << "crystals flew to the squad";
    EXPECT_GE(result.rooms[0].boxesCaptured, 1) << "the first room's special wave places a box";
    EXPECT_EQ(boxesCaptured, boxesEnded) << "the squad captures every box before it leaves";
    EXPECT_EQ(result.levelCoins, coins) << "the level counts the coins of every credited loot";
    ASSERT_TRUE(result.softCurrencyBefore.has_value());
    ASSERT_TRUE(result.softCurrencyAfter.has_value());
    EXPECT_EQ(*result.softCurrencyAfter, *result.softCurrencyBefore + result.levelCoins) << "paid out at the end";

    EXPECT_EQ(result.locationName, "Location_1");
    EXPECT_EQ(result.completeText, "Index: 1, IsWin: True");
    EXPECT_TRUE(result.isWin);
    EXPECT_EQ(result.stars, 5) << "every box that ended was captured";
    EXPECT_EQ(result.maxStars, 5);
    EXPECT_EQ(result.currentLevelAfter, 2);
    // Nothing goes wrong but the geo lookup, which has no endpoint in the tests.
    int otherFaults = 0;
    for (const auto& entry : capture.Entries())
        if ((entry.type == Engine::LogType::Error || entry.type == Engine::LogType::Warning) &&
            entry.message.find("GeoService") == std::string::npos)
            ++otherFaults;
    EXPECT_EQ(otherFaults, 0);

    int spawned = 0;
    for (const auto& room : result.rooms) spawned += room.enemiesSpawned;
    const std::string counts = std::to_string(spawned) + " spawned / " + std::to_string(spawned) + " killed, heroes lost " +
                               std::to_string(heroesLost) + ", boxes " +
                               std::to_string(boxesCaptured) + " of " + std::to_string(boxesEnded) + " captured; coins " +
                               std::to_string(coins) + ", soft currency " + std::to_string(*result.softCurrencyBefore) +
                               " -> " + std::to_string(*result.softCurrencyAfter);
    std::string levels;
    for (const auto& hero : result.heroes) {
        EXPECT_GE(hero.level, 1) << hero.id << ": heroes start at level 1 and only rise";
        levels += (levels.empty() ? " " : ", ") + hero.id + " " + std::to_string(hero.level);
    }
    // Loot fills the bar and every full bar casts the next spell of the content's list.
    std::vector<std::string> cast;
    int fills = 0;
    for (const auto& room : result.rooms) {
        cast.insert(cast.end(), room.spellsCast.begin(), room.spellsCast.end());
        fills += room.barFilled;
        EXPECT_GT(room.maxMana, 0.0f);
        EXPECT_LE(room.mana, room.maxMana);
    }
    ASSERT_GE(cast.size(), 1u) << "at least one spell is cast";
    EXPECT_GE(fills, static_cast<int>(cast.size()));
    const auto& spells = Brimrock::Data::DataHub::Instance().Spell()->SpellsList();
    std::string castText;
    for (std::size_t i = 0; i < cast.size(); ++i) {
        EXPECT_EQ(cast[i], spells[i % spells.size()]->Id()) << "picked in the list's order";
        castText += (i ? ", " : "") + cast[i];
    }
    EXPECT_EQ(run->Summary(), "level 1 'Location_1' finished: Index: 1, IsWin: True, stars 5 of 5; 3 rooms built (3 baked), "
                              "3 cleared; enemies " + counts + "; current level 2; spells cast " +
                                  std::to_string(cast.size()) + " [" + castText + "]; hero levels" + levels);
    const auto& first = result.rooms[0];
    EXPECT_EQ(run->RoomLine(first),
              "room 1: map 'Data/RoomsData/Maps/Location1_Room1', navigation mesh baked (" +
                  std::to_string(first.navPolygons) + " polygons), enemies " + std::to_string(first.enemiesSpawned) +
                  " spawned / " + std::to_string(first.enemiesKilled) + " killed, enemy health " +
                  std::to_string(first.enemyHealth) + ", loot " +
                  std::to_string(first.lootCollected) + " collected (" + std::to_string(first.coins) + " coins), " +
                  std::to_string(first.crystalsPickedUp) + " crystals picked up, boxes " +
                  std::to_string(first.boxesCaptured) + " of " + std::to_string(first.boxesEnded) + " captured, cleared" +
                  ", squad walked " + Walked(first.squadWalked) + " m, shots " + std::to_string(first.shots) + ", hits " +
                  std::to_string(first.hits) + ", killed by heroes " + std::to_string(first.killedByHeroes) +
                  ", heroes lost " + std::to_string(first.heroesLost) + ", pushes " + std::to_string(first.pushes) +
                  ", stuck " + std::to_string(first.stuck) + ", minions summoned " +
                  std::to_string(first.minionsSummoned) + ", mana " + Number(first.mana) + " of " +
                  Number(first.maxMana) + ", bar filled " + std::to_string(first.barFilled) + ", spells cast " +
                  List(first.spellsCast));
    EXPECT_GT(first.pushes, 0) << "the heroes' hits push the enemies";
}

// The second and third locations with their special enemies: beam-casting eyes whose sweeps
// burn heroes and whose beams end by telling their behaviour state, and (with two Frosts in
// the deck) ice needles of the Frosts' group attack hitting the enemies.
TEST_F(LevelRunTest, TheSecondAndThirdLocationsFinishWithTheirEyesBeamsAndIceNeedles)
{
    struct Case {
        int level;
        std::vector<std::string> deck;
        std::uint32_t seed;
    };
    // Seeds chosen for their draw: rooms that field eyes, and eyes that live long enough
    // to burn a hero before the squad kills them, in runs the squad wins.
    for (const Case& c : {Case{2, {"Ranger", "Knight", "Frost", "Frost"}, 13}, Case{3, {}, 6}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        run.reset();
        boot.reset();
        Engine::Runtime::Shutdown();
        Reset();
        Engine::RuntimeConfig config;
        config.contentDir = BrimTest::ContentDir();
        config.persistentDataDir = BrimTest::FreshDataDir("LevelRunTest.SpecialEnemies");
        config.seed = c.seed;
        Engine::Runtime::Initialize(config);
        boot = std::make_unique<Brimrock::Flow::ServicesInitialization>();
        Brimrock::LevelRunOptions options = FirstPlainLocation();
        options.level = c.level;
        options.deck = c.deck;
        StartRun(options);
        int eyes = 0;
        int beamsEnded = 0;
        int needleHits = 0;
        int beamHits = 0;
        auto& characters = Hub().EventsService()->CharacterEvents();
        characters.OnEnemiesSpawned().Add(Brimrock::Services::Events::ListenerId::Of(&eyes), [&eyes](Engine::Object* sender) {
            auto* enemy = dynamic_cast<Brimrock::Character::EnemyManager*>(sender);
            if (enemy && enemy->EnemyInfo()->Id() == "Eye") ++eyes;
        });
        std::vector<Engine::DisposablePtr> heard; // they capture this case's counters
        heard.push_back(characters.OnCustomFinishState()->Subscribe([&beamsEnded](Brimrock::Character::ICharacterManager* who) {
            auto* enemy = dynamic_cast<Brimrock::Character::EnemyManager*>(who);
            if (enemy && enemy->EnemyInfo()->Id() == "Eye") ++beamsEnded;
        }));
        heard.push_back(characters.CharacterDamaged()->Subscribe(
            [&](const Brimrock::Services::Events::CharacterDamagedInfoPtr& hit) {
                // Told by who hit: Frosts hurt only with their needles, eyes only with their beams.
                auto* character = dynamic_cast<Brimrock::Character::ICharacterManager*>(hit->Sender());
                auto info = character ? character->CharacterInfo() : nullptr;
                if (!info) return;
                auto hero = std::dynamic_pointer_cast<Brimrock::Data::HeroInfo>(info);
                if (hero && hero->Id() == "Frost") ++needleHits;
                auto enemy = std::dynamic_pointer_cast<Brimrock::Data::EnemyInfo>(info);
                if (enemy && enemy->Id() == "Eye" && hit->Target() && hit->Target()->IsHero() && hit->DamageObject &&
                    hit->DamageObject->GetComponent<Brimrock::Combat::BulletBeamBehaviour>())
                    ++beamHits;
            }));
        Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
        characters.OnEnemiesSpawned().Remove(Brimrock::Services::Events::ListenerId::Of(&eyes));
        for (auto& subscription : heard) subscription->Dispose();
        const Brimrock::LevelRunResult& result = run->Result();
        ASSERT_TRUE(result.finished);
        EXPECT_TRUE(result.isWin) << run->Summary();
        EXPECT_GT(eyes, 0);
        EXPECT_GT(beamsEnded, 0) << "every beam's end tells its eye's behaviour state";
        EXPECT_GT(beamHits, 0) << "a sweep's damage ticks reach the heroes";
        if (!c.deck.empty()) {
            EXPECT_EQ(run->SquadLine(), "squad: Ranger, Knight, Frost, Frost");
            EXPECT_GT(needleHits, 0);
        }
    }
}

TEST_F(LevelRunTest, WithoutTheHeroesDamageTheSquadFallsAndTheLevelIsLostWhereItFell)
{
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService());
    ASSERT_NE(ua, nullptr);
    Brimrock::LevelRunOptions options = FirstPlainLocation();
    options.zeroDamage = true;
    StartRun(options);
    EXPECT_TRUE(ua->Cheats().IsZeroDamage());
    std::vector<bool> results;
    subscriptions.push_back(Hub().EventsService()->LevelEvents().LevelFinished()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Level::LevelCompleteData>& done) { results.push_back(done->IsWin); }));
    Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
    const Brimrock::LevelRunResult& result = run->Result();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_FALSE(result.isWin);
    EXPECT_TRUE(result.heroes.empty());
    ASSERT_EQ(result.rooms.size(), 1u) << "no room is cleared without damage";
    EXPECT_EQ(result.roomReached, 1);
    EXPECT_EQ(result.rooms[0].heroesLost, 3);
    EXPECT_EQ(result.rooms[0].enemiesKilled, 0);
    EXPECT_FALSE(result.rooms[0].cleared);
    EXPECT_EQ(run->Summary().rfind("level 1 'Location_1' finished: lost in room 1, Index: 1, IsWin: False, ", 0), 0u)
        << run->Summary();
    run.reset();
    EXPECT_FALSE(ua->Cheats().IsZeroDamage()) << "the cheat is the run's only";
}

TEST_F(LevelRunTest, TheRunsSoundsPlayThroughTheOneManagerTheStartUpQueueMade)
{
    Engine::LogCapture capture;
    StartRun(FirstPlainLocation());
    auto* manager = Modules::Audio::SoundManager::InstanceIfExist();
    ASSERT_TRUE(manager);
    EXPECT_EQ(Modules::General::Services::SoundManager().get(), static_cast<Modules::General::ISoundManager*>(manager))
        << "the registry's manager is the singleton";
    EXPECT_EQ(Engine::FindObjectsOfType<Modules::Audio::SoundManager>().size(), 1u) << "no second copy";
    Engine::Runtime::RunUntil([manager] { return manager->StartedCount() >= 5; }, 36000);
    EXPECT_GE(manager->StartedCount(), 5) << "the fight's sounds";
    Brimrock::Services::ServicesHub::Instance().SoundService()->PlaySound("button_click", Engine::Vector3::zero);
    EXPECT_EQ(manager->ActiveSounds().back()->GetTransform()->Parent(), manager->GetTransform())
        << "the game's sound service plays through it";
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, "SingletonComponent"));
    EXPECT_FALSE(capture.Contains(Engine::LogType::Warning, "Create singleton"));
    EXPECT_TRUE(manager->MissingKeys().empty());
}

TEST_F(LevelRunTest, TheDevelopersKillSwitchTakesOverTheFightWhenAsked)
{
    StartRun(KillSwitchAfter(0.0f));
    Engine::Runtime::RunUntil([this] { return run->Result().rooms.size() >= 2; }, 36000);
    ASSERT_GE(run->Result().rooms.size(), 2u);
    const auto& room = run->Result().rooms[0];
    EXPECT_TRUE(room.cleared);
    EXPECT_EQ(room.enemiesKilled, room.enemiesSpawned);
    EXPECT_LT(room.killedByHeroes, room.enemiesKilled) << "the switch killed before the heroes could";
}

// The main job's --ua: the developer menu's row takes the value in the run's first frames.
TEST_F(LevelRunTest, TheDeveloperMenuWinsOrLosesTheLevelInItsFirstRoom)
{
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        if (!win) {
            run.reset();
            boot.reset();
            Engine::Runtime::Shutdown();
            Reset();
            Engine::RuntimeConfig config;
            config.contentDir = BrimTest::ContentDir();
            config.persistentDataDir = BrimTest::FreshDataDir("LevelRunTest.DeveloperLoss");
            Engine::Runtime::Initialize(config);
            boot = std::make_unique<Brimrock::Flow::ServicesInitialization>();
        }
        Brimrock::Headless::UiDriverOptions ui;
        ui.ua = {win ? "Выиграть уровень" : "Проиграть уровень"};
        std::string err;
        Brimrock::Headless::UiDriver driver(ui, [](const std::string&) {}, [&](const std::string& e) { err += e; });
        ASSERT_TRUE(driver.Load());
        StartRun(FirstPlainLocation());
        driver.Start();
        Engine::Runtime::RunUntil([&] { return run->IsFinished() && driver.ScriptDone(); }, 600);
        ASSERT_TRUE(run->IsFinished()) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(run->Result().isWin, win);
        EXPECT_EQ(run->Result().roomReached, 1);
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "the menu closed again";
    }
}

TEST_F(LevelRunTest, TheDeveloperMenusGameSpeedRunsTheRestOfTheLevelAtThatSpeed)
{
    Brimrock::Headless::UiDriverOptions ui;
    ui.ua = {"Скорость игры=0.5"};
    Brimrock::Headless::UiDriver driver(ui, [](const std::string&) {}, [](const std::string&) {});
    ASSERT_TRUE(driver.Load());
    EXPECT_FALSE(driver.HasPlayingCommands()) << "the run still picks its own cards";
    StartRun(FirstPlainLocation());
    driver.Start();
    Engine::Runtime::RunUntil([&] { return driver.ScriptDone(); }, 10);
    ASSERT_TRUE(driver.ScriptDone());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
    const double gameTime = Engine::Time::ScaledTimeAsDouble();
    const double realTime = static_cast<double>(Engine::Time::UnscaledTime());
    Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
    ASSERT_TRUE(run->IsFinished());
    EXPECT_TRUE(run->Result().isWin);
    const double playedGame = Engine::Time::ScaledTimeAsDouble() - gameTime;
    const double playedReal = static_cast<double>(Engine::Time::UnscaledTime()) - realTime;
    // Half speed but for the slowed card offers (slower still) and their tweens back.
    EXPECT_LT(playedGame, 0.62 * playedReal);
    EXPECT_GT(playedGame, 0.3 * playedReal);
}

TEST_F(LevelRunTest, EveryEnemyOfTheRunIsAnEnemyManagerAndGoesWithTheRun)
{
    StartRun(FirstPlainLocation());
    Engine::Runtime::Run(60);

    const auto enemies = Engine::FindObjectsOfType<Brimrock::Character::EnemyManager>();
    EXPECT_FALSE(enemies.empty());
    EXPECT_EQ(enemies.size(), Hub().EnemyService()->Enemies().size()) << "every live enemy is an enemy manager";

    run.reset();
    Engine::Runtime::Step();
    EXPECT_TRUE(Engine::FindObjectsOfType<Brimrock::Character::EnemyManager>().empty()) << "the enemy service's game ended";
    EXPECT_TRUE(Engine::FindObjectsOfType<Brimrock::Character::HeroManager>().empty()) << "and the squad with it";
}

// Each room starts with the squad on its slots around the room's enter point, and the
// autopilot's goals come in the order of a room: the enemies, the box, the exit.
TEST_F(LevelRunTest, EachRoomPlacesTheSquadAtItsEntranceAndTheAutopilotWorksThroughIt)
{
    StartRun(FirstPlainLocation());
    auto squad = Hub().HeroesGroupService();
    int rooms = 0;
    int misplaced = 0;
    subscriptions.push_back(Hub().EventsService()->LevelEvents().RoomChanged()->Subscribe(
        [&](Brimrock::Level::LevelController* controller) {
            ++rooms;
            if (squad->AveragePosition() != controller->LevelEnterPoint()) ++misplaced;
            for (Brimrock::Character::ICharacterManager* hero : squad->Heroes()) {
                const Engine::Vector3 at = hero->Root()->GetTransform()->Position();
                const Engine::Vector3 slot = squad->GetHeroTargetPosition(hero);
                if (Engine::Vector2::Distance({at.x, at.z}, {slot.x, slot.z}) > 0.5f) ++misplaced;
            }
        }));
    using Goal = Brimrock::Headless::Autopilot::Goal;
    std::vector<Goal> goals;
    Engine::Runtime::RunUntil(
        [&] {
            const auto* pilot = Engine::FindObjectOfType<Brimrock::Headless::Autopilot>();
            const Goal goal = pilot ? pilot->CurrentGoal() : Goal::None;
            if (goal != Goal::None && (goals.empty() || goals.back() != goal)) goals.push_back(goal);
            return run->IsFinished();
        },
        36000);
    ASSERT_TRUE(run->IsFinished());
    EXPECT_EQ(rooms, 3);
    EXPECT_EQ(misplaced, 0);
    ASSERT_GE(goals.size(), 4u);
    EXPECT_EQ(goals.front(), Goal::Enemy);
    EXPECT_NE(std::find(goals.begin(), goals.end(), Goal::Loot), goals.end())
        << "the drops lying between waves are fetched";
    // The first room's box: a goal of its own unless the fight already took the squad onto it.
    EXPECT_GE(run->Result().rooms[0].boxesCaptured, 1) << "the first room's box";
    EXPECT_EQ(goals.back(), Goal::Exit);
    EXPECT_EQ(std::count(goals.begin(), goals.end(), Goal::Exit), 3) << "one exit a room";
}

// Same seed and same touches, same end state: an autopilot run, its recorded touches played
// back in its place and a second autopilot run agree; another seed differs.
TEST_F(LevelRunTest, TheEndStateRepeatsForTheSameSeedAndTouches)
{
    Brimrock::LevelRunOptions recording = FirstPlainLocation();
    recording.recordInput = true;
    const Outcome first = Play(7, recording);
    EXPECT_FALSE(first.touches.Empty());
    EXPECT_FALSE(first.spellsCast.empty()) << "the fight casts spells";

    Brimrock::LevelRunOptions replay = FirstPlainLocation();
    replay.playInput = first.touches;
    const Outcome played = Play(7, replay);
    EXPECT_TRUE(played.touches.Empty()) << "no autopilot while a script plays";
    EXPECT_EQ(played.hash, first.hash);

    const Outcome again = Play(7, recording);
    EXPECT_EQ(again.hash, first.hash);
    EXPECT_EQ(again.touches.ToJson(), first.touches.ToJson());

    EXPECT_NE(Play(8, FirstPlainLocation()).hash, first.hash);

    // A fight the squad loses, every hero killed: the same end again.
    Brimrock::LevelRunOptions losing = FirstPlainLocation();
    losing.zeroDamage = true;
    const Outcome lost = Play(0, losing);
    EXPECT_FALSE(run->Result().isWin);
    EXPECT_EQ(run->Result().rooms.at(0).heroesLost, 3);
    EXPECT_EQ(Play(0, losing).hash, lost.hash);

    Brimrock::LevelRunOptions pair = FirstPlainLocation();
    pair.deck = {"Knight", "Knight"};
    pair.clearAfter = 0.5f; // the switch keeps the run short
    EXPECT_EQ(Play(7, pair).squad, "squad: Knight, Knight") << "a deck of its own";
}

// Fights that once stalled until the frame cap, each for its own reason: a Knight left
// alone by a walk back the stick had cut short, a lone Frost whose needles flew out
// through a goblin a stride away, a lone Knight held at the engage distance from a boss
// that stands still. Each now plays to a result, won or lost with every hero fallen.
TEST_F(LevelRunTest, FightsThatOnceStalledPlayToAResult)
{
    const std::vector<std::string> frost{"Ranger", "Knight", "Frost", "Frost"};
    struct Case {
        int level;
        std::vector<std::string> deck;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{3, frost, 2}, Case{3, frost, 5}, Case{3, frost, 110}, Case{1, {"Frost", "Frost"}, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " " + List(c.deck) + " seed " + std::to_string(c.seed));
        Brimrock::LevelRunOptions options = FirstPlainLocation();
        options.level = c.level;
        options.deck = c.deck;
        Play(c.seed, options);
        ASSERT_TRUE(run->IsFinished());
        const Brimrock::LevelRunResult& result = run->Result();
        EXPECT_TRUE(result.isWin || result.heroes.empty()) << run->Summary();
    }
}

// The other locations play to their end with spells cast, and each repeats its end from
// the autopilot's recorded touches; the spells picked follow --spell-picks, cycling.
TEST_F(LevelRunTest, EveryLocationRepeatsItsEndWithSpellsFromItsRecordedTouches)
{
    // Each location with a seed in which every pick is cast in turn, so the casts follow
    // the cycle checked here.
    for (const auto& [location, seed] : {std::pair{2, 7u}, std::pair{3, 3u}}) {
        Brimrock::LevelRunOptions recording = FirstPlainLocation();
        recording.level = location;
        recording.recordInput = true;
        recording.spellPicks = {"Thunderbolt", "FrostNova"};
        const Outcome first = Play(seed, recording);
        EXPECT_EQ(run->Result().level, location);
        ASSERT_GE(first.spellsCast.size(), 2u) << "location " << location;
        for (std::size_t i = 0; i < first.spellsCast.size(); ++i)
            EXPECT_EQ(first.spellsCast[i], recording.spellPicks[i % 2]) << "location " << location;

        Brimrock::LevelRunOptions replay = recording;
        replay.recordInput = false;
        replay.playInput = first.touches;
        const Outcome played = Play(seed, replay);
        EXPECT_EQ(played.hash, first.hash) << "location " << location;
        EXPECT_EQ(played.spellsCast, first.spellsCast) << "location " << location;
    }
}

// The run's in-game screen, as the level moves through its rooms: the strip turns each
// room active then completed, the last room's final mark gives way once it is entered,
// the stars show what the level has won at each cleared room, the run coins count the
// level's coins, the character counts follow the squad and the mana bar follows the
// squad's charge.
// Room 1 of location 1 as a person sees it from above: each floor and wall tile of its map
// in its kind's colour where nothing stands on it, the heroes as blue discs and the enemies
// as red ones where they are.
TEST_F(LevelRunTest, TheFirstRoomIsPicturedFromAboveTileByTileWithItsHeroesAndEnemies)
{
    StartRun(FirstPlainLocation());
    auto enemies = Hub().EnemyService();
    Engine::Runtime::RunUntil([&] { return enemies && !enemies->Enemies().empty() && Engine::Time::FrameCount() > 120; }, 1200);
    ASSERT_FALSE(enemies->Enemies().empty());

    Engine::SnapshotOptions options;
    options.drawOverlays = false;
    options.drawGrid = false;
    options.drawLegend = false;
    const Engine::SnapshotFrame frame = Engine::SceneSnapshot::TopDownFrame(options);
    const auto picture = Engine::SceneSnapshot::Capture(options);
    auto at = [&](const Engine::Vector3& world) {
        const Engine::Vector2 p = frame.ToImage(world);
        // Textures keep their bottom row first.
        return picture->GetPixel32(static_cast<int>(p.x), picture->Height() - 1 - static_cast<int>(p.y));
    };

    // What moves, to be left out of the tile checks.
    std::vector<Engine::Vector3> busy;
    for (Engine::GameObject* go : Engine::GameObject::AllLive())
        if (auto* style = go->GetComponent<Engine::SnapshotStyle>(); style && go->ActiveInHierarchy() &&
                                                                     style->tier >= Engine::SnapshotTier::Item)
            busy.push_back(go->GetTransform()->Position());
    auto free = [&](float x, float z) {
        return std::none_of(busy.begin(), busy.end(), [&](const Engine::Vector3& p) {
            return std::abs(p.x - x) < 1.3f && std::abs(p.z - z) < 1.3f;
        });
    };

    Engine::GameObject* container = Engine::GameObject::Find(Brimrock::Level::BlockyLevel::ContainerName);
    ASSERT_NE(container, nullptr);
    const auto map = Engine::File::TryReadAllText(BrimTest::ContentDir() + "/Resources/Data/RoomsData/Maps/Location1_Room1.json");
    ASSERT_TRUE(map);
    Engine::Json::Value tiles;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(*map, tiles, error)) << error;
    // The kind seen from above in each cell: a wall over the floor under it.
    std::map<std::pair<int, int>, std::string> top;
    for (const auto& tile : tiles["tiles"]) {
        const std::string name = tile["name"].get<std::string>();
        auto& seen = top[{tile["x"].get<int>(), tile["z"].get<int>()}];
        if (name == "Wall" || name == "Floor") { if (seen != "Wall") seen = name; }
        else seen = "other";
    }
    const std::map<std::string, Engine::Color32> colours{{"Floor", Engine::Color32(61, 79, 64, 255)},
                                                         {"Wall", Engine::Color32(148, 140, 128, 255)}};
    int checked = 0;
    for (const auto& [cell, kind] : top) {
        auto colour = colours.find(kind);
        if (colour == colours.end()) continue;
        const Engine::Vector3 centre =
            container->GetTransform()->TransformPoint({cell.first + 0.5f, 0.0f, cell.second + 0.5f});
        if (!free(centre.x, centre.z)) continue;
        const Engine::Color32 seen = at(centre);
        EXPECT_TRUE(std::abs(seen.r - colour->second.r) <= 3 && std::abs(seen.g - colour->second.g) <= 3 &&
                    std::abs(seen.b - colour->second.b) <= 3)
            << kind << " at " << cell.first << ", " << cell.second << ": " << int(seen.r) << " " << int(seen.g) << " "
            << int(seen.b);
        ++checked;
    }
    EXPECT_GT(checked, 60) << "most of the room is empty floor and wall this early";

    // A disc around each character: most of the points half its radius off its centre
    // take its side's hue.
    auto disc = [&](Brimrock::Character::ICharacterManager* character, auto hue) {
        const Engine::Vector3 c = character->SkinHandler()->SkinRoot()->Position();
        int matching = 0;
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785f;
            matching += hue(at(c + Engine::Vector3(std::cos(a), 0.0f, std::sin(a)) * 0.2f)) ? 1 : 0;
        }
        return matching;
    };
    auto blue = [](Engine::Color32 p) { return p.b > 200 && p.r < 120 && p.g < 190; };
    auto red = [](Engine::Color32 p) { return p.r > 200 && p.g < 110 && p.b < 110; };
    auto squad = Hub().HeroesGroupService();
    ASSERT_FALSE(squad->Heroes().empty());
    for (auto* hero : squad->Heroes()) EXPECT_GE(disc(hero, blue), 4) << "a hero's disc is blue";
    for (auto* enemy : enemies->Enemies()) {
        if (!enemy->StatsHandler()->IsDead()) {
            EXPECT_GE(disc(enemy, red), 4) << "an enemy's disc is red";
        }
    }
}

TEST_F(LevelRunTest, TheInGameScreenFollowsTheRun)
{
    StartRun(FirstPlainLocation());
    Engine::GameObject* screen = run->Screen();
    ASSERT_NE(screen, nullptr);
    auto* strip = screen->GetComponentInChildren<Brimrock::Ui::LocationProgress>(true);
    auto* stars = screen->GetComponentInChildren<Brimrock::Ui::StarsHandler>(true);
    auto* coins = screen->GetComponentInChildren<Brimrock::Ui::MoneyLoot>(true);
    auto* mana = screen->GetComponentInChildren<Brimrock::Ui::UltimateBar>(true);
    ASSERT_TRUE(strip && stars && coins && mana);
    ASSERT_EQ(strip->Rooms().size(), 3u);

    // "room-changed 0: 1 0 0 final", ... as each event finds the items.
    std::vector<std::string> seen;
    auto snapshot = [&](const char* event, Brimrock::Level::LevelController* level) {
        std::string line = std::string(event) + " " + std::to_string(level->CurrentRoomIndex()) + ":";
        for (const auto& item : strip->Rooms()) line += " " + std::to_string(item->GetState());
        if (strip->Rooms().back()->final->ActiveSelf()) line += " final";
        seen.push_back(line);
    };
    // Stars as shown one frame after each cleared room (the handler hears the room first).
    std::vector<std::pair<int, int>> starsShown; // (filled, the level's progress)
    auto& level = Hub().EventsService()->LevelEvents();
    subscriptions.push_back(level.RoomChanged()->Subscribe([&](Brimrock::Level::LevelController* l) { snapshot("changed", l); }));
    subscriptions.push_back(level.RoomFinished()->Subscribe([&](Brimrock::Level::LevelController* l) {
        snapshot("finished", l);
        const Engine::Handle<Brimrock::Level::LevelController> live(l);
        Engine::MainThread::Post([&, live] {
            int filled = 0;
            for (const auto& star : stars->Stars()) filled += star->IsShown() ? 1 : 0;
            starsShown.emplace_back(filled, live ? live->ProgressionController()->GetProgress() : -1);
        });
    }));
    // A few times a second the HUD's labels are looked at: none may cover another.
    std::set<std::string> overlaps;
    const auto overlapCheck = Engine::Runtime::AddSystem(Engine::FramePhase::EndOfFrame, 2500, "test.overlaps", [&] {
        if (Engine::Time::FrameCount() % 20 != 0) return;
        for (std::string& line : BrimTest::OverlappingLabels()) overlaps.insert(std::move(line));
    });
    Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
    Engine::Runtime::RemoveSystem(overlapCheck);
    ASSERT_TRUE(run->IsFinished());
    for (const std::string& line : overlaps) ADD_FAILURE() << "labels cover each other: " << line;

    EXPECT_EQ(seen, (std::vector<std::string>{"changed 0: 1 0 0 final", "finished 0: 2 0 0 final", "changed 1: 2 1 0 final",
                                              "finished 1: 2 2 0 final", "changed 2: 2 2 1", "finished 2: 2 2 2"}));
    ASSERT_EQ(starsShown.size(), 3u);
    for (const auto& [filled, progress] : starsShown) EXPECT_EQ(filled, progress);
    EXPECT_EQ(starsShown.back().first, 5) << "every box captured";
    EXPECT_EQ(coins->moneyWidget->MoneyCount(), run->Result().levelCoins);
    auto* counter = screen->GetComponentInChildren<Brimrock::Ui::CharactersCounter>(true);
    EXPECT_EQ(counter->GetComponent<Engine::Text>()->text, "Heroes: 3 / 3\nEnemies: 0 / 0") << "the default party of three";
    EXPECT_TRUE(mana->GetGameObject()->ActiveSelf()) << "the content turns the skills panel on";
    // The bar as the last room left the spell controller's.
    const Brimrock::LevelRunRoom& last = run->Result().rooms.back();
    EXPECT_FLOAT_EQ(mana->progressBar->Progress(), last.mana);
    EXPECT_FLOAT_EQ(mana->progressBar->maxProgressValue, last.maxMana);
    EXPECT_EQ(mana->vfx->ActiveSelf(), last.mana >= last.maxMana);
}

namespace {

Brimrock::Combat::SpellsControllerBase* LiveSpells()
{
    auto* level = Brimrock::Services::ServicesHub::Instance().LevelService()->ActiveLevelController();
    return level ? dynamic_cast<Brimrock::Combat::SpellsControllerBase*>(level->UltimateController()) : nullptr;
}

} // namespace

// A full bar under the real screen: the offer opens over the battle with the bar's
// full-charge effect on, slows the game to 0.3 in half a second of real time, and a
// finger's tap on a tile (nothing may cover it) casts that spell, empties the bar and
// gives the game its speed back.
TEST_F(LevelRunTest, AFullManaBarOpensTheSpellOfferWhichSlowsTheGameAndATapCastsThePickedSpell)
{
    Brimrock::LevelRunOptions options = FirstPlainLocation();
    options.pickCards = false; // the test's finger picks
    StartRun(options);
    Brimrock::LevelRunCardChoice* choice = run->CardChoice();
    ASSERT_TRUE(choice && choice->Presenter());
    Engine::GameObject* screen = run->Screen();
    auto* bar = screen->GetComponentInChildren<Brimrock::Ui::UltimateBar>(true);
    auto* effect = screen->GetComponentInChildren<Brimrock::Ui::UltimateVfx>(true);
    ASSERT_TRUE(bar && effect);
    std::vector<std::string> used;
    Brimrock::Combat::SpellsControllerBase* spells = LiveSpells();
    ASSERT_NE(spells, nullptr);
    subscriptions.push_back(spells->SpellUsed()->Subscribe(
        [&used](const Brimrock::Data::Spell::SpellBase* spell) { used.push_back(spell->Id()); }));
    // The screen's widgets start with the first frame.
    for (int frame = 0; frame < 5; ++frame) Engine::Runtime::Step();
    EXPECT_FALSE(choice->IsShown());

    std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService())->Cheats().FillUltimate();
    ASSERT_TRUE(choice->IsShown()) << "the full bar opened the offer";
    EXPECT_EQ(Hub().HeroesGroupService()->CardPopupType(), Brimrock::Ui::CardPopupType::Spells);
    EXPECT_TRUE(bar->vfx->ActiveSelf());
    EXPECT_TRUE(effect->vfx->IsPlaying());
    const auto tiles = choice->Presenter()->View()->CollectionUIViewCardItem->GetItems();
    ASSERT_EQ(tiles.size(), 2u) << "a one-shot and a permanent spell";
    for (int frame = 0; frame < 31; ++frame) Engine::Runtime::Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 0.3f);

    // The tile's owned card names the spell the pick casts.
    std::uint32_t picked = 0;
    subscriptions.push_back(Hub().EventsService()->LevelEvents().OnCardPicked()->Subscribe(
        [&picked](std::uint32_t id) { picked = id; }));
    const Brimrock::Headless::TapCheck tap =
        Brimrock::Headless::UiInspector::CheckTap("CollectionUIViewCardItem/#0/cardButton");
    ASSERT_TRUE(tap.ok) << tap.error;
    Brimrock::Headless::UiInspector::PlayTap(tap.point, 2);
    Engine::Runtime::RunUntil([&] { return !used.empty(); }, 600);
    ASSERT_NE(picked, 0u);
    const std::string spellId = Hub().HeroesGroupService()->Cards().at(picked).CardId;
    EXPECT_EQ(used, (std::vector<std::string>{spellId}));
    EXPECT_FALSE(choice->IsShown());
    EXPECT_FLOAT_EQ(spells->Progress(), 0.0f) << "the pick drained the bar";
    EXPECT_FALSE(bar->vfx->ActiveSelf());
    EXPECT_FALSE(effect->vfx->IsPlaying());
    for (int frame = 0; frame < 31; ++frame) Engine::Runtime::Step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f) << "the developer menu's speed";
}

// Without a script the run picks for itself, as a player would: the offer the full bar
// opens shows the next of its spells alone, and the autopick's finger taps it.
TEST_F(LevelRunTest, WithoutAScriptTheRunsOwnPickIsTheOneTileOfTheOfferAndIsCast)
{
    Brimrock::LevelRunOptions options = FirstPlainLocation();
    options.spellPicks = {"Swiftness", "Heal"};
    StartRun(options);
    Brimrock::LevelRunCardChoice* choice = run->CardChoice();
    ASSERT_TRUE(choice && choice->Presenter());
    std::vector<std::string> used;
    subscriptions.push_back(LiveSpells()->SpellUsed()->Subscribe(
        [&used](const Brimrock::Data::Spell::SpellBase* spell) { used.push_back(spell->Id()); }));
    for (int frame = 0; frame < 5; ++frame) Engine::Runtime::Step();
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService());
    for (const char* expected : {"Swiftness", "Heal"}) {
        SCOPED_TRACE(expected);
        used.clear();
        ua->Cheats().FillUltimate();
        ASSERT_TRUE(choice->IsShown());
        ASSERT_EQ(choice->Presenter()->View()->CollectionUIViewCardItem->Count(), 1);
        Engine::Runtime::RunUntil([&] { return !used.empty(); }, 600);
        EXPECT_EQ(used, (std::vector<std::string>{expected}));
        EXPECT_FALSE(choice->IsShown());
    }
}

// The autopilot's thumb waits while an offer covers the field: a press there would land
// on the offer, and the game would never steer by it again once the offer had gone.
TEST_F(LevelRunTest, TheAutopilotWaitsUnderAnOfferAndSteersAgainAfterThePick)
{
    Brimrock::LevelRunOptions options = FirstPlainLocation();
    options.pickCards = false;
    options.autopilot = false; // placed under the offer below
    StartRun(options);
    for (int frame = 0; frame < 120; ++frame) Engine::Runtime::Step(); // the first wave lands
    std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService())->Cheats().FillUltimate();
    ASSERT_TRUE(run->CardChoice()->IsShown());
    // A thumb that wants to steer at once: any enemy is farther than this.
    auto* pilot = Engine::GameObject::Create("Autopilot")->AddComponent<Brimrock::Headless::Autopilot>();
    pilot->engageDistance = 0.1f;
    for (int frame = 0; frame < 120; ++frame) {
        Engine::Runtime::Step(1.0 / 60.0);
        ASSERT_NE(pilot->CurrentGoal(), Brimrock::Headless::Autopilot::Goal::None);
        ASSERT_FALSE(pilot->IsFingerDown()) << "pressed under the offer at frame " << frame;
    }
    const Brimrock::Headless::TapCheck tap =
        Brimrock::Headless::UiInspector::CheckTap("CollectionUIViewCardItem/#0/cardButton");
    ASSERT_TRUE(tap.ok) << tap.error;
    Brimrock::Headless::UiInspector::PlayTap(tap.point, 2);
    auto* input = Engine::FindObjectOfType<Brimrock::Services::InputManager>();
    ASSERT_NE(input, nullptr);
    Engine::Runtime::RunUntil([&] { return input->IsPointerDown(); }, 1200);
    EXPECT_TRUE(input->IsPointerDown()) << "the game field holds the thumb's next press";
    Engine::Destroy(pilot->GetGameObject());
}

// A thumb that steers when an offer comes up leaves the stick, so the offer is answered
// before the squad walks on (through the exit of a cleared room, where the won window
// would open under the offer).
TEST_F(LevelRunTest, AnOfferThatComesUpUnderTheSteeringThumbLiftsIt)
{
    Brimrock::LevelRunOptions options = FirstPlainLocation();
    options.pickCards = false;
    options.autopilot = false; // placed below
    StartRun(options);
    for (int frame = 0; frame < 120; ++frame) Engine::Runtime::Step(); // the first wave lands
    auto* pilot = Engine::GameObject::Create("Autopilot")->AddComponent<Brimrock::Headless::Autopilot>();
    pilot->engageDistance = 0.1f;
    Engine::Runtime::RunUntil([&] { return pilot->IsFingerDown(); }, 300);
    ASSERT_TRUE(pilot->IsFingerDown());
    std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Hub().UaService())->Cheats().FillUltimate();
    ASSERT_TRUE(run->CardChoice()->IsShown());
    Engine::Runtime::Step(1.0 / 60.0);
    EXPECT_FALSE(pilot->IsFingerDown()) << "the thumb left the stick for the offer";
    EXPECT_NE(pilot->CurrentGoal(), Brimrock::Headless::Autopilot::Goal::None);
    Engine::Destroy(pilot->GetGameObject());
}

namespace {

// The level path over a copy of the kit that a test damages before the boot.
using DamagedKitRunTest = BrimTest::OnContentCopy<LevelRunTest>;

} // namespace

// Content numbers far outside what the game can play (or NaN, or a skin's hit collider of
// no size off the enemy layer) are refused by file and field, rooms with no ground to walk
// are played on the default map, and the level is still played to its end.
TEST_F(DamagedKitRunTest, HugeAndNaNContentNumbersAreRefusedByNameAndTheLevelStillFinishes)
{
    kit->Replace("Data/RoomsData/Data_Spawns.json", "\"count\": 3}", "\"count\": 1000000000}");
    kit->Replace("Prefabs/Locations/Forest/Forest_Wall.json", "\"size\": [1, 3, 1]", "\"size\": [9.2e18, 3, 1]");
    kit->Replace("Prefabs/Locations/Forest/Forest_Rock.json", "\"$type\": \"GameObject\",",
                 "\"$type\": \"GameObject\", \"position\": [1e12, 0, 0],");
    kit->Replace("Data/LevelsData/Locations/Location_1.json", "\"startDifficulty\": 1.0", "\"startDifficulty\": 1e10");
    kit->Replace("Data/LevelsData/Locations/Location_1.json", "\"endDifficulty\": 1.3", "\"endDifficulty\": \"NaN\"");
    kit->Replace("Prefabs/Enemies/Skins/Enemies_Skins_Goblin.json", "\"radius\": 0.4", "\"radius\": \"NaN\"");
    const std::string archer = "Prefabs/Enemies/Skins/Enemies_Skins_SkeletonArcher.json";
    kit->Replace(archer, "\"layer\": 8", "\"layer\": 0");
    kit->Replace(archer, "\"center\": [0, 0.9, 0], \"radius\": 0.4, \"height\": 1.8",
                 "\"center\": [0, 0, 0], \"radius\": 0, \"height\": 0");
    // No floor at all, and every tile piled in one cell.
    kit->ReplaceEvery("Data/RoomsData/Maps/Location1_Room1.json", R"(\{"name": "Floor"[^}]*\},\s*)", "");
    kit->ReplaceEvery("Data/RoomsData/Maps/Location1_Room2.json", R"("x": -?\d+, "y": -?\d+, "z": -?\d+)",
                      R"("x": 0, "y": 0, "z": 0)");
    const std::string goblin = "Data/Enemies/Infos/Data_Enemies_Infos_Goblin.json";
    const std::string coins = "\"coins\": ";
    const std::string text = kit->Read(goblin);
    const auto at = text.find(coins);
    ASSERT_NE(at, std::string::npos);
    kit->Write(goblin, text.substr(0, at) + coins + "2147483647" + text.substr(text.find_first_of(",}", at)));
    Engine::LogCapture capture;
    StartRun(FirstPlainLocation());
    Engine::Runtime::RunUntil([this] { return run->IsFinished(); }, 36000);
    const Brimrock::LevelRunResult& result = run->Result();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.isWin);
    EXPECT_EQ(result.rooms.size(), 3u);
    for (const auto& room : result.rooms) EXPECT_TRUE(room.baked) << room.mapPath;

    auto warned = [&capture](const std::vector<std::string>& mentions) {
        for (const auto& entry : capture.Entries()) {
            if (entry.type != Engine::LogType::Warning) continue;
            bool all = true;
            for (const auto& m : mentions) all = all && entry.message.find(m) != std::string::npos;
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(warned({"Data_Spawns.json", "SpawnWaves[0].count: 1e+09 is outside 0..1000; 0 is used"}));
    EXPECT_TRUE(warned({"Forest_Wall.json", "components[0].size: (9.2e+18, 3, 1) is outside +-10000 on an axis; (1, 1, 1) is used"}));
    EXPECT_TRUE(warned({"Forest_Rock.json", "position: (1e+12, 0, 0) is outside +-10000"}));
    EXPECT_TRUE(warned({"Location_1.json", "startDifficulty: 1e+10 is outside 0..1000; 1 is used"}));
    EXPECT_TRUE(warned({"Location_1.json", "endDifficulty: NaN is outside 0..1000; 1 is used"}));
    EXPECT_TRUE(warned({"Enemies_Skins_Goblin.json", "radius: NaN is outside 0..10000; 0.5 is used"}));
    EXPECT_TRUE(warned({"Data_Enemies_Infos_Goblin.json", "coins: 2.14748365e+09 is outside 0..100000; 0 is used"}));
    for (const char* field : {"layer: 0", "radius: 0", "height: 0"})
        EXPECT_TRUE(warned({"Enemies_Skins_SkeletonArcher.json", std::string("the hit collider's ") + field +
                                                                     " leaves the enemy out of reach of every shot"}))
            << field;
    for (const char* map : {"Location1_Room1", "Location1_Room2"})
        EXPECT_TRUE(warned({map, "has no walkable ground (its navigation mesh is empty); the default map is built"}))
            << map;
    ASSERT_EQ(result.rooms.size(), 3u);
    EXPECT_EQ(result.rooms[0].mapPath, "Data/RoomsData/SpecialMaps/DefaultMap");
    EXPECT_EQ(result.rooms[1].mapPath, "Data/RoomsData/SpecialMaps/DefaultMap");
    EXPECT_EQ(result.rooms[2].mapPath, "Data/RoomsData/Maps/Location1_Room3");
    EXPECT_GE(result.levelCoins, 0);
    ASSERT_TRUE(result.softCurrencyAfter.has_value());
    EXPECT_GE(*result.softCurrencyAfter, 0);
    // No error but the geo lookup's, which has no endpoint in the tests.
    for (const auto& entry : capture.Entries())
        if (entry.type == Engine::LogType::Error && entry.message.find("GeoService") == std::string::npos)
            ADD_FAILURE() << entry.message;
}
