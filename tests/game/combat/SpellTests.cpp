// The squad's mana bar and its spells over the real engine: the bar's events and limits,
// the card pick and the cast countdown, permanent spells across rooms, and each spell kind
// on heroes and enemies of the kit.
#include "tests/game/combat/CombatFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/rx/Observable.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/buffs/BuffKinds.h"
#include "game/combat/projectiles/BulletData.h"
#include "game/combat/spells/HeroSpellsController.h"
#include "game/combat/spells/UltimateUseHandler.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/data/TuningRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace CombatTest;
using namespace Brimrock::Data::Spell;
using Brimrock::Character::HeroesGroupService;
using Brimrock::Character::HeroManager;
using Brimrock::Character::Stats;
using Brimrock::Services::Events::DamageType;
using Brimrock::Combat::HeroSpellsController;
using Brimrock::Data::CardVo;
using Brimrock::Ui::CardPopupType;
using Engine::Vector3;

namespace {

// A spell that counts what the controller asks of it.
class ProbeSpell final : public SpellBase {
public:
    // Counts calls so a test can tell a spell that was never prepared from one that was prepared
    // but not cast.
    void Initialize() override { ++initialized; }
    void Use() override { ++used; }
    // One entry per call, in call order, so repeated uses on the same hero and the order of heroes
    // both show in the vector.
    void Use(ICharacterManager* character) override { usedOn.push_back(character); }
    bool CanUse() override { return canUse; }

    int initialized = 0;
    int used = 0;
    std::vector<ICharacterManager*> usedOn;
    // Read at each CanUse call, so a test can accept a spell at the pick and refuse it later by
    // flipping this in between.
    bool canUse = true;
};

std::shared_ptr<ProbeSpell> Probe(const std::string& id, float castTime = 0.0f, bool permanent = false)
{
    auto spell = std::make_shared<ProbeSpell>();
    spell->id = id;
    spell->castTime = castTime;
    spell->isPermanent = permanent;
    return spell;
}

// Every application of the buff is logged with the character and the game time.
class StampBuff final : public Brimrock::Combat::IBuffSimpleStack {
public:
    struct Entry {
        Manager* character;
        float time;
    };
    // Returns a reference, so the string is static and outlives the call.
    const std::string& BuffId() const override
    {
        static const std::string id = "StampBuff";
        return id;
    }
    ExpiredSignal& OnBuffExpired() override { return expired; }
    Brimrock::Combat::BuffPtr Copy() const override
    {
        auto copy = std::make_shared<StampBuff>();
        // The log is shared, not duplicated: whichever instance ends up applied, its entries land
        // in the vector the test reads through the original.
        copy->log = log;
        return copy;
    }
    void ApplyBuff(Manager*, Manager* manager, Engine::Transform*) override
    {
        // The second manager is the one logged; the freeze test matches it against the enemies.
        // The stamp is scaled game time, the same clock that test reads for its start, so the two
        // can be subtracted.
        log->push_back({manager, static_cast<float>(Engine::Time::ScaledTimeAsDouble())});
    }
    void CustomUpdate(Manager*, float) override {}
    void Disable(Manager*) override {}
    void Reset(Manager*) override {}
    void DieCharacter(Manager*) override {}

    std::shared_ptr<std::vector<Entry>> log = std::make_shared<std::vector<Entry>>();
    // Only there to satisfy the interface; nothing in this class raises it, so a StampBuff never
    // reports itself expired.
    ExpiredSignal expired;
};

// An attack skill that logs the attacks of its copies.
class ProbeSkill final : public Brimrock::Skills::IAttackSkill {
public:
    struct Shot {
        int damage;
        bool critical;
        ICharacterManager* sender;
    };
    const std::string& Id() const override
    {
        static const std::string id = "ProbeSkill";
        return id;
    }
    std::shared_ptr<IAttackSkill> Copy() const override
    {
        auto copy = std::make_shared<ProbeSkill>();
        // Copies write to the same shot list but do not inherit the owner, which each copy gets
        // from its own Initialize call.
        copy->shots = shots;
        return copy;
    }
    void Initialize(const std::shared_ptr<Brimrock::Data::CharacterInfo>&, ICharacterManager* sender) override
    {
        owner = sender;
    }
    void TryAttack(ICharacterManager*, const Vector3&, const Vector3&, int damage, bool isCritical, int,
                   const std::string&) override
    {
        // The owner stays null until Initialize runs, so a test that checks the sender also proves
        // that the attacking instance was initialized with the right hero.
        shots->push_back({damage, isCritical, owner});
    }
    std::shared_ptr<std::vector<Shot>> shots = std::make_shared<std::vector<Shot>>();
    ICharacterManager* owner = nullptr;
};

// A picked-up loot item that carries `mana`.
class Crystal final : public Brimrock::Data::ILoot {
public:
    explicit Crystal(float mana) : mana(mana) {}
    Brimrock::Data::LootDropType GetLootDropType() const override { return Brimrock::Data::LootDropType::DropOnDeath; }
    int Coins() const override { return 0; }
    int Experience() const override { return 0; }
    // The only amount that differs from one crystal to another; coins and experience are zero so
    // that a pick-up carries nothing but mana.
    float UltimateProgress() const override { return mana; }
    int ManaVisualCount() const override { return 1; }
    float ManaDropRate() const override { return 1.0f; }

private:
    float mana;
};

// Records what the controller publishes while a test drives it through level events. The
// subscriptions are made in SetUp, before a test builds its controller with Make, so no event of
// that controller is missed. Tests that use a spell object directly never call Make and leave the
// controller null.
class SpellTest : public CombatTest::CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::CombatTest::SetUp();
        // With this flag off the controller ignores loot and card picks, so it is switched on for
        // every test here; the one about the disabled panel turns it off again before Make.
        Data().Ui()->isSkillsPanelEnabled = true;
        Keep(Events().CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
            [this](const std::shared_ptr<Brimrock::Services::Events::UltimateInfo>& info) {
                // The numbers are taken out at once instead of keeping the record, so later
                // changes cannot alter what was noted.
                progress.emplace_back(info->Progress(), info->MaxProgress());
            }));
        Keep(Events().LevelEvents().OnManaLimitReached()->Subscribe([this] { ++limits; }));
        Keep(Events().CharacterUltimateEvents().UltimateUsed()->Subscribe([this] { ++ultimates; }));
    }
    void TearDown() override
    {
        // The controller is shut down and released while the services it was built on are still
        // up, hence before the base TearDown. It is null in tests that never called Make.
        if (controller) controller->Deinitialize();
        controller.reset();
        CombatTest::CombatTest::TearDown();
    }

    static std::shared_ptr<HeroesGroupService> Squad()
    {
        // The tests need the concrete service for adding heroes and setting cards. The cast gives
        // null for any other implementation, and callers use the result unchecked.
        return std::dynamic_pointer_cast<HeroesGroupService>(Hub().HeroesGroupService());
    }
    // Call it once per test, after changing any setting the controller should start with. TearDown
    // deinitializes only the controller held at the end. The returned reference is valid until
    // then.
    HeroSpellsController& Make(std::vector<SpellPtr> spells)
    {
        controller = std::make_shared<HeroSpellsController>(std::move(spells), Hub().EventsService(),
                                                            Hub().HeroesGroupService(), nullptr);
        return *controller;
    }
    // Owned cards numbered from 1: `ids` in order (none of them in the deck).
    static void Own(const std::vector<std::string>& ids)
    {
        std::vector<CardVo> cards;
        // The number is computed before the card is appended, so the first gets 0 + 1 = 1.
        // Own({"Ranger", "Heal"}) makes Ranger card 1 and Heal card 2, the numbers Pick expects.
        for (const std::string& id : ids) cards.push_back({static_cast<std::uint32_t>(cards.size() + 1), id, 1});
        Squad()->SetCardsData(cards, std::make_shared<std::vector<std::uint32_t>>());
    }
    static void Pick(std::uint32_t owned, CardPopupType type = CardPopupType::Spells)
    {
        // Set before the pick is raised, because the handling of the pick depends on which choice
        // is open: a hero card drains the bar in the spells choice but not in the heroes one.
        Squad()->SetCardPopupType(type);
        Events().LevelEvents().CardPicked(owned);
    }
    // The order of calls is the order of heroes in the squad, which the permanent spell test
    // relies on. Heroes share one default position unless a test passes another.
    HeroManager* SquadHero(const std::string& id, std::optional<Stats> stats = std::nullopt, const Vector3& at = {4.5f, 0.0f, 4.5f})
    {
        HeroManager* hero = MakeHero(id, stats);
        hero->Root()->GetTransform()->SetPosition(at);
        Squad()->AddHero(hero);
        return hero;
    }

    std::shared_ptr<HeroSpellsController> controller;
    std::vector<std::pair<float, float>> progress;
    int limits = 0;
    int ultimates = 0;
};

// ---------------------------------------------------------------- the bar

TEST_F(SpellTest, TheBarPublishesEveryChangeAndItsLimitOnceUntilItDrops)
{
    HeroSpellsController& bar = Make({});
    bar.SetMaxProgress(10.0f);
    // Sets the value silently: after this and the next call only one event has been recorded.
    bar.SetProgress(8.0f);
    // 8 + 5 = 13 is cut to the maximum of 10, and the event carries the cut value.
    bar.ChangeProgress(5.0f);
    EXPECT_FLOAT_EQ(bar.Progress(), 10.0f);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], std::make_pair(10.0f, 10.0f));
    EXPECT_EQ(limits, 1);
    // The bar is already full, so its value stays at 10, yet the change is still published. Only
    // the limit is held back until the bar has dropped.
    bar.ChangeProgress(5.0f);
    EXPECT_EQ(progress.size(), 2u);
    EXPECT_EQ(limits, 1);

    // Drained past empty: 0, and the next fill is announced again.
    bar.ChangeProgress(-25.0f);
    // 10 - 25 = -15 is raised to 0.
    EXPECT_FLOAT_EQ(bar.Progress(), 0.0f);
    EXPECT_FALSE(bar.IsFilled());
    bar.TutorCheatFill();
    EXPECT_EQ(limits, 2);
}

// A receiver that moves the bar while a change is told: every receiver of the first change
// reads that change, a later one reads the later; what a receiver kept of an earlier
// change is not rewritten by the next.
TEST_F(SpellTest, AChangeMadeWhileAnotherIsToldLeavesTheEarlierOneAsItWas)
{
    using Brimrock::Services::Events::UltimateInfo;
    HeroSpellsController& bar = Make({});
    bar.SetMaxProgress(10.0f);
    std::vector<std::pair<float, float>> late;
    Keep(Events().CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
        [&](const std::shared_ptr<UltimateInfo>& info) {
            // Subscribed before the recording receiver below, so the nested change runs before
            // that one has seen the first. The nested record reads 3, not 2, so this does not call
            // itself again.
            if (info->Progress() == 2.0f) bar.ChangeProgress(1.0f);
        }));
    std::shared_ptr<UltimateInfo> kept;
    Keep(Events().CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
        [&](const std::shared_ptr<UltimateInfo>& info) {
            late.emplace_back(info->Progress(), info->MaxProgress());
            // Holds the first record that arrives here, which is the nested one with 3, since it
            // is delivered ahead of the outer one with 2.
            if (!kept) kept = info;
        }));
    bar.ChangeProgress(2.0f);
    EXPECT_EQ(late, (std::vector<std::pair<float, float>>{{3.0f, 10.0f}, {2.0f, 10.0f}}))
        << "the nested change is told first, then the first one goes on unchanged";
    ASSERT_NE(kept, nullptr);
    // 3 + 4 = 7 must arrive in another record, while the kept one still reads 3.
    bar.ChangeProgress(4.0f);
    EXPECT_FLOAT_EQ(kept->Progress(), 3.0f) << "a record handed out during a change is never reused";
    EXPECT_FLOAT_EQ(late.back().first, 7.0f);
}

TEST_F(SpellTest, LootThatReachesTheSquadFillsTheBar)
{
    HeroSpellsController& bar = Make({});
    bar.SetMaxProgress(1.0f);
    // A quarter is exact in binary floating point, so four pick-ups sum to exactly 1 and the limit
    // is reached on the fourth, not missed through rounding.
    const Crystal crystal(0.25f);
    for (int i = 0; i < 4; ++i) Events().LevelEvents().PickUpLoot(&crystal);
    EXPECT_FLOAT_EQ(bar.Progress(), 1.0f);
    EXPECT_EQ(limits, 1);
}

TEST_F(SpellTest, ALockedFillGoesToTheTutorialInsteadOfTheLevelAndUnlocks)
{
    HeroSpellsController& bar = Make({});
    std::vector<bool> filled;
    Keep(bar.OnManaFilled()->Subscribe([&](bool value) { filled.push_back(value); }));
    // The lock covers a single fill: the fill that it diverts also clears it, so the next one
    // would go to the level again.
    bar.SetLockCompleteEvent(true);
    bar.TutorCheatFill();
    EXPECT_EQ(filled, std::vector<bool>{true});
    EXPECT_EQ(limits, 0);
    EXPECT_FALSE(bar.LockCompleteEvent());
}

TEST_F(SpellTest, EachRoomSetsTheMaximumFromTheLocationsTableWithoutTouchingTheBar)
{
    auto locations = Data().Locations();
    ASSERT_TRUE(locations);
    // The shipped table is replaced by two rows with different values, so taking the wrong row
    // would give 8 instead of 5.
    locations->maxManaForLevels.Clear();
    locations->maxManaForLevels.Add(1, 5.0f);
    locations->maxManaForLevels.Add(2, 8.0f);
    // The controller takes the first room's value at the room change, neither clamping
    // nor publishing the bar.
    HeroSpellsController& bar = Make({});
    bar.SetProgress(3.0f);
    Events().LevelEvents().ChangeRoom(nullptr);
    EXPECT_FLOAT_EQ(bar.MaxProgress(), 5.0f);
    EXPECT_FLOAT_EQ(bar.Progress(), 3.0f);
    // Neither the silent SetProgress nor the new maximum counts as a change of the bar, so nothing
    // is recorded.
    EXPECT_TRUE(progress.empty());
}

TEST_F(SpellTest, WithTheSkillsPanelOffNothingFillsAndNoPickIsAnswered)
{
    // Switched off before the controller is built, so it holds from the controller's first moment.
    Data().Ui()->isSkillsPanelEnabled = false;
    auto spell = Probe("Heal");
    HeroSpellsController& bar = Make({spell});
    Own({"Heal"});
    const Crystal crystal(5.0f);
    Events().LevelEvents().PickUpLoot(&crystal);
    Pick(1);
    RunSeconds(0.1f);
    EXPECT_FLOAT_EQ(bar.Progress(), 0.0f);
    EXPECT_EQ(spell->initialized, 0);
    EXPECT_EQ(spell->used, 0);
    // The room's maximum is still taken.
    Events().LevelEvents().ChangeRoom(nullptr);
    // The value comes from the content's own table here, so the test only asks that it is no
    // longer zero.
    EXPECT_NE(bar.MaxProgress(), 0.0f);
}

// ---------------------------------------------------------------- casting

TEST_F(SpellTest, AHeroCardDrainsTheBarOnlyInTheSpellsChoiceAndCastsNothing)
{
    auto spell = Probe("Heal");
    HeroSpellsController& bar = Make({spell});
    // Ranger is card 1 but is not among the spells given to Make, which is what makes it a hero
    // card for the controller.
    Own({"Ranger", "Heal"});
    bar.SetMaxProgress(10.0f);

    bar.ChangeProgress(10.0f);
    Pick(1, CardPopupType::Spells);
    EXPECT_FLOAT_EQ(bar.Progress(), 0.0f);

    // Refilled to 4 so that the heroes choice has something to leave untouched; the unknown id 99
    // then drains these same 4 in the spells choice.
    bar.ChangeProgress(4.0f);
    Pick(1, CardPopupType::Heroes);
    EXPECT_FLOAT_EQ(bar.Progress(), 4.0f);
    // An owned id the squad does not hold: nothing beyond the drain.
    Pick(99, CardPopupType::Spells);
    EXPECT_FLOAT_EQ(bar.Progress(), 0.0f);
    // Casting happens in later frames, so some must run before the absence of a cast proves
    // anything.
    RunSeconds(0.1f);
    EXPECT_EQ(spell->initialized, 0);
    EXPECT_EQ(ultimates, 0);
}

TEST_F(SpellTest, AOneShotPickedDuringAnothersCastTimeIsTheOneUsedWhenTheFirstTimeEnds)
{
    auto first = Probe("First", 2.0f);
    auto second = Probe("Second", 5.0f);
    Make({first, second});
    Own({"First", "Second"});
    Pick(1);
    RunSeconds(1.0f);
    // The second pick replaces the waiting spell but not the running countdown. The use is due at
    // 2 s from the first pick; a restarted countdown would end at 1 + 5 = 6 s.
    Pick(2);
    // 1.0 + 0.95 = 1.95 s, just short of the end; the next 0.1 s carries the clock to 2.05 s, just
    // past it.
    RunSeconds(0.95f);
    EXPECT_EQ(second->used, 0);
    RunSeconds(0.1f);
    EXPECT_EQ(first->used, 0);
    EXPECT_EQ(second->used, 1);
    EXPECT_EQ(ultimates, 1);
    // -1 is the value for no countdown running, as opposed to one that has reached zero.
    EXPECT_FLOAT_EQ(controller->SpellCastTime(), -1.0f);
}

TEST_F(SpellTest, ASpellRefusedAtTheEndOfItsCountdownIsDroppedSilently)
{
    auto spell = Probe("Shot", 0.5f);
    Make({spell});
    Own({"Shot"});
    Pick(1);
    // Flipped after the pick was accepted, so only the check at the end of the countdown can
    // refuse the spell. One second is well past the 0.5 s cast time.
    spell->canUse = false;
    RunSeconds(1.0f);
    EXPECT_EQ(spell->used, 0);
    EXPECT_EQ(ultimates, 0);
    // Refused at the pick: no countdown at all.
    Pick(1);
    EXPECT_FLOAT_EQ(controller->SpellCastTime(), -1.0f);
}

TEST_F(SpellTest, APermanentSpellPickedTwiceIsUsedTwiceOnEveryHeroAtEachRoomAndSpawn)
{
    ICharacterManager* ranger = SquadHero("Ranger");
    ICharacterManager* knight = SquadHero("Knight");
    auto haste = Probe("Haste", 0.0f, true);
    Make({haste});
    Own({"Haste"});
    Pick(1);
    Pick(1);
    // No frame has run: a permanent spell is used within the pick itself. Each pick goes over the
    // whole squad once, giving ranger, knight for the first and the same for the second.
    EXPECT_EQ(haste->usedOn, (std::vector<ICharacterManager*>{ranger, knight, ranger, knight}));
    haste->usedOn.clear();
    Events().LevelEvents().ChangeRoom(nullptr);
    // At a room change the loops are nested the other way round: each hero gets both kept uses
    // before the next hero is served.
    EXPECT_EQ(haste->usedOn, (std::vector<ICharacterManager*>{ranger, ranger, knight, knight}));
    haste->usedOn.clear();
    Events().CharacterEvents().SpawnSquad({knight});
    // Only the heroes named in the spawn event are served, so the ranger gets nothing here.
    EXPECT_EQ(haste->usedOn, (std::vector<ICharacterManager*>{knight, knight}));
    // The level's end forgets them.
    haste->usedOn.clear();
    Events().LevelEvents().FinishLevel(nullptr);
    Events().LevelEvents().ChangeRoom(nullptr);
    EXPECT_TRUE(haste->usedOn.empty());
}

TEST_F(SpellTest, APermanentMoveSpeedSpellStaysAtOneShareOverThreeRooms)
{
    HeroManager* hero = SquadHero("Knight");
    Engine::NavMeshAgent* agent = hero->NavMeshMover()->Agent();
    ASSERT_NE(agent, nullptr);
    // Both speeds are read before the pick. The bonus is a share of the hero's base speed, added
    // to whatever speed the agent had, so the two are kept apart.
    const float before = agent->speed;
    const float base = hero->NavMeshMover()->BaseHeroSpeed();
    auto spell = std::make_shared<MoveSpeedSpell>();
    spell->id = "Swiftness";
    spell->isPermanent = true;
    auto buff = std::make_shared<Brimrock::Combat::MoveSpeedBuff>();
    // Whole percents: 20 adds 0.2 of the base speed. With a base and a starting speed of 5 the
    // agent would move at 6.
    buff->percentage = 20;
    buff->applyBuffVfxType = "RunDust";
    spell->moveSpeedBuff = buff;
    Make({spell});
    Own({"Swiftness"});
    Pick(1);
    EXPECT_NEAR(agent->speed, before + base * 0.2f, 1e-4f);
    // If a room added the share again without taking the old one back, the first round would
    // already show 0.4 of the base speed instead of 0.2.
    for (int room = 0; room < 3; ++room) {
        Events().LevelEvents().FinishRoom(nullptr);
        Events().LevelEvents().ChangeRoom(nullptr);
        EXPECT_NEAR(agent->speed, before + base * 0.2f, 1e-4f) << room;
    }
}

// ---------------------------------------------------------------- spells

TEST_F(SpellTest, FreezeStacksReachEachEnemyAtTheirDelaysAndSkipADestroyedOne)
{
    SquadHero("Ranger");
    ICharacterManager* goblin = SpawnEnemy("Goblin", {2.0f, 0.0f, 2.0f});
    ICharacterManager* troll = SpawnEnemy("Troll", {7.0f, 0.0f, 7.0f});
    ASSERT_TRUE(goblin && troll);
    auto freeze = std::make_shared<FreezeSpell>();
    auto buff = std::make_shared<StampBuff>();
    freeze->freezeBuff = buff;
    freeze->buffStacks = 3;
    freeze->delayBetweenStacks = 0.5f;
    const float start = static_cast<float>(Engine::Time::ScaledTimeAsDouble());
    freeze->Use();
    EXPECT_TRUE(buff->log->empty()); // the first stack comes on the next frame
    // Three stacks at 0, 0.5 and 1.0 s fit into 1.1 s, and two enemies make six entries.
    RunSeconds(1.1f);
    ASSERT_EQ(buff->log->size(), 6u);
    // Entries of both enemies share one log, so the times are sorted out per enemy. The tolerance
    // of 0.02 s allows for stacks landing on frame boundaries.
    for (ICharacterManager* enemy : {goblin, troll}) {
        std::vector<float> times;
        for (const auto& entry : *buff->log)
            if (entry.character == enemy) times.push_back(entry.time - start);
        ASSERT_EQ(times.size(), 3u);
        EXPECT_NEAR(times[0], 0.0f, 0.02f);
        EXPECT_NEAR(times[1], 0.5f, 0.02f);
        EXPECT_NEAR(times[2], 1.0f, 0.02f);
    }

    // An enemy destroyed between its stacks gets no more of them.
    buff->log->clear();
    freeze->Use();
    // Long enough for the first stack and short of the second at 0.5 s, so the goblin is destroyed
    // with exactly one stack received.
    RunSeconds(0.1f);
    Engine::Destroy(goblin->Root());
    RunSeconds(1.1f);
    int goblinStacks = 0;
    // The goblin's pointer is only compared, never followed, because the object behind it has been
    // destroyed.
    for (const auto& entry : *buff->log) goblinStacks += entry.character == goblin ? 1 : 0;
    EXPECT_EQ(goblinStacks, 1);
}

TEST_F(SpellTest, HealGivesAShareOfMaximumHealthAndLeavesTheDeadAlone)
{
    Stats stats;
    stats.hp = 130;
    stats.atk = 1;
    HeroManager* hurt = SquadHero("Knight", stats);
    HeroManager* fallen = SquadHero("Ranger", stats, {6.0f, 0.0f, 6.0f});
    hurt->StatsHandler()->ChangeHealth(-100, false, false, DamageType::None, false);
    // Far more than the 130 health, to make sure the hero is dead; health stops at 0 rather than
    // going negative.
    fallen->StatsHandler()->ChangeHealth(-1000, false, false, DamageType::None, false);
    ASSERT_TRUE(fallen->StatsHandler()->IsDead());
    auto heal = std::make_shared<HealSpell>();
    heal->applyType = HealSpell::ApplyType::Multiply;
    heal->healthPercentage = 0.25f;
    heal->vfxOnEachCharacter = "HealBurst";
    heal->Use();
    // 130 - 100 leaves 30, and a quarter of the maximum of 130 is 32.5, which heals 32 whole
    // points. A share of current health would give far less.
    EXPECT_EQ(hurt->StatsHandler()->Health(), 30 + 32);
    EXPECT_EQ(fallen->StatsHandler()->Health(), 0);

    heal->applyType = HealSpell::ApplyType::Additive;
    heal->healthAmount = 7;
    heal->Use();
    // The additive kind ignores the percentage still set on the spell: 62 + 7 = 69.
    EXPECT_EQ(hurt->StatsHandler()->Health(), 69);
}

TEST_F(SpellTest, ProjectilesWithNoEnemyOnScreenFallAroundTheSquadOnWholeOffsets)
{
    SquadHero("Ranger");
    auto rain = std::make_shared<ProjectileSpell>();
    rain->projectilesCount = 12;
    // With no speed the arrows stay where they were created, so their positions still show the
    // spawn offsets when they are read.
    rain->projectileSpeed = 0.0f;
    rain->projectileDamage = 5;
    rain->initOffset = {0.0f, 8.0f, 0.0f};
    rain->projectileType = "Arrow";
    const Vector3 centre = Squad()->AveragePosition();
    rain->Use();
    RunSeconds(0.05f);
    const auto bullets = Engine::FindObjectsOfType<Brimrock::Combat::BulletData>();
    ASSERT_EQ(bullets.size(), 12u);
    for (Brimrock::Combat::BulletData* bullet : bullets) {
        // Taking away the fixed start offset and the squad's centre leaves only the random part,
        // which must be flat and lie on whole numbers.
        const Vector3 offset = bullet->GetTransform()->Position() - rain->initOffset - centre;
        EXPECT_NEAR(offset.y, 0.0f, 1e-3f);
        for (float axis : {offset.x, offset.z}) {
            EXPECT_NEAR(axis, std::round(axis), 1e-3f);
            EXPECT_GE(axis, -15.0f - 1e-3f);
            // The upper bound is 14, not 15: the range is half-open, with -15 included and 15 left
            // out.
            EXPECT_LE(axis, 14.0f + 1e-3f);
        }
    }

    // A type the projectile table does not hold: logged, skipped.
    Engine::LogCapture capture;
    rain->projectileType = "NoSuchBullet";
    rain->projectilesCount = 1;
    rain->Use();
    RunSeconds(0.05f);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "No bullets found"));
}

TEST_F(SpellTest, TheShotgunRollsItsCriticalAndMultipliesTheRoundedDamage)
{
    ICharacterManager* hero = SquadHero("Ranger");
    auto shotgun = std::make_shared<ShotgunUltimate>();
    auto skill = std::make_shared<ProbeSkill>();
    shotgun->attackSkill = skill;
    shotgun->ultimateStats.atk = 7;
    shotgun->ultimateStats.critAtk = 150;
    shotgun->damageMultiplier = 2;

    // No enemy: refused.
    shotgun->Initialize();
    EXPECT_FALSE(shotgun->CanUse());
    SpawnEnemy("Goblin", {2.0f, 0.0f, 2.0f});

    struct Case {
        float chance;
        int damage;
        bool critical;
    };
    // Chances of 0 and 100 take the luck out of the roll. Plain damage is 7 * 2 = 14. A critical
    // is 7 * 150% = 10.5, rounded to 10 and only then doubled to 20; rounding last would give 21.
    for (const Case& c : {Case{0.0f, 14, false}, Case{100.0f, 20, true}}) {
        shotgun->ultimateStats.critChance = c.chance;
        skill->shots->clear();
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(shotgun->CanUse());
            shotgun->Use();
        }
        ASSERT_EQ(skill->shots->size(), 5u);
        for (const auto& shot : *skill->shots) {
            EXPECT_EQ(shot.damage, c.damage);
            EXPECT_EQ(shot.critical, c.critical);
            EXPECT_EQ(shot.sender, hero);
        }
    }
    // The slow motion is taken back.
    shotgun->Dispose();
    // The uses above slow the game clock, which is global, so it has to be back at 1 once the
    // spell is disposed.
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f);
}

// The shot's copy is kept and made afresh from the spell's skill for the next shot: it
// takes the skill's settings as they are then and none of its last run; a copy that
// something still holds is left as it is and the shot gets a new one.
TEST_F(SpellTest, TheShotgunMakesItsKeptShotAfreshAndLeavesOneStillHeldAlone)
{
    using Brimrock::Skills::RangeAttackSkill;
    SquadHero("Ranger");
    SpawnEnemy("Goblin", {2.0f, 0.0f, 2.0f});
    auto shotgun = std::make_shared<ShotgunUltimate>();
    auto range = std::make_shared<RangeAttackSkill>();
    range->projectileType = "Arrow";
    range->projectilesCount = 1;
    range->bulletSpeed = 10.0f;
    range->bulletRange = 8.0f;
    shotgun->attackSkill = range;
    shotgun->ultimateStats.atk = 7;
    shotgun->Initialize();
    // A failed ASSERT inside a lambda leaves only the lambda, not the test, so the shot is checked
    // again by the caller.
    auto shoot = [&] {
        ASSERT_TRUE(shotgun->CanUse());
        shotgun->Use();
    };

    shoot();
    ASSERT_NE(shotgun->shot, nullptr);
    // A raw pointer on purpose: a second shared pointer would count as a holder and keep the spell
    // from reusing the copy.
    auto* kept = dynamic_cast<RangeAttackSkill*>(shotgun->shot.get());
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept, range.get());
    range->projectilesCount = 3;
    shoot();
    EXPECT_EQ(shotgun->shot.get(), kept) << "nobody held it: made afresh in place";
    EXPECT_EQ(kept->projectilesCount, 3);
    EXPECT_EQ(kept->runtimeState, nullptr);

    // This shared pointer makes the test a holder, so the next shot must come from a new object
    // and the held one keeps its 3 projectiles.
    const auto held = shotgun->shot;
    range->projectilesCount = 2;
    shoot();
    EXPECT_NE(shotgun->shot, held);
    EXPECT_EQ(kept->projectilesCount, 3) << "a held copy is never written over";
    EXPECT_EQ(dynamic_cast<RangeAttackSkill&>(*shotgun->shot).projectilesCount, 2);

    // Made afresh: the content's settings, none of the run-time state.
    RangeAttackSkill used = *range;
    used.targetPosition = Vector3(1.0f, 2.0f, 3.0f);
    used.singleAngle = 5.0f;
    used.characterManager = SquadHero("Knight");
    used.runtimeState = std::make_shared<int>(1);
    // Changed after `used` was taken from the skill, so a 40 in `used` can only have come through
    // CopyFrom.
    range->shootAngle = 40;
    ASSERT_TRUE(used.CopyFrom(*range));
    EXPECT_EQ(used.shootAngle, 40);
    EXPECT_EQ(used.targetPosition, Vector3::zero);
    EXPECT_FLOAT_EQ(used.singleAngle, 0.0f);
    EXPECT_EQ(used.characterManager, nullptr);
    EXPECT_EQ(used.runtimeState, nullptr);
    // A skill of another type is turned down with false and changes nothing, as the angle below
    // still shows.
    EXPECT_FALSE(used.CopyFrom(ProbeSkill())) << "another kind";
    EXPECT_EQ(used.shootAngle, 40);
    shotgun->Dispose();
}

TEST_F(SpellTest, TheBomberRaisesTheFirstLivingHerosAttackSpeedForItsLifetime)
{
    auto bomber = std::make_shared<BomberUltimate>();
    bomber->attackSpeedCoefficient = 1.0f;
    bomber->lifeTime = 1.0f;
    bomber->Initialize();
    EXPECT_FALSE(bomber->CanUse()); // no hero

    Stats stats;
    stats.hp = 100;
    stats.atk = 5;
    stats.atkSpeed = 1.2f;
    HeroManager* hero = SquadHero("Ranger", stats);
    ASSERT_TRUE(bomber->CanUse());
    bomber->Use();
    // The coefficient is a share of the hero's own speed added on top: 1.2 + 1.2 * 1.0 = 2.4. A
    // flat addition would give 2.2.
    EXPECT_NEAR(hero->StatsHandler()->AttackSpeed(), 2.4f, 1e-4f);
    RunSeconds(0.9f);
    EXPECT_NEAR(hero->StatsHandler()->AttackSpeed(), 2.4f, 1e-4f);
    // 0.9 + 0.2 = 1.1 s, past the lifetime of 1 s, so the bonus has been taken back.
    RunSeconds(0.2f);
    EXPECT_NEAR(hero->StatsHandler()->AttackSpeed(), 1.2f, 1e-4f);

    // Disposed while in force: taken back at once.
    ASSERT_TRUE(bomber->CanUse());
    bomber->Use();
    bomber->Dispose();
    EXPECT_NEAR(hero->StatsHandler()->AttackSpeed(), 1.2f, 1e-4f);
}

TEST_F(SpellTest, DuplicateIdsTheDictionaryTakesTheLastTheLookupsTheFirst)
{
    auto first = Probe("Twin", 0.0f);
    auto second = Probe("Twin", 0.0f);
    SpellsData data;
    // An empty list gives no names at all rather than an empty collection, so callers must test
    // the result before using it.
    EXPECT_FALSE(data.HeroUltimateNames());
    EXPECT_EQ(data.GetSpellById("Twin"), nullptr);
    EXPECT_EQ(data.GetCardsInfoAsDictionary().Size(), 0u);
    data.spellsList = {first, second};
    EXPECT_EQ(data.GetSpellById("Twin"), first);
    EXPECT_EQ(*data.GetCardsInfoAsDictionary().Find("Twin"), second);
    // Names are not merged: two spells with the same id count as two.
    EXPECT_EQ(data.HeroUltimateNames()->size(), 2u);

    Make(data.spellsList);
    Own({"Twin"});
    Pick(1);
    RunSeconds(0.05f);
    // The controller resolves a picked card like GetSpellById does, to the first spell with that
    // id.
    EXPECT_EQ(first->used, 1);
    EXPECT_EQ(second->used, 0);
}

TEST_F(SpellTest, TheContentHoldsOneSpellOfEveryKindWithKnownEffects)
{
    auto spells = Data().Spell();
    ASSERT_TRUE(spells);
    std::vector<std::string> kinds;
    for (const SpellPtr& spell : spells->SpellsList()) {
        ASSERT_TRUE(spell);
        kinds.push_back(spell->GetType()->Name());
        EXPECT_FALSE(spell->vfxOnUse.empty()) << spell->Id();
        // An effect id absent from the table would fail here, with the spell's id in the message.
        EXPECT_TRUE(Data().Vfx()->infoPathsByIdes.ContainsKey(spell->vfxOnUse)) << spell->Id();
        EXPECT_NE(spell->Rarity(), Brimrock::Data::CardRarity::None) << spell->Id();
    }
    // Asks for at least one spell of each kind, so further spells are welcome; a new kind is
    // checked only once its name is added to this list.
    for (const char* kind : {"HealSpell", "ProjectileSpell", "FreezeSpell", "AttackSpeedSpell", "MoveSpeedSpell",
                             "BuffSpell", "DebuffSpell", "ShotgunUltimate", "BomberUltimate"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

// ---------------------------------------------------------------- activation handlers

TEST(UltimateUseHandlers, EachUsesAFullBarOnItsOwnTrigger)
{
    Brimrock::Combat::UltimateUseAutoInstant instant;
    int uses = 0;
    // Set before the first update, since the handler calls it from within UpdateProgress.
    instant.OnUse = [&] { ++uses; };
    // Progress is given as a share of the full bar: half does nothing, and 1 triggers the use
    // within the call.
    instant.UpdateProgress(0.5f);
    EXPECT_EQ(uses, 0);
    instant.UpdateProgress(1.0f);
    EXPECT_EQ(uses, 1);
}

} // namespace
