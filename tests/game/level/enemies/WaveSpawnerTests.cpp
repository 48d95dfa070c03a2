// When the waves of a queue start: repeats, the kill rule, the wave timer, tutorial
// requests and the squad's death; and when the spawner reports every wave spawned,
// including rooms where a wave finds no place to spawn.
#include "engine/log/LogCapture.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/level/enemies/SmartSpawner.h"
#include "game/level/enemies/SpawnerWavesQueue.h"
#include "tests/game/level/enemies/EnemyDoubles.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

using namespace Brimrock::Level;
using Brimrock::Data::SpawnWave;
using EnemyTest::RunSeconds;
using EnemyTest::Wave;
using Engine::LogType;

namespace {

// Queues and spawners run against a test world whose door holds spawn requests until the test
// answers them. A test thus decides when an enemy appears or is refused, and time passes only
// through RunSeconds.
class WaveSpawnerTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        // The scheduler and the services are shared by the whole process. They are reset both
        // before and after a test, so a wave timer left running cannot fire in the next one.
        ResetProcessState();
    }
    void TearDown() override
    {
        // The queue is released before the scheduler and the services it ran with are reset.
        queue.reset();
        ResetProcessState();
        BrimTest::EngineTest::TearDown();
    }
    static void ResetProcessState()
    {
        Corvel::Scheduling::Scheduler::ResetForTests();
        Modules::General::Services::ResetForTests();
    }

    SpawnerWavesQueue& MakeQueue(const std::vector<SpawnWave>& waves)
    {
        // A new queue replaces the last one, but the world and its recorded requests stay. Tests
        // that build several queues clear the requests themselves.
        queue = SpawnerWavesQueue::Create(waves, [this] { ++mobSpawnedCalls; }, world.Environment());
        return *queue;
    }
    // Spawns the first wave and lets its enemies appear.
    std::vector<EnemyTest::ICharacterManager*> StartAndAppear()
    {
        // Spawning a wave only places requests at the door. The enemies exist once the door
        // answers, so requests and appearances can be checked apart.
        queue->SpawnCurrentWave(false);
        return world.door.AppearAll();
    }

    EnemyTest::World world;
    std::shared_ptr<SpawnerWavesQueue> queue;
    int mobSpawnedCalls = 0;
};

} // namespace

TEST_F(WaveSpawnerTest, RepeatTimesRunsAWaveThatManyTimesMore)
{
    SpawnWave repeated = Wave(1);
    repeated.repeatTimes = 2;
    SpawnWave once = Wave(1);
    once.repeatTimes = -3; // still once
    SpawnerWavesQueue& q = MakeQueue({repeated, once, Wave(2)});
    // The repeats are unrolled into the queue: 1 + 2 for the first wave, 1 for the second, whose
    // negative count is taken as 0, and 1 for the last make 5 entries.
    ASSERT_EQ(q.Queue().size(), 5u);

    std::vector<EnemyTest::ICharacterManager*> wave = StartAndAppear();
    // The first four entries hold one enemy each, so every kill clears a wave and moves the index
    // on by one.
    for (int expected = 1; expected <= 4; ++expected) {
        ASSERT_EQ(wave.size(), 1u);
        q.RemoveCharacter(wave[0]);
        EXPECT_EQ(q.CurrentWaveIndex(), expected);
        wave = world.door.AppearAll();
    }
    EXPECT_EQ(wave.size(), 2u); // the last wave
    // The door keeps every request made, answered or not: four waves of one enemy and the last of
    // two make 6.
    EXPECT_EQ(world.door.enemyRequests.size(), 6u);
}

TEST_F(WaveSpawnerTest, TheKillRuleStartsTheNextWaveWhenFewEnoughAreLeft)
{
    struct Case {
        const char* name;
        int percent;
        int count;
        std::size_t appearing;
        int advancesAtRemoval; // 1-based
    };
    // The next wave starts once the enemies left are at most (100 - percent) % of the configured
    // count. At 50 % of 4 the limit is 2, reached at the second removal. At 0 % the limit is 4,
    // which holds from the start, yet the wave still waits for a first removal.
    const std::vector<Case> cases = {
        {"100: at the last removal", 100, 4, 4, 4},
        {"0: at the first removal", 0, 4, 4, 1},
        {"50 of 4: when two are left", 50, 4, 4, 2},
        // 25 % of the configured 4 is 1; of the 2 that appeared it would be 0.5.
        {"the configured count counts, not the enemies placed", 75, 4, 2, 1},
    };
    for (const Case& c : cases) {
        // The cases share one door, so the requests of the case before must go or the counts below
        // would include them.
        world.door.enemyRequests.clear();
        SpawnWave first = Wave(c.count);
        first.percentToStartNextWave = c.percent;
        SpawnerWavesQueue& q = MakeQueue({first, Wave(1)});
        q.SpawnCurrentWave(false);
        ASSERT_EQ(world.door.enemyRequests.size(), static_cast<std::size_t>(c.count)) << c.name;
        const auto wave = world.door.Appear(c.appearing);
        for (std::size_t removal = 1; removal <= wave.size(); ++removal) {
            q.RemoveCharacter(wave[removal - 1]);
            const bool advanced = static_cast<int>(removal) >= c.advancesAtRemoval;
            EXPECT_EQ(q.CurrentWaveIndex(), advanced ? 1 : 0) << c.name << ", removal " << removal;
            // The loop stops at the advance, so the count below is taken right then: the wave's
            // own requests plus one for the next wave.
            if (advanced) break;
        }
        // The next wave was asked for once.
        EXPECT_EQ(world.door.enemyRequests.size(), static_cast<std::size_t>(c.count) + 1) << c.name;
    }
}

TEST_F(WaveSpawnerTest, AWaveWithoutTheKillRuleWaitsForItsTimer)
{
    SpawnWave timed = Wave(1);
    // With the kill rule off, clearing the wave is not enough: the index stays at 0 until the 2 s
    // timer has run out.
    timed.enablePercent = false;
    timed.enableTime = true;
    timed.timeToStartNextWave = 2.0f;
    SpawnerWavesQueue& q = MakeQueue({timed, Wave(1)});
    const auto wave = StartAndAppear();
    q.RemoveCharacter(wave[0]);
    EXPECT_EQ(q.CurrentWaveIndex(), 0);
    RunSeconds(2.1f);
    EXPECT_EQ(q.CurrentWaveIndex(), 1);
}

TEST_F(WaveSpawnerTest, WithTimeAndKillsTheFirstToComeWinsAndTheOtherDoesNothing)
{
    SpawnWave both = Wave(2);
    both.enableTime = true;
    both.timeToStartNextWave = 2.0f;
    SpawnWave second = Wave(1);
    second.enableTime = true;
    // This timer is far longer than the test, so a move to index 2 could come only from the first
    // wave's timer or kills.
    second.timeToStartNextWave = 100.0f;

    // Kills first: the timer of the wave that was left does nothing when it fires.
    {
        SpawnerWavesQueue& q = MakeQueue({both, second, Wave(1)});
        const auto wave = StartAndAppear();
        q.RemoveCharacter(wave[0]);
        q.RemoveCharacter(wave[1]);
        EXPECT_EQ(q.CurrentWaveIndex(), 1);
        // These 2.5 s go past the first wave's 2 s timer. If it still acted after the kills had
        // won, it would push the queue to index 2 and request a fourth enemy.
        RunSeconds(2.5f);
        EXPECT_EQ(q.CurrentWaveIndex(), 1);
        EXPECT_EQ(world.door.enemyRequests.size(), 3u);
    }
    // The timer first: the kills of the wave that was left start nothing.
    world.door.enemyRequests.clear();
    {
        SpawnerWavesQueue& q = MakeQueue({both, second, Wave(1)});
        const auto wave = StartAndAppear();
        RunSeconds(2.5f);
        EXPECT_EQ(q.CurrentWaveIndex(), 1);
        // These enemies belong to the wave already left. The current wave has a kill rule of its
        // own, and their deaths must not count toward it.
        q.RemoveCharacter(wave[0]);
        q.RemoveCharacter(wave[1]);
        EXPECT_EQ(q.CurrentWaveIndex(), 1);
        EXPECT_EQ(world.door.enemyRequests.size(), 3u);
    }
}

TEST_F(WaveSpawnerTest, AnEventWaveWaitsForItsRequestWhichMayNameAnyIndex)
{
    SpawnWave byEvent = Wave(1);
    byEvent.startByEvent = true;
    SpawnerWavesQueue& q = MakeQueue({Wave(1), byEvent, Wave(1)});
    const auto first = StartAndAppear();
    q.RemoveCharacter(first[0]);
    // Reached by kills, the event wave stays unspawned.
    EXPECT_EQ(q.CurrentWaveIndex(), 1);
    // The index has moved to the event wave, but the one request is still that of the first wave.
    // Reaching a wave and spawning it are separate steps here.
    EXPECT_EQ(world.door.enemyRequests.size(), 1u);

    auto& level = world.events->LevelEvents();
    level.RequestEnemyWave(1);
    EXPECT_EQ(world.door.enemyRequests.size(), 2u);
    // An earlier index is spawned again.
    level.RequestEnemyWave(0);
    EXPECT_EQ(q.CurrentWaveIndex(), 0);
    EXPECT_EQ(world.door.enemyRequests.size(), 3u);
    // An index past the queue spawns nothing, and nothing moves the queue afterwards.
    level.RequestEnemyWave(7);
    // The index takes the requested value even though the queue has only 3 waves, so code that
    // reads it cannot assume it names an entry.
    EXPECT_EQ(q.CurrentWaveIndex(), 7);
    // The enemies still due from the two earlier requests appear and die here. Both waves have
    // been left, so their kills do not move the index.
    for (auto* enemy : world.door.AppearAll()) q.RemoveCharacter(enemy);
    EXPECT_EQ(q.CurrentWaveIndex(), 7);
    EXPECT_EQ(world.door.enemyRequests.size(), 3u);
}

TEST_F(WaveSpawnerTest, TheLastWaveIsNeverLeftAndItsFirstEnemyMarksTheQueueSpawned)
{
    SpawnWave last = Wave(2);
    last.enableTime = true;
    last.timeToStartNextWave = 1.0f;
    SpawnerWavesQueue& q = MakeQueue({Wave(1), last});
    const auto first = StartAndAppear();
    EXPECT_FALSE(q.AllMobsSpawned());
    q.RemoveCharacter(first[0]);
    ASSERT_EQ(q.CurrentWaveIndex(), 1);
    EXPECT_FALSE(q.AllMobsSpawned());

    const auto lastWave = world.door.Appear(1);
    // One of the wave's two enemies is enough to set the flag. It says that the last wave has
    // begun to appear, not that all its enemies are there.
    EXPECT_TRUE(q.AllMobsSpawned());
    // The callback runs once for each enemy that appears: one from the first wave and one so far
    // from the last.
    EXPECT_EQ(mobSpawnedCalls, 2);
    world.door.AppearAll();
    // The last wave's 1 s timer runs out here. With no wave to follow, the index must stay at 1
    // and no further request may be made.
    RunSeconds(1.5f);
    q.RemoveCharacter(lastWave[0]);
    EXPECT_EQ(q.CurrentWaveIndex(), 1);
    EXPECT_EQ(world.door.enemyRequests.size(), 3u);
}

TEST_F(WaveSpawnerTest, AClearedWaveIsAnnouncedWithItsListIndex)
{
    std::vector<int> cleared;
    auto subscription = world.events->CharacterEvents().OnEnemiesWaveCleared()->Subscribe(
        [&cleared](int wave) { cleared.push_back(wave); });
    SpawnerWavesQueue& q = MakeQueue({Wave(2), Wave(1)});
    const auto first = StartAndAppear();
    q.RemoveCharacter(first[0]);
    EXPECT_TRUE(cleared.empty());
    q.RemoveCharacter(first[1]);
    // The last wave is announced when it is cleared too, although the queue does not move on from
    // it.
    q.RemoveCharacter(world.door.AppearAll()[0]);
    EXPECT_EQ(cleared, (std::vector<int>{0, 1}));
    subscription->Dispose();
}

TEST_F(WaveSpawnerTest, ADeadSquadPausesTheWaveTimersAndARevivalResumesThem)
{
    SpawnWave timed = Wave(1);
    timed.enablePercent = false;
    timed.enableTime = true;
    timed.timeToStartNextWave = 2.0f;
    Brimrock::Data::SpecialSpawnWave special;
    special.timeToStartNextWave = 2.0f;
    auto pattern = std::make_shared<Brimrock::Data::SpawnPattern>();
    pattern->levelSize = Brimrock::Data::RoomSize::S;
    pattern->maxRoomNumber = 9;
    pattern->WavesQueues = {{{timed, Wave(1)}}};
    pattern->SpecialSpawnWaves = {special, special};
    world.patterns->spawnPatterns = {pattern};

    SmartSpawner spawner(world.Environment());
    spawner.StartSpawn();
    ASSERT_EQ(spawner.WavesQueues().size(), 1u);
    SpawnerWavesQueue& q = *spawner.WavesQueues()[0];
    // Half of the 2 s timer runs before the squad dies. The 5 s of the pause do not count, and
    // after the revival 0.8 s bring it to 1.8 s and another 0.4 s to 2.2 s. A timer started afresh
    // would stand at only 1.2 s and not fire.
    RunSeconds(1.0f);
    spawner.Deactivate();
    RunSeconds(5.0f);
    EXPECT_EQ(q.CurrentWaveIndex(), 0);
    EXPECT_EQ(spawner.SpecialWavesQueue()->CurrentWaveIndex(), 0);

    // The health-restore event is what resumes the timers, and it does so even without naming a
    // character.
    world.events->CharacterEvents().HpRestore(nullptr);
    RunSeconds(0.8f);
    EXPECT_EQ(q.CurrentWaveIndex(), 0);
    RunSeconds(0.4f);
    EXPECT_EQ(q.CurrentWaveIndex(), 1);
    EXPECT_EQ(spawner.SpecialWavesQueue()->CurrentWaveIndex(), 1);
}

TEST_F(WaveSpawnerTest, TheSpawnerIsAllSpawnedOnceEveryQueueReachedItsLastWave)
{
    auto pattern = std::make_shared<Brimrock::Data::SpawnPattern>();
    pattern->levelSize = Brimrock::Data::RoomSize::S;
    pattern->maxRoomNumber = 9;
    pattern->WavesQueues = {{{Wave(1)}}, {{}}, {{Wave(1), Wave(1)}}};
    world.patterns->spawnPatterns = {pattern};

    SmartSpawner spawner(world.Environment());
    spawner.StartSpawn();
    EXPECT_EQ(spawner.WavesQueues().size(), 2u); // the empty queue makes none
    EXPECT_FALSE(spawner.AllMobsSpawned());
    auto appeared = world.door.AppearAll();
    EXPECT_FALSE(spawner.AllMobsSpawned()); // the second queue is on its first wave
    // Both queues had one enemy appear, in queue order, so index 1 is the enemy of the two-wave
    // queue. Its death brings that queue to its last wave.
    spawner.RemoveCharacter(appeared[1]);
    world.door.AppearAll();
    EXPECT_TRUE(spawner.AllMobsSpawned());

    spawner.Dispose();
    // A disposed spawner reports false although it has no queues. Having none counts as all
    // spawned only after StartSpawn has run.
    EXPECT_FALSE(spawner.AllMobsSpawned());
    EXPECT_TRUE(spawner.WavesQueues().empty());
}

TEST_F(WaveSpawnerTest, ARoomWithoutAPatternOrWithoutEnemyWavesIsAllSpawnedAtOnce)
{
    SmartSpawner spawner(world.Environment());
    spawner.StartSpawn();
    EXPECT_EQ(spawner.Pattern(), nullptr);
    // Nothing will ever appear to set the flag later, so a room without a pattern has to report it
    // straight from StartSpawn.
    EXPECT_TRUE(spawner.AllMobsSpawned());

    auto pattern = std::make_shared<Brimrock::Data::SpawnPattern>();
    pattern->levelSize = Brimrock::Data::RoomSize::S;
    pattern->maxRoomNumber = 9;
    pattern->WavesQueues = {{{}}};
    world.patterns->spawnPatterns = {pattern};
    spawner.Dispose();
    spawner.StartSpawn();
    ASSERT_EQ(spawner.Pattern(), pattern);
    EXPECT_TRUE(spawner.AllMobsSpawned());
}

TEST_F(WaveSpawnerTest, AWaveThatFindsNoPlaceCountsAsSpawnedWithAWarning)
{
    // No floor at all: neither wave finds a tile.
    world.map = std::make_shared<EnemyTest::GridMap>(Engine::Rect(-20.0f, -20.0f, 40.0f, 40.0f));
    auto pattern = std::make_shared<Brimrock::Data::SpawnPattern>();
    pattern->levelSize = Brimrock::Data::RoomSize::S;
    pattern->maxRoomNumber = 9;
    pattern->WavesQueues = {{{Wave(3), Wave(2)}}};
    world.patterns->spawnPatterns = {pattern};

    // The capture has to exist before StartSpawn, because both waves fail and log their warnings
    // within that one call.
    Engine::LogCapture capture;
    SmartSpawner spawner(world.Environment());
    spawner.StartSpawn();
    EXPECT_TRUE(world.door.enemyRequests.empty());
    EXPECT_EQ(spawner.WavesQueues()[0]->CurrentWaveIndex(), 1); // the first wave's kill rule held at once
    // The second wave finds no place either. As the last wave it marks the queue spawned, so an
    // empty room does not wait for enemies that cannot come.
    EXPECT_TRUE(spawner.AllMobsSpawned());
    EXPECT_EQ(capture.Count(LogType::Warning), 2);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Wave 1 of 2 spawned nothing (no spawn position)"));
}

TEST_F(WaveSpawnerTest, AWaveWhoseMaskNamesNoEnemyKindCountsAsSpawned)
{
    SpawnWave unknown = Wave(2);
    unknown.mobTypes = static_cast<int>(Brimrock::Data::EnemyType::Troll);
    Engine::LogCapture capture;
    SpawnerWavesQueue& q = MakeQueue({unknown});
    q.SpawnCurrentWave(false);
    EXPECT_TRUE(world.door.enemyRequests.empty());
    EXPECT_TRUE(q.AllMobsSpawned());
    // The callback runs once for the whole wave here, not once for each of its two configured
    // enemies.
    EXPECT_EQ(mobSpawnedCalls, 1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "no enemy kind for its mask"));
}

// A refused enemy (its record cannot be loaded) will never be killed: the room must not
// wait for it.
TEST_F(WaveSpawnerTest, RefusedSpawnsCountAsSpawnedAndTheKillRuleIsJudgedAgain)
{
    SpawnerWavesQueue& q = MakeQueue({Wave(3), Wave(3), Wave(2)});
    q.SpawnCurrentWave(false);
    world.door.Refuse(2);
    EXPECT_EQ(q.CurrentWaveIndex(), 0) << "one spawn of the wave has not answered yet";
    world.door.Refuse(1);
    EXPECT_EQ(q.CurrentWaveIndex(), 1) << "every spawn refused: the next wave starts";

    // Mixed: the one that appeared is still waited for.
    const auto appeared = world.door.Appear(1);
    world.door.Refuse(2);
    EXPECT_EQ(q.CurrentWaveIndex(), 1);
    q.RemoveCharacter(appeared[0]);
    // The wave advances on this kill: two of its three spawns were refused, and the one enemy that
    // did appear is now dead.
    EXPECT_EQ(q.CurrentWaveIndex(), 2);

    world.door.Refuse(2);
    EXPECT_TRUE(q.AllMobsSpawned()) << "the last wave's refusals mark the queue all spawned";
    // Refusals run the callback as appearances do. Seven refused and one appeared match the 3 + 3
    // + 2 enemies of the queue.
    EXPECT_EQ(mobSpawnedCalls, 8);
}
