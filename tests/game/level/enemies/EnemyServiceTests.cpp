// The hub's enemy service over the content kit, with enemies assembled by the asset
// services around a test manager: the live list, the nearest enemy, attack priorities,
// the one-shot spawn position, the overkilled enemy's sink and destruction (also when a
// room change or the end of a game cuts in), and the developer health-bar switch.
#include "tests/support/GameSingletons.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/level/EnemyService.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/enemies/EnemyHealthBarAccess.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/game/level/enemies/EnemyFixture.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <limits>

using namespace Brimrock::Level;
using Brimrock::Character::ICharacterManager;
using EnemyTest::RunSeconds;
using EnemyTest::TestEnemy;
using ::testing::ElementsAre;

namespace EnemyTest {
// The health-bar handler a registered health-bar part adds.
class Bar final : public Engine::MonoBehaviour {};
} // namespace EnemyTest

BRIM_COMPONENT(EnemyTest::TestEnemy, "EnemyTest")
BRIM_COMPONENT(EnemyTest::Bar, "EnemyTest")

namespace {

// Each test runs against the service that the hub holds. Enemies are created through the helpers
// below, and every pre-destruction event is recorded, so a test can tell an enemy that was
// finished properly from one that was just removed.
class EnemyServiceTest : public EnemyTest::AssembledEnemiesTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the subscription begins and ends
        // while the event hub it belongs to is in use.
        AssembledEnemiesTest::SetUp();
        preDestroyed_ = Events().CharacterEvents().OnCharacterReadyForDestruction()->Subscribe(
            [this](ICharacterManager* enemy) { preDestroyed.push_back(enemy); });
    }
    void TearDown() override
    {
        preDestroyed_->Dispose();
        // The health-bar test registers callbacks that capture its local variables by reference.
        // Replacing them with an empty access keeps later tests from calling into a dead stack
        // frame.
        EnemyHealthBarAccess::Register({});
        AssembledEnemiesTest::TearDown();
    }
    static EnemyService& Service()
    {
        // A cast to a reference throws std::bad_cast when the hub holds another implementation, so
        // the wrong service stops the test here rather than giving a null later.
        return dynamic_cast<EnemyService&>(*Brimrock::Services::ServicesHub::Instance().EnemyService());
    }
    static TestEnemy* Spawn(const Engine::Vector3& position)
    {
        // The result is null when the spawn fails, so tests that go on to use the enemy should
        // assert on it first. The last argument, false, means that no spawned event is raised.
        return dynamic_cast<TestEnemy*>(Service().EnemySpawn("Goblin", position, false));
    }
    static void Overkill(ICharacterManager* enemy)
    {
        // The overkill goes through the event hub and not through a call on the service, so the
        // service's own subscription is tested as well.
        Events().CharacterEvents().OverkillCharacter(std::make_shared<OverkilledEventData>(enemy, true, false));
    }

    // Entries stand in the order the events came, which the ElementsAre checks rely on. The
    // pointers are only compared, since the enemies behind them may already be destroyed.
    std::vector<ICharacterManager*> preDestroyed;

private:
    Engine::DisposablePtr preDestroyed_;
};

} // namespace

TEST_F(EnemyServiceTest, TheNearestEnemyIsTheFirstOfEquallyNearOnes)
{
    EnemyService& service = Service();
    float distance = 0.0f;
    // With no enemies the distance is still written: it becomes the largest float and does not
    // keep the 0 it was given.
    EXPECT_EQ(service.GetNearestEnemy(Engine::Vector3::zero, distance), nullptr);
    EXPECT_EQ(distance, std::numeric_limits<float>::max());

    TestEnemy* a = Spawn({3.0f, 0.0f, 0.0f});
    TestEnemy* b = Spawn({0.0f, 0.0f, 3.0f}); // as near to the origin as a
    TestEnemy* c = Spawn({0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(a && b && c);
    EXPECT_THAT(service.Enemies(), ElementsAre(a, b, c));

    // Both a and b are 3 away. The tie goes to a, which comes first in the live list, so a later
    // enemy has to be strictly nearer to replace it.
    EXPECT_EQ(service.GetNearestEnemy(Engine::Vector3::zero, distance), a);
    EXPECT_FLOAT_EQ(distance, 3.0f);
    // From z = 4.5, c is 0.5 away, b is 1.5 away and a about 5.4, so the last enemy in the list
    // wins here.
    EXPECT_EQ(service.GetNearestEnemy({0.0f, 0.0f, 4.5f}, distance), c);
    EXPECT_FLOAT_EQ(distance, 0.5f);
}

TEST_F(EnemyServiceTest, AttackPrioritiesAccumulateAndGoWithTheRoom)
{
    EnemyService& service = Service();
    TestEnemy* a = Spawn({1.0f, 0.0f, 0.0f});
    TestEnemy* b = Spawn({2.0f, 0.0f, 0.0f});
    service.ChangeAttackPriority(a, 2.0f);
    // Changes add up: 2 - 5 = -3. If the second call replaced the first, the priority would be -5.
    service.ChangeAttackPriority(a, -5.0f);
    // A null enemy is accepted and leaves no entry behind, which is why the priority read for null
    // below is 0 and not 4.
    service.ChangeAttackPriority(nullptr, 4.0f);
    EXPECT_FLOAT_EQ(service.GetAttackPriority(a), -3.0f);
    EXPECT_FLOAT_EQ(service.GetAttackPriority(b), 0.0f);
    EXPECT_FLOAT_EQ(service.GetAttackPriority(nullptr), 0.0f);

    // The raw root pointer cannot be asked whether its object still exists, but a handle can, so
    // it is taken before the room change.
    const Engine::Handle<Engine::GameObject> root(a->Root());
    Events().LevelEvents().ChangeRoom(nullptr);
    EXPECT_TRUE(service.Enemies().empty());
    // The priorities are dropped together with the live list. An enemy without an entry reads as
    // 0, the same as b above, which never had one.
    EXPECT_FLOAT_EQ(service.GetAttackPriority(a), 0.0f);
    Engine::Runtime::Step();
    EXPECT_FALSE(root.IsAlive());
    EXPECT_TRUE(preDestroyed.empty()); // live enemies simply go
}

TEST_F(EnemyServiceTest, TheNextSpawnPositionMovesOnlyTheNextSpawn)
{
    EnemyService& service = Service();
    int spawnedEvents = 0;
    const auto id = Events().CharacterEvents().OnEnemiesSpawned().Add([&spawnedEvents](Engine::Object*) { ++spawnedEvents; });

    service.SetNextSpawnPosition(Engine::Vector3(7.0f, 0.0f, 7.0f));
    // The stored position overrides the (1, 0, 1) asked for here and is used up by this spawn, so
    // the next enemy lands on its own (2, 0, 2).
    TestEnemy* moved = Spawn({1.0f, 0.0f, 1.0f});
    TestEnemy* own = dynamic_cast<TestEnemy*>(service.EnemySpawn("Goblin", {2.0f, 0.0f, 2.0f}, true));
    ASSERT_TRUE(moved && own);
    EXPECT_EQ(moved->Root()->GetTransform()->Position(), Engine::Vector3(7.0f, 0.0f, 7.0f));
    EXPECT_EQ(own->Root()->GetTransform()->Position(), Engine::Vector3(2.0f, 0.0f, 2.0f));
    EXPECT_FALSE(service.NextSpawnPosition().has_value());
    EXPECT_EQ(spawnedEvents, 1); // only the spawn that asked for the event
    // The handler captures a local counter by reference, so it has to be removed before the test
    // returns.
    Events().CharacterEvents().OnEnemiesSpawned().Remove(id);
}

TEST_F(EnemyServiceTest, AnUnknownMobIdSpawnsNothing)
{
    Engine::LogCapture capture;
    // The caller gets null even though it asked for the spawned event, and the failure shows up as
    // a logged error.
    EXPECT_EQ(Service().EnemySpawn("Nobody", Engine::Vector3::zero, true), nullptr);
    EXPECT_TRUE(Service().Enemies().empty());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "The enemy entry 'Nobody' is not in the enemies record"));
}

// Imports append their rows: a later import of the same enemy is the one that counts.
TEST_F(EnemyServiceTest, TheNewestImportedRowOfAnEnemyAppliesAtSpawn)
{
    auto enemies = Brimrock::Data::DataHub::Instance().Enemies();
    ASSERT_NE(enemies, nullptr);
    auto row = [](const char* key, int hp) {
        Brimrock::Data::CharacterRemoteData data;
        data.key = key;
        data.hp = hp;
        data.atk = hp / 10;
        return data;
    };
    // The two Goblin rows have another enemy's row between them, so the search must go by key and
    // take the last match. The attack is an integer division: 222 / 10 gives 22, while the older
    // row would give 11.
    enemies->RemoteData() = {row("Goblin", 111), row("Troll", 999), row("Goblin", 222)};
    TestEnemy* goblin = Spawn(Engine::Vector3::zero);
    ASSERT_NE(goblin, nullptr);
    // The stats are read back from the enemy's record, loaded by its path, and not from the
    // spawned enemy: the spawn has written the imported row into that record.
    auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>(enemies->GetInfoPath("Goblin"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->baseStats.hp, 222);
    EXPECT_EQ(record->baseStats.atk, 22);
    // The rows belong to the DataHub singleton and would otherwise still be there for later
    // spawns.
    enemies->RemoteData().clear();
}

TEST_F(EnemyServiceTest, WithoutALiveLevelADelayedSpawnIsDropped)
{
    bool called = false;
    // The callback is not called at all, not even with null, so a caller must not wait for it as a
    // sign that the request is finished.
    Service().DelayedEnemySpawn(Engine::Vector3::zero, "Goblin", [&called](ICharacterManager*) { called = true; });
    RunSeconds(1.0f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(Service().Enemies().empty());
}

TEST_F(EnemyServiceTest, AnOverkilledEnemyLeavesAtOnceThenSinksAndIsDestroyedFiveSecondsLater)
{
    EnemyService& service = Service();
    TestEnemy* enemy = Spawn({4.0f, 0.0f, 0.0f});
    TestEnemy* other = Spawn({6.0f, 0.0f, 0.0f});
    auto* body = enemy->Root()->AddComponent<Engine::Rigidbody>();
    // Gravity is off, so the drop in height measured below comes from the sink and not from a
    // fall.
    body->useGravity = false;
    const Engine::Handle<Engine::GameObject> root(enemy->Root());

    Overkill(enemy);
    EXPECT_THAT(service.Enemies(), ElementsAre(other));
    // The corpse is counted as pending during the destroy delay and as sinking afterwards. It is
    // no longer in the live list in either phase.
    EXPECT_EQ(service.PendingSinkCount(), 1u);

    RunSeconds(0.9f);
    EXPECT_FALSE(enemy->blocked);
    EXPECT_EQ(service.SinkingCount(), 0u);
    RunSeconds(0.2f); // the destroy delay (1 s) is over: the sink starts
    EXPECT_TRUE(enemy->blocked);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(service.SinkingCount(), 1u);
    EXPECT_EQ(service.PendingSinkCount(), 0u);

    // About 3.1 s have passed since the overkill, so the sink is roughly halfway through its 4 s.
    // The height is checked as a range because it depends on the frame steps.
    RunSeconds(2.0f);
    const float height = root->GetTransform()->LocalPosition().y;
    EXPECT_LT(height, 0.0f);
    EXPECT_GT(height, -3.0f);
    // This brings the total to 4.8 s, just short of the 1 s delay plus 4 s of sinking, so the
    // corpse must still exist and no event may have been raised.
    RunSeconds(1.7f);
    EXPECT_TRUE(root.IsAlive());
    EXPECT_TRUE(preDestroyed.empty());

    RunSeconds(0.4f); // 4 s of sinking are over
    EXPECT_THAT(preDestroyed, ElementsAre(enemy));
    // The event comes first, and the root is checked after one more step. Listeners are therefore
    // told before the object is gone.
    Engine::Runtime::Step();
    EXPECT_FALSE(root.IsAlive());
    EXPECT_EQ(service.SinkingCount(), 0u);

    // An enemy the service does not hold changes nothing.
    Overkill(enemy);
    EXPECT_THAT(service.Enemies(), ElementsAre(other));
}

TEST_F(EnemyServiceTest, ARoomChangeFinishesTheCorpsesWaitingToSinkAndLetsSinkingOnesEnd)
{
    EnemyService& service = Service();
    TestEnemy* sinking = Spawn({1.0f, 0.0f, 0.0f});
    TestEnemy* waiting = Spawn({2.0f, 0.0f, 0.0f});
    TestEnemy* alive = Spawn({3.0f, 0.0f, 0.0f});
    const Engine::Handle<Engine::GameObject> sinkingRoot(sinking->Root());
    const Engine::Handle<Engine::GameObject> waitingRoot(waiting->Root());
    const Engine::Handle<Engine::GameObject> aliveRoot(alive->Root());

    Overkill(sinking);
    // These 1.2 s take the first corpse past its 1 s delay. The second is overkilled only
    // afterwards and is still waiting when the room changes.
    RunSeconds(1.2f);
    ASSERT_EQ(service.SinkingCount(), 1u);
    Overkill(waiting);
    ASSERT_EQ(service.PendingSinkCount(), 1u);

    Events().LevelEvents().ChangeRoom(nullptr);
    // The waiting corpse is reported within the room change itself. The living enemy is removed
    // without an event, and the sinking one is not reported yet.
    EXPECT_THAT(preDestroyed, ElementsAre(waiting));
    EXPECT_EQ(service.PendingSinkCount(), 0u);
    Engine::Runtime::Step();
    EXPECT_FALSE(waitingRoot.IsAlive());
    EXPECT_FALSE(aliveRoot.IsAlive());
    EXPECT_TRUE(sinkingRoot.IsAlive());

    // The corpse had already sunk for about 0.2 s, so 4 s more carry it past the end. Its sink
    // runs on across the room change and is reported after the waiting one.
    RunSeconds(4.0f);
    EXPECT_THAT(preDestroyed, ElementsAre(waiting, sinking));
    EXPECT_FALSE(sinkingRoot.IsAlive());
}

TEST_F(EnemyServiceTest, TheEndOfAGameDestroysEverythingAndTheNextGameSinksAgain)
{
    EnemyService& service = Service();
    TestEnemy* sinking = Spawn({1.0f, 0.0f, 0.0f});
    TestEnemy* alive = Spawn({2.0f, 0.0f, 0.0f});
    const Engine::Handle<Engine::GameObject> sinkingRoot(sinking->Root());
    const Engine::Handle<Engine::GameObject> aliveRoot(alive->Root());
    Overkill(sinking);
    RunSeconds(1.2f);

    // Unlike a room change, disposing the service does not let a sinking corpse finish: it is
    // destroyed along with the living enemies.
    service.Dispose();
    Engine::Runtime::Step();
    EXPECT_FALSE(sinkingRoot.IsAlive());
    EXPECT_FALSE(aliveRoot.IsAlive());
    EXPECT_EQ(service.SinkingCount(), 0u);
    EXPECT_TRUE(service.Enemies().empty());

    // The next game: with or without Initialize, a sink has its timer.
    for (bool initialize : {false, true}) {
        // The first pass reuses the disposed service as it is, and the second initializes it
        // again. In both, 5.3 s cover the 1 s delay and the 4 s of sinking.
        if (initialize) service.Initialize();
        TestEnemy* next = Spawn({1.0f, 0.0f, 0.0f});
        const Engine::Handle<Engine::GameObject> root(next->Root());
        Overkill(next);
        RunSeconds(5.3f);
        EXPECT_FALSE(root.IsAlive()) << initialize;
    }
}

TEST_F(EnemyServiceTest, TheHealthBarSwitchRefreshesTheBarsOnlyOnAChange)
{
    CharacterAssembly::Register(EnemyPart::HealthBar, [](EnemyAssembly& a) -> Engine::Component* {
        return a.root->AddComponent<EnemyTest::Bar>();
    });
    int shown = 0;
    std::vector<bool> switched;
    EnemyHealthBarAccess access;
    access.find = [](Engine::GameObject* root) -> Engine::Component* { return root->GetComponent<EnemyTest::Bar>(); };
    // Only calls that show a bar are counted; a call with false would leave the count as it is.
    access.show = [&shown](Engine::Component*, bool isShow) { shown += isShow ? 1 : 0; };
    access.setBarActive = [&switched](Engine::Component*, bool active, bool global) {
        EXPECT_TRUE(global);
        switched.push_back(active);
    };
    EnemyHealthBarAccess::Register(access);

    EnemyService& service = Service();
    TestEnemy* a = Spawn({1.0f, 0.0f, 0.0f});
    Spawn({2.0f, 0.0f, 0.0f});
    // The part is registered, yet a spawned enemy has no bar while the switch is off. This makes
    // the bar found after the switch proof that the service added it.
    ASSERT_EQ(a->Root()->GetComponent<EnemyTest::Bar>(), nullptr);

    EnemyTest::DebugTab tab;
    tab.healthBars = true;
    // Both enemies lack a bar, so each gets one, which is shown once and then set active: two
    // shows and two entries of true.
    service.OnSettingsUpdated(&tab);
    EXPECT_NE(a->Root()->GetComponent<EnemyTest::Bar>(), nullptr); // added where missing
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(switched, (std::vector<bool>{true, true}));

    service.OnSettingsUpdated(&tab); // the same value again
    EXPECT_EQ(switched.size(), 2u);

    tab.healthBars = false;
    // The bars are now found by the registered lookup, so none is added or shown again. Each is
    // only set inactive, which appends two entries of false.
    service.OnSettingsUpdated(&tab);
    EXPECT_EQ(shown, 2); // the bars exist now
    EXPECT_EQ(switched, (std::vector<bool>{true, true, false, false}));
}
