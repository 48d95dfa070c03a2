// The buff kinds on characters of the kit, applied through their buffs handlers. Ticks
// are driven step by step at the engine's 0.02 s physics step where the count of steps
// matters; the freeze timers run on engine frames.
#include "tests/game/combat/CombatFixture.h"

#include "engine/core/Objects.h"
#include "engine/content/Json.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/combat/buffs/BuffKinds.h"
#include "game/combat/buffs/BuffsHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace CombatTest {

namespace {

using namespace Brimrock::Combat;
using Brimrock::Character::EnemyMovementController;
using Brimrock::Character::HeroManager;
using Brimrock::Character::Stats;
using Brimrock::Services::Events::CharacterDamagedInfoPtr;
using Brimrock::Services::Events::DamageType;
using Engine::Vector3;

// The expected step counts in the tests below (13, 101, 501) come from dividing buff times by this
// value, so SetUp checks that it still equals the engine's own fixed step.
constexpr float Step = 0.02f;

class BuffKindsTest : public CombatTest {
protected:
    // Stops the test early if the engine's step changes, because the counted steps would then fail
    // with numbers that point at the buffs instead of at the step.
    void SetUp() override
    {
        CombatTest::SetUp();
        ASSERT_FLOAT_EQ(Engine::Time::FixedDeltaTime(), Step);
    }

    // Gives null when the character's handler is of another class. Callers use the result
    // unchecked, so a kit change that swaps the handler shows up as a null dereference in the
    // tests.
    static BuffsHandler* BuffsOf(ICharacterManager* character)
    {
        return dynamic_cast<BuffsHandler*>(character->BuffsHandler());
    }
    static AttackControllerBase* AttackOf(ICharacterManager* character)
    {
        return dynamic_cast<AttackControllerBase*>(character->AttackController());
    }
    // Meant for enemies only: a hero moved by a HeroNavMeshMovementController has no
    // EnemyMovementController to cast to. Hero tests use NavMeshMover() instead.
    static EnemyMovementController* MoverOf(ICharacterManager* enemy)
    {
        return dynamic_cast<EnemyMovementController*>(enemy->MovementController());
    }
    // Sets the character's base damage to `damage` with a stats source of the test's own.
    static void SetBaseDamage(ICharacterManager* character, int damage)
    {
        // The source carries only the difference to the present base damage, which may be
        // negative. The check afterwards confirms that one point of atk moves base damage by one.
        // An ASSERT leaves only this helper, so the calling test goes on after a failure.
        Stats extra;
        extra.atk = damage - character->StatsHandler()->GetBaseDamage();
        character->StatsHandler()->AddNewStatsSource(extra, true, "Test");
        ASSERT_EQ(character->StatsHandler()->GetBaseDamage(), damage);
    }
    // The hits published on `target` so far.
    std::vector<CharacterDamagedInfoPtr> HitsOn(ICharacterManager* target) const
    {
        // The returned vector holds its own pointers to the hit records and keeps them alive as
        // long as it lives. That matters to a test which watches whether a record is reused.
        std::vector<CharacterDamagedInfoPtr> on;
        std::copy_if(hits.begin(), hits.end(), std::back_inserter(on),
                     [target](const CharacterDamagedInfoPtr& hit) { return hit->Target() == target; });
        return on;
    }
    // Records (amount, type) of each health change published for `character` until the
    // returned listener is removed.
    auto RecordHealthOf(ICharacterManager* character, std::vector<std::pair<int, DamageType>>& changes)
    {
        // The callback writes into the caller's vector by reference, so the listener has to be
        // removed before that vector goes out of scope. Losses arrive as negative amounts: a hit
        // of 100 is recorded as -100.
        return Events().CharacterEvents().OnHealthChanged().Add(
            [character, &changes](int amount, int, Engine::Object* sender, bool, DamageType type) {
                if (Brimrock::Services::Events::IsSameObject(sender, character)) changes.emplace_back(amount, type);
            });
    }
    static std::size_t LinesWith(const Engine::LogCapture& capture, const std::string& text)
    {
        // The entries are held in a local so that begin and end belong to the same container.
        const auto entries = capture.Entries();
        return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&text](const Engine::LogEntry& e) {
            return e.message.find(text) != std::string::npos;
        }));
    }
};

// ---------------------------------------------------------------- speed

TEST_F(BuffKindsTest, AttackSpeedAddsUpPerApplicationAndItsCopiesNeverTakeItBack)
{
    ICharacterManager* hero = MakeHero("Knight");
    auto haste = std::make_shared<AttackSpeedBuff>();
    haste->percentage = 20;
    // An effect type left unset logs an error when the buff is applied, so tests that are not
    // about that error name one explicitly.
    haste->applyBuffVfxType = "None";
    BuffsOf(hero)->AddBuff(nullptr, haste);
    BuffsOf(hero)->AddBuff(nullptr, haste);
    EXPECT_EQ(BuffsOf(hero)->GetBuffCount("AttackSpeedBuff"), 2);
    // Two applications of 20 percent add up to 1 + 0.2 + 0.2 = 1.4. Compounding them would give
    // 1.44, well outside the tolerance.
    EXPECT_NEAR(AttackOf(hero)->AttackSpeedScaler(), 1.4f, 1e-5f);

    // Clear drops the buffs but not the speed they gave, so the scaler still reads 1.4 with no
    // buff held.
    BuffsOf(hero)->Clear();
    EXPECT_NEAR(AttackOf(hero)->AttackSpeedScaler(), 1.4f, 1e-5f);
    // The room's end is where the attack controller lets it go.
    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_FLOAT_EQ(AttackOf(hero)->AttackSpeedScaler(), 1.0f);
}

TEST_F(BuffKindsTest, MoveSpeedIsTakenBackWhenTheRoomEnds)
{
    HeroManager* hero = MakeHero("Knight");
    Engine::NavMeshAgent* agent = hero->NavMeshMover()->Agent();
    ASSERT_NE(agent, nullptr);
    // The agent's speed and the hero's base speed are read separately because the buff adds a
    // share of the base speed on top of whatever the agent has now.
    const float before = agent->speed;
    const float base = hero->NavMeshMover()->BaseHeroSpeed();
    auto spell = std::make_shared<MoveSpeedBuff>();
    spell->percentage = 25;
    spell->applyBuffVfxType = "None";

    // A lasting spell given again at each room start stays at one share.
    for (int room = 0; room < 3; ++room) {
        BuffsOf(hero)->AddBuff(nullptr, spell);
        // With 25 percent the agent gains a quarter of the base speed. If a room's end left some
        // of it behind, the second pass would already read above this value.
        EXPECT_NEAR(agent->speed, before + base * 0.25f, 1e-4f);
        Events().LevelEvents().FinishRoom(nullptr);
        EXPECT_NEAR(agent->speed, before, 1e-4f);
    }
}

TEST_F(BuffKindsTest, SpeedBuffsWithoutTheirEffectOrOnAMoverThatCannotLogAndGoOn)
{
    Engine::LogCapture capture;
    // The enemy's mover does not support the move speed buff, so this one character covers both
    // the missing effect type and the unsupported mover.
    ICharacterManager* troll = MakeEnemy("Troll");
    const float speed = troll->MovementController()->CurrentMovementSpeed();
    BuffsOf(troll)->AddBuff(nullptr, std::make_shared<MoveSpeedBuff>());
    BuffsOf(troll)->AddBuff(nullptr, std::make_shared<AttackSpeedBuff>());
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "[MoveSpeedBuff] not set applyBuffVfxType"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "[AttackSpeedBuff] not set applyBuffVfxType"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "[MoveSpeedBuff] the character's mover does not support it"));
    // The errors do not stop the application: both buffs are still held.
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 2);
    Events().LevelEvents().FinishRoom(nullptr);
    // Nothing was added to this mover, so the room's end must not subtract anything from it
    // either.
    EXPECT_FLOAT_EQ(troll->MovementController()->CurrentMovementSpeed(), speed);
}

// ---------------------------------------------------------------- stats

TEST_F(BuffKindsTest, AStatsBuffLeavesOnTheFirstStepAfterItsTime)
{
    // A buff time of 10 s is 500 steps of 0.02 s. The stats are still raised after step 500 and
    // fall back on step 501.
    ICharacterManager* troll = MakeEnemy("Troll");
    const int atk = troll->StatsHandler()->CurrentStats().atk;
    auto rage = std::make_shared<StatsBuff>();
    rage->stats.atk = 5;
    BuffsOf(troll)->AddBuff(nullptr, rage);
    ASSERT_EQ(troll->StatsHandler()->CurrentStats().atk, atk + 5);

    int removedAt = 0;
    // The loop runs a little past the expected step and stops at the first return to the old
    // value. If the buff never left, removedAt would stay 0 and the check below would say so.
    for (int step = 1; step <= 520 && removedAt == 0; ++step) {
        BuffsOf(troll)->Tick(Step);
        if (troll->StatsHandler()->CurrentStats().atk == atk) removedAt = step;
    }
    EXPECT_EQ(removedAt, 501);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
}

TEST_F(BuffKindsTest, ASecondStatsTemplateOnlyRefreshesTheHeldOne)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    const int atk = troll->StatsHandler()->CurrentStats().atk;
    auto first = std::make_shared<StatsBuff>();
    first->stats.atk = 5;
    // This template differs in both amount and time, so taking over either setting would be
    // visible below.
    auto second = std::make_shared<StatsBuff>();
    second->stats.atk = 50;
    second->buffTime = 1.0f;
    BuffsOf(troll)->AddBuff(nullptr, first);
    // 100 steps are 2 s, enough to have used up part of the first buff's 10 s before the second
    // application.
    for (int step = 0; step < 100; ++step) BuffsOf(troll)->Tick(Step);
    BuffsOf(troll)->AddBuff(nullptr, second);

    // The attack bonus stays at the first template's 5, neither replaced by 50 nor raised to 55.
    EXPECT_EQ(troll->StatsHandler()->CurrentStats().atk, atk + 5);
    ASSERT_EQ(BuffsOf(troll)->GetBuffCount(), 1);
    // The time is back at the held buff's own full 10 s, not the second template's 1 s.
    EXPECT_FLOAT_EQ(dynamic_cast<StatsBuff&>(*BuffsOf(troll)->Buffs()[0]).CurrentBuffTime(), 10.0f);
}

TEST_F(BuffKindsTest, AStatsBuffEndsWithTheRoomAndMultiplyAddsPercentagesOfTheBase)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    const Stats base = troll->StatsHandler()->CurrentStats();
    auto percent = std::make_shared<StatsBuff>();
    percent->applyType = StatsBuff::ApplyType::Multiply;
    // Under Multiply the number is a percentage of the base: 100 adds the whole base once more and
    // so doubles it.
    percent->stats.atk = 100;
    BuffsOf(troll)->AddBuff(nullptr, percent);
    EXPECT_EQ(troll->StatsHandler()->CurrentStats().atk, base.atk * 2);

    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_EQ(troll->StatsHandler()->CurrentStats().atk, base.atk);
}

// ---------------------------------------------------------------- damage over time

class DamageOverTimeTest : public BuffKindsTest {
protected:
    // The expected damage of the tests below rests on this sender: a base damage of 50 times the
    // burn's default coefficient of 0.18 gives 9 per tick.
    void SetUp() override
    {
        BuffKindsTest::SetUp();
        sender = MakeEnemy("Goblin", {1.0f, 0.0f, 1.0f});
        SetBaseDamage(sender, 50);
        burn = std::make_shared<DamageOverTimeBuff>();
        burn->damageType = DamageType::Fire;
    }
    ICharacterManager* sender = nullptr;
    std::shared_ptr<DamageOverTimeBuff> burn;
};

// The default lifetime of 2 s is 100 steps, and a tick falls due every 12.5 steps. The first
// therefore lands on step 13, eight fit into the lifetime, and the buff is gone on step 101.
TEST_F(DamageOverTimeTest, TicksNineFromTheThirteenthStepAndExpiresOnTheHundredAndFirstAfterEight)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    BuffsOf(troll)->AddBuff(sender, burn);
    std::vector<int> tickSteps;
    int expiredAt = 0;
    for (int step = 1; step <= 110; ++step) {
        // A tick is noticed by the growth of the hit list across a single Tick call, which ties
        // each hit to its step.
        const std::size_t before = HitsOn(troll).size();
        BuffsOf(troll)->Tick(Step);
        if (HitsOn(troll).size() > before) tickSteps.push_back(step);
        // Only the first step without the buff is kept; the loop goes on to step 110 so that a
        // tick after expiry would be counted as well.
        if (expiredAt == 0 && BuffsOf(troll)->GetBuffCount() == 0) expiredAt = step;
    }
    ASSERT_EQ(tickSteps.size(), 8u);
    EXPECT_EQ(tickSteps.front(), 13);
    EXPECT_EQ(expiredAt, 101);
    for (const auto& hit : HitsOn(troll)) {
        EXPECT_EQ(hit->Damage(), 9);
        EXPECT_EQ(hit->DamageType(), DamageType::Fire);
        EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(hit->Sender(), sender));
        EXPECT_EQ(hit->DamageObject, troll->Root());
    }
    // Eight ticks of 9 take 72 of the troll's 160 health.
    EXPECT_EQ(troll->StatsHandler()->Health(), 160 - 72);
}

TEST_F(DamageOverTimeTest, AReapplicationRestartsTheLifetimeButNotTheTickClock)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    BuffsOf(troll)->AddBuff(sender, burn);
    // 90 steps stop short of the 100-step lifetime, so the second application meets a burn that is
    // still held. Without it the burn would be gone on step 101; with it the burn outlives all 180
    // steps.
    for (int step = 0; step < 90; ++step) BuffsOf(troll)->Tick(Step);
    BuffsOf(troll)->AddBuff(sender, burn);
    for (int step = 0; step < 90; ++step) BuffsOf(troll)->Tick(Step);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 1);
    // 180 steps of one tick clock: a tick every 12.5 steps on average.
    EXPECT_EQ(HitsOn(troll).size(), 14u);
}

TEST_F(DamageOverTimeTest, AKillingTickIsFollowedByAHitOfNothingAndTheBuffsAreGone)
{
    ICharacterManager* goblin = MakeEnemy("Goblin");
    // The goblin has 40 health. Taking 31 leaves exactly the 9 that one tick deals, so the first
    // tick kills.
    Hit(goblin, 40 - 9);
    // Drops the preparing hit, so that only hits caused by the burn are counted.
    hits.clear();
    BuffsOf(goblin)->AddBuff(sender, burn);
    // 13 steps are just enough for the first tick.
    for (int step = 0; step < 13; ++step) BuffsOf(goblin)->Tick(Step);

    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    const auto on = HitsOn(goblin);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0]->Damage(), 9);
    EXPECT_EQ(on[0]->DamageType(), DamageType::Fire);
    // After the killing hit comes a second one with no damage and no type. Code that listens for
    // hits on this character has to expect it.
    EXPECT_EQ(on[1]->Damage(), 0);
    EXPECT_EQ(on[1]->DamageType(), DamageType::None);
    EXPECT_EQ(BuffsOf(goblin)->GetBuffCount(), 0);
    // 20 more steps would be enough for another tick if the burn had survived its holder's death.
    for (int step = 0; step < 20; ++step) BuffsOf(goblin)->Tick(Step);
    EXPECT_EQ(HitsOn(goblin).size(), 2u);
}

TEST_F(DamageOverTimeTest, ABurnThatEndedAndIsPutOnAgainNamesItsNewSender)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    ICharacterManager* second = MakeEnemy("Goblin", {3.0f, 0.0f, 3.0f});
    // A base damage of 100 gives 100 * 0.18 = 18 per tick against the first sender's 9, so the
    // amount alone tells whose damage is being dealt.
    SetBaseDamage(second, 100);
    BuffsOf(troll)->AddBuff(sender, burn);
    // 110 steps go past the expiry on step 101, so the burn has ended by itself before it is
    // applied again.
    for (int step = 0; step < 110; ++step) BuffsOf(troll)->Tick(Step);
    ASSERT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
    hits.clear();
    // The ended copy is the one re-armed for the second application.
    BuffsOf(troll)->AddBuff(second, burn);
    for (int step = 0; step < 30; ++step) BuffsOf(troll)->Tick(Step);
    const auto on = HitsOn(troll);
    ASSERT_FALSE(on.empty());
    for (const auto& hit : on) {
        EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(hit->Sender(), second));
        EXPECT_EQ(hit->Damage(), 18);
    }
}

TEST_F(DamageOverTimeTest, WithoutALiveSenderItDealsNothingAndSaysSoOnce)
{
    Engine::LogCapture capture;
    ICharacterManager* troll = MakeEnemy("Troll");
    // Two ways to lack a sender are covered: none given at all, and one that was alive at the
    // application but is destroyed before the first tick.
    BuffsOf(troll)->AddBuff(nullptr, burn);
    ICharacterManager* gone = MakeEnemy("Goblin", {8.0f, 0.0f, 8.0f});
    ICharacterManager* other = MakeEnemy("Troll", {6.0f, 0.0f, 6.0f});
    BuffsOf(other)->AddBuff(gone, burn);
    Engine::Destroy(gone->Root());
    Engine::Runtime::Run(1);

    // 60 steps cover four tick intervals. Two lines in total therefore mean one line per buff, not
    // one per tick.
    for (int step = 0; step < 60; ++step) {
        BuffsOf(troll)->Tick(Step);
        BuffsOf(other)->Tick(Step);
    }
    EXPECT_TRUE(HitsOn(troll).empty());
    EXPECT_TRUE(HitsOn(other).empty());
    EXPECT_EQ(LinesWith(capture, "[DamageOverTimeBuff] the buff has no live sender"), 2u);
}

// ---------------------------------------------------------------- chain

TEST_F(BuffKindsTest, AChainHitsTheHolderAndTheLivingEnemiesWithinItsDistanceNearestFirst)
{
    ICharacterManager* hero = MakeHero("Knight");
    SetBaseDamage(hero, 40);
    const Vector3 at{4.0f, 0.0f, 4.0f};
    // The enemies are spawned in an order that differs from their distance: 3, 2, 1 and 0.5 units
    // from the holder. A chain that followed spawn order would fail the order check.
    ICharacterManager* holder = SpawnEnemy("Troll", at);
    ICharacterManager* far = SpawnEnemy("Troll", at + Vector3{0.0f, 0.0f, 3.0f});
    ICharacterManager* two = SpawnEnemy("Troll", at + Vector3{2.0f, 0.0f, 0.0f});
    ICharacterManager* one = SpawnEnemy("Troll", at + Vector3{-1.0f, 0.0f, 0.0f});
    // The goblin would be the nearest target, but it is killed first, so it shows that the dead
    // are passed over.
    ICharacterManager* dead = SpawnEnemy("Goblin", at + Vector3{0.5f, 0.0f, 0.0f});
    ASSERT_TRUE(holder && far && two && one && dead);
    Hit(dead, 1000);
    ASSERT_TRUE(dead->StatsHandler()->IsDead());

    std::vector<ICharacterManager*> order;
    std::vector<int> amounts;
    // Amounts are recorded for every health change, the order only for the five listed enemies.
    // Anyone else losing health, the hero for instance, would show up as an extra amount.
    const auto listener = Events().CharacterEvents().OnHealthChanged().Add(
        [&](int amount, int, Engine::Object* sender, bool, DamageType type) {
            for (ICharacterManager* c : {holder, far, two, one, dead})
                if (Brimrock::Services::Events::IsSameObject(sender, c)) order.push_back(c);
            amounts.push_back(amount);
            EXPECT_EQ(type, DamageType::Lightning);
        });
    auto chain = std::make_shared<ChainBuff>();
    chain->damageType = DamageType::Lightning;
    BuffsOf(holder)->AddBuff(hero, chain);
    // Removed before the later applications, which are judged by the holder's health and the log
    // instead.
    Events().CharacterEvents().OnHealthChanged().Remove(listener);

    // The holder comes first, then the enemies at 1 and 2 units. The one at 3 units is out of
    // reach and keeps its full 160.
    EXPECT_EQ(order, (std::vector<ICharacterManager*>{holder, one, two}));
    // Each target loses 10, a quarter of the sender's base damage of 40.
    EXPECT_EQ(amounts, (std::vector<int>{-10, -10, -10}));
    EXPECT_EQ(far->StatsHandler()->Health(), 160);
    // The chain does its work inside AddBuff and is not held afterwards.
    EXPECT_EQ(BuffsOf(holder)->GetBuffCount(), 0);
    EXPECT_TRUE(HitsOn(one).empty()) << "a chain hit is no hit event";

    Engine::LogCapture capture;
    BuffsOf(holder)->AddBuff(nullptr, chain);
    BuffsOf(holder)->AddBuff(nullptr, chain);
    // Still 160 - 10 from the first chain: the two without a sender took nothing.
    EXPECT_EQ(holder->StatsHandler()->Health(), 150);
    // One line per chain that dealt nothing.
    EXPECT_EQ(LinesWith(capture, "[ChainBuff] the buff has no live sender"), 2u);
}

// ---------------------------------------------------------------- freeze

TEST_F(BuffKindsTest, AFreezeShattersOnTheNextHitWithATenthOfItAsFreezeDamage)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    std::vector<std::pair<int, DamageType>> changes;
    const auto listener = RecordHealthOf(troll, changes);
    BuffsOf(troll)->AddBuff(nullptr, std::make_shared<FreezeBuff>());
    // A freeze both stops the mover and blocks the attack, and the shatter has to undo both.
    EXPECT_TRUE(MoverOf(troll)->IsFrozen());
    EXPECT_TRUE(MoverOf(troll)->IsBlocked());
    EXPECT_TRUE(AttackOf(troll)->IsAttackBlockedFlag());

    Hit(troll, 100);
    Hit(troll, 20);
    Events().CharacterEvents().OnHealthChanged().Remove(listener);
    // The hit's own -100 comes first, then a tenth of it as freeze damage. The second hit stands
    // alone because the first one already ended the freeze.
    EXPECT_EQ(changes, (std::vector<std::pair<int, DamageType>>{
                           {-100, DamageType::None}, {-10, DamageType::Freeze}, {-20, DamageType::None}}));
    EXPECT_FALSE(MoverOf(troll)->IsFrozen());
    EXPECT_FALSE(AttackOf(troll)->IsAttackBlockedFlag());
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
}

TEST_F(BuffKindsTest, AFreezeWithoutAHitThawsAfterItsTimeAndAgainstAFrozenHolderAddsNothing)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto freeze = std::make_shared<FreezeBuff>();
    freeze->lifeTime = 0.5f;
    BuffsOf(troll)->AddBuff(nullptr, freeze);
    RunSeconds(0.3f);
    // Applied again 0.3 s into a freeze of 0.5 s. Had this restarted the timer, the thaw would
    // come at 0.8 s; the checks at 0.45 s and 0.6 s show that the first timer still decides.
    BuffsOf(troll)->AddBuff(nullptr, freeze);
    RunSeconds(0.15f);
    EXPECT_TRUE(MoverOf(troll)->IsFrozen());
    RunSeconds(0.15f);
    // (Over frames the enemy's behaviour owns the attack switch too, so only the mover is read.)
    EXPECT_FALSE(MoverOf(troll)->IsFrozen());
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
}

TEST_F(BuffKindsTest, AFreezeEndsWithTheRoomAndNeverReachesADestroyedHolder)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    BuffsOf(troll)->AddBuff(nullptr, std::make_shared<FreezeBuff>());
    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_FALSE(MoverOf(troll)->IsFrozen());
    const int health = troll->StatsHandler()->Health();
    Hit(troll, 50);
    // A freeze still waiting for a hit would add a tenth and take 55 in all.
    EXPECT_EQ(troll->StatsHandler()->Health(), health - 50) << "the shatter went with the room";

    // A freeze on a holder that goes without dying: its timer and hit subscription go too.
    ICharacterManager* goblin = MakeEnemy("Goblin", {2.0f, 0.0f, 2.0f});
    BuffsOf(goblin)->AddBuff(nullptr, std::make_shared<FreezeBuff>());
    Engine::Destroy(goblin->Root());
    // Nothing on the goblin can be read any more, so getting through these frames without a crash
    // is the check itself.
    RunSeconds(2.5f);
    SUCCEED();
}

// Both functions are static and need no character, so the test does without the fixture.
TEST(FreezeBuffEffect, TheIceGrowsByAQuarterOfTheModelAndSinksToTheGround)
{
    struct Case {
        Vector3 model, scale, local;
    };
    // Only the part of the model above 1 is scaled by a quarter, per axis: a model of 3 gives 1 +
    // (3 - 1) / 4 = 1.5. The position is worked out from the resulting effect scale, not from the
    // model, and moves only along y.
    for (const Case& c : {Case{Vector3::one, Vector3::one, Vector3::zero},
                          Case{{2, 2, 2}, {1.25f, 1.25f, 1.25f}, {0, -0.75f, 0}},
                          Case{{1, 3, 1}, {1, 1.5f, 1}, {0, -0.5f, 0}}}) {
        const Vector3 scale = FreezeBuff::EffectScale(c.model);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(FreezeBuff::EffectLocalPosition(scale), c.local);
    }
}

// ---------------------------------------------------------------- ice freeze

TEST_F(BuffKindsTest, IceStacksSlowDownOncePerStackAndEachTimerUndoesItsOwn)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto ice = std::make_shared<IceFreezeBuff>();
    ice->useComplexPercent = true;
    // Four applications against a limit of three stacks: the fourth adds neither a stack nor a
    // slow-down.
    for (int i = 0; i < 4; ++i) BuffsOf(troll)->AddBuff(nullptr, ice);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount("IceFreezeBuff"), 3);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 3u);
    // Each stack halves the attack speed of the one before: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_NEAR(AttackOf(troll)->AttackSpeedScaler(), 0.125f, 1e-5f);

    RunSeconds(2.1f);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
    // The slow-downs are counted on the mover, so each stack has to take back exactly one.
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 0u);
    EXPECT_FLOAT_EQ(AttackOf(troll)->AttackSpeedScaler(), 1.0f);
}

TEST_F(BuffKindsTest, IceWithoutSummationIsOneCopyWhoseTimerCountsFromTheLastApplication)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto ice = std::make_shared<IceFreezeBuff>();
    ice->shouldApplySummation = false;
    BuffsOf(troll)->AddBuff(nullptr, ice);
    RunSeconds(1.5f);
    BuffsOf(troll)->AddBuff(nullptr, ice);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 1);
    // The second application neither adds a slow-down nor halves the attack speed again to 0.25.
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 1u);
    EXPECT_FLOAT_EQ(AttackOf(troll)->AttackSpeedScaler(), 0.5f);

    // This is 2.5 s after the first application, when a timer left from it would have run out, but
    // only 1 s after the second.
    RunSeconds(1.0f);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 1);
    RunSeconds(1.2f);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount(), 0);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 0u);
}

TEST_F(BuffKindsTest, IceStacksEndWithTheRoomAndWithTheirHolder)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto ice = std::make_shared<IceFreezeBuff>();
    BuffsOf(troll)->AddBuff(nullptr, ice);
    BuffsOf(troll)->AddBuff(nullptr, ice);
    Events().LevelEvents().FinishRoom(nullptr);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 0u);
    EXPECT_FLOAT_EQ(AttackOf(troll)->AttackSpeedScaler(), 1.0f);
    // Runs past the stacks' own time: a timer that outlived the room would try to undo a slow-down
    // already taken back.
    RunSeconds(2.5f);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 0u);

    ICharacterManager* goblin = MakeEnemy("Goblin", {2.0f, 0.0f, 2.0f});
    BuffsOf(goblin)->AddBuff(nullptr, ice);
    Engine::Destroy(goblin->Root());
    RunSeconds(2.5f);
    SUCCEED();
}

// ---------------------------------------------------------------- content

TEST_F(BuffKindsTest, ContentNamesAKindByItsClassAndACopyCarriesItsSettings)
{
    // The stack limit and slow-down differ from the defaults the other tests rely on (three
    // stacks, half speed), so a setting lost in reading or in Copy cannot pass unnoticed.
    const auto json = Engine::Json::Value::parse(R"({"$type": "IceFreezeBuff", "lifeTime": 4, "slowdownPercentage": 30,
        "maximumStacksNumber": 2, "stackColor": [[1, 0, 0, 1], [0, 0, 1, 1]]})");
    Engine::Json::ReadContext context;
    BuffPtr read;
    Engine::Json::Read(json, read, context);
    ASSERT_TRUE(context.errors.empty());
    auto ice = std::dynamic_pointer_cast<IceFreezeBuff>(read->Copy());
    ASSERT_NE(ice, nullptr);
    EXPECT_NE(ice.get(), read.get());
    EXPECT_FLOAT_EQ(ice->lifeTime, 4.0f);
    EXPECT_EQ(ice->slowdownPercentage, 30);
    EXPECT_EQ(ice->MaximumStacksNumber(), 2);
    EXPECT_EQ(ice->StackColor().size(), 2u);
    EXPECT_EQ(read->BuffId(), "IceFreezeBuff");
}

TEST_F(BuffKindsTest, SettingsOutsideTheirLimitsAreRefusedWithAWarningAndKeepTheirDefault)
{
    const auto json = Engine::Json::Value::parse(
        R"({"$type": "DamageOverTimeBuff", "attackCoefficient": 3, "lifeTime": -1, "updateTime": 0.5})");
    Engine::Json::ReadContext context;
    BuffPtr read;
    Engine::Json::Read(json, read, context);
    ASSERT_TRUE(context.errors.empty());
    auto burn = std::dynamic_pointer_cast<DamageOverTimeBuff>(read);
    ASSERT_NE(burn, nullptr);
    // The coefficient of 3 and the lifetime of -1 are refused one by one, each with a warning and
    // no error. The valid updateTime of the same record is still taken.
    EXPECT_FLOAT_EQ(burn->attackCoefficient, 0.18f);
    EXPECT_FLOAT_EQ(burn->lifeTime, 2.0f);
    EXPECT_FLOAT_EQ(burn->updateTime, 0.5f);
    EXPECT_EQ(context.warnings.size(), 2u);

    // A fresh context is used, so the errors checked here can only come from this read.
    Engine::Json::ReadContext wrong;
    Engine::Json::Read(Engine::Json::Value::parse(R"({"$type": "RangeAttackSkill"})"), read, wrong);
    EXPECT_FALSE(wrong.errors.empty()) << "a record that is no buff is refused";
}

// ---------------------------------------------------------------- ended copies re-armed

TEST_F(BuffKindsTest, AnEndedCopyIsReArmedWithTheNextTemplatesSettingsAndNothingOfItsLastRun)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    std::vector<std::pair<int, DamageType>> changes;
    const auto listener = RecordHealthOf(troll, changes);
    BuffsOf(troll)->AddBuff(nullptr, std::make_shared<FreezeBuff>());
    // A plain pointer on purpose: a shared one would count as a holder and keep the copy from
    // being re-armed. It is only compared, never followed.
    const IBuff* first = BuffsOf(troll)->Buffs().at(0).get();
    Hit(troll, 50);
    ASSERT_EQ(BuffsOf(troll)->GetBuffCount(), 0);

    auto harder = std::make_shared<FreezeBuff>();
    harder->damageCoefficient = 0.5f;
    BuffsOf(troll)->AddBuff(nullptr, harder);
    ASSERT_EQ(BuffsOf(troll)->GetBuffCount(), 1);
    EXPECT_EQ(BuffsOf(troll)->Buffs()[0].get(), first) << "the ended copy serves again";
    EXPECT_TRUE(MoverOf(troll)->IsFrozen());
    Hit(troll, 20);
    Hit(troll, 20);
    Events().CharacterEvents().OnHealthChanged().Remove(listener);
    // The first freeze adds a tenth of 50, which is 5; the second adds half of 20, which is 10.
    // The last hit of 20 finds no freeze left and stands alone.
    EXPECT_EQ(changes, (std::vector<std::pair<int, DamageType>>{{-50, DamageType::None},
                                                               {-5, DamageType::Freeze},
                                                               {-20, DamageType::None},
                                                               {-10, DamageType::Freeze},
                                                               {-20, DamageType::None}}))
        << "one shatter per freeze, with the settings of the template applied last";
    EXPECT_FALSE(MoverOf(troll)->IsFrozen());
    auto brief = std::make_shared<FreezeBuff>();
    brief->lifeTime = 0.3f;
    BuffsOf(troll)->AddBuff(nullptr, brief);
    EXPECT_EQ(BuffsOf(troll)->Buffs().at(0).get(), first);
    // Checked at 0.2 s and 0.4 s, on either side of the 0.3 s lifetime.
    RunSeconds(0.2f);
    EXPECT_TRUE(MoverOf(troll)->IsFrozen());
    RunSeconds(0.2f);
    EXPECT_FALSE(MoverOf(troll)->IsFrozen()) << "it thaws after the time of the template applied last";

    // A slow-down stack re-armed starts its own timer and slows once again.
    auto ice = std::make_shared<IceFreezeBuff>();
    ice->lifeTime = 0.5f;
    BuffsOf(troll)->AddBuff(nullptr, ice);
    RunSeconds(0.6f);
    ASSERT_EQ(MoverOf(troll)->SlowDownCount(), 0u);
    BuffsOf(troll)->AddBuff(nullptr, ice);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 1u);
    RunSeconds(0.3f);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 1u) << "the timer counts from the new application";
    RunSeconds(0.3f);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 0u);
}

TEST_F(BuffKindsTest, ACopyIsReArmedOnlyWhenNobodyHoldsItAndNeverServesTwoApplicationsAtOnce)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto ice = std::make_shared<IceFreezeBuff>();
    BuffsOf(troll)->AddBuff(nullptr, ice);
    BuffsOf(troll)->AddBuff(nullptr, ice);
    // One copy is held by a shared pointer and the other only remembered by address, so after the
    // room ends just the second is free to be re-armed.
    const BuffPtr kept = BuffsOf(troll)->Buffs().at(0);
    const IBuff* other = BuffsOf(troll)->Buffs().at(1).get();
    Events().LevelEvents().FinishRoom(nullptr);
    ASSERT_EQ(BuffsOf(troll)->GetBuffCount(), 0);

    // Three applications with one free copy: the first takes it and the other two each need a new
    // one.
    for (int i = 0; i < 3; ++i) BuffsOf(troll)->AddBuff(nullptr, ice);
    const auto& held = BuffsOf(troll)->Buffs();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].get(), other) << "the ended copy nobody holds serves first";
    EXPECT_NE(held[1], kept) << "a copy someone still holds is left alone";
    EXPECT_NE(held[2], kept);
    EXPECT_NE(held[1], held[2]);
    EXPECT_EQ(MoverOf(troll)->SlowDownCount(), 3u);

    // A chain ends inside its own application: the next one takes the same copy.
    ICharacterManager* hero = MakeHero("Knight");
    auto chain = std::make_shared<ChainBuff>();
    // The hero is a live sender, so both applications run the whole chain before the count is
    // read.
    BuffsOf(troll)->AddBuff(hero, chain);
    BuffsOf(troll)->AddBuff(hero, chain);
    EXPECT_EQ(BuffsOf(troll)->GetBuffCount("ChainBuff"), 0);
}

TEST_F(BuffKindsTest, AFreezeIgnoresTheHitWhoseDeliveryAppliedItWhetherItsSubscriptionIsNewOrKept)
{
    ICharacterManager* troll = MakeEnemy("Troll");
    auto freeze = std::make_shared<FreezeBuff>();
    freeze->lifeTime = 0.2f;
    bool freezeOnHit = false;
    // Subscribed before any freeze: it hears a hit before the freeze's own subscription.
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        if (!freezeOnHit || info->Target() != troll) return;
        // Cleared at once so that one armed round freezes on one hit only; the second hit of the
        // round must meet the freeze and not apply it anew.
        freezeOnHit = false;
        BuffsOf(troll)->AddBuff(nullptr, freeze);
    }));
    const int health = troll->StatsHandler()->Health();
    // The first round builds the freeze copy, the second re-arms it. The same rule has to hold for
    // both, since a re-armed copy may already be listening while the hit is being delivered.
    for (const char* round : {"new subscription", "kept subscription"}) {
        SCOPED_TRACE(round);
        freezeOnHit = true;
        const int before = troll->StatsHandler()->Health();
        Hit(troll, 10);
        EXPECT_TRUE(MoverOf(troll)->IsFrozen());
        EXPECT_EQ(troll->StatsHandler()->Health(), before - 10) << "no shatter by the hit that froze";
        Hit(troll, 10);
        EXPECT_FALSE(MoverOf(troll)->IsFrozen());
        // Two hits of 10 plus a tenth of the second, which is 1, make 21.
        EXPECT_EQ(troll->StatsHandler()->Health(), before - 21) << "the next hit shatters";
        // Longer than the 0.2 s lifetime, so no timer of this round reaches into the next one.
        RunSeconds(0.3f);
    }
    // A freeze that thawed by its time takes no later hit for a shatter.
    BuffsOf(troll)->AddBuff(nullptr, freeze);
    RunSeconds(0.3f);
    ASSERT_FALSE(MoverOf(troll)->IsFrozen());
    Hit(troll, 10);
    // Two rounds of 21 and this plain hit of 10 make 52; a leftover shatter would add 1.
    EXPECT_EQ(troll->StatsHandler()->Health(), health - 52);
}

TEST_F(DamageOverTimeTest, ATicksHitRecordIsFilledAnewOnlyWhenNoReceiverKeptTheLastOne)
{
    ICharacterManager* goblin = MakeEnemy("Goblin");
    // 27 health left: two ticks of 9 and a killing third.
    Hit(goblin, 13);
    // The record is noted as a bare address so that the test's own notes do not count as a
    // receiver that kept it. Damage and type are copied out because a reused record is filled
    // anew.
    struct Seen {
        const void* record;
        int damage;
        DamageType type;
    };
    std::vector<Seen> seen;
    // Reads each hit and lets go of it: the fixture's own record of hits is emptied too.
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        if (info->Target() == goblin) seen.push_back({info.get(), info->Damage(), info->DamageType()});
        hits.clear();
    }));
    BuffsOf(goblin)->AddBuff(sender, burn);
    CharacterDamagedInfoPtr kept;
    // Two ticks come due within 25 steps, so 30 is only an upper bound.
    for (int step = 0; step < 30 && seen.size() < 2; ++step) BuffsOf(goblin)->Tick(Step);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].record, seen[0].record) << "nobody kept the record: it serves again";

    // Kept through the killing tick: the kill and its hit of nothing come in records of
    // their own, and the kept one still says what it said.
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe([&](const CharacterDamagedInfoPtr& info) {
        // Subscribed after two ticks, so the first hit it sees, and the only one it keeps, is the
        // killing tick.
        if (info->Target() == goblin && !kept) kept = info;
    }));
    for (int step = 0; step < 20 && !goblin->StatsHandler()->IsDead(); ++step) BuffsOf(goblin)->Tick(Step);
    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    ASSERT_EQ(seen.size(), 4u);
    // When the killing tick was sent nobody had kept the record yet, so it is the same one again.
    // It is kept during that delivery, and the hit of nothing that follows therefore needs
    // another.
    EXPECT_EQ(seen[2].record, seen[0].record);
    EXPECT_NE(seen[3].record, seen[2].record);
    EXPECT_EQ(seen[2].damage, 9);
    EXPECT_EQ(seen[2].type, DamageType::Fire);
    EXPECT_EQ(seen[3].damage, 0);
    EXPECT_EQ(seen[3].type, DamageType::None);
    ASSERT_NE(kept, nullptr);
    // Read after the later hit was sent: had that hit reused the kept record, this would say 0.
    EXPECT_EQ(kept->Damage(), 9);
    EXPECT_EQ(kept->DamageType(), DamageType::Fire);
}

} // namespace

} // namespace CombatTest
