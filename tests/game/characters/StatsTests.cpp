// Stats and the stats handler: the stats arithmetic, the damage path with the last-chance
// filter, the switches that stop health changes (dead, invincible, god health), named stat
// sources, percent changes, and the one death per fall to 0 on every path.
#include "tests/game/characters/CharactersFixture.h"

#include "devtools/game/UaService.h"
#include "engine/content/Serialization.h"
#include "game/characters/stats/StatsHandler.h"
#include "tests/support/AllocationCounter.h"

#include <climits>
#include <limits>

using namespace CharactersTest;
using Brimrock::Character::IStatsHandler;
using Brimrock::Character::LastChanceDamageFilter;
using Brimrock::Character::StatsHandler;

namespace CharactersTest {

// A character that is only an identity for a stats handler made by the test.
class Probe final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    // The answers come straight from the public fields, so a test picks the side by setting `hero`
    // and reads back in `impaled` what the handler wrote through SetIsImpaled.
    bool IsHero() const override { return hero; }
    IStatsHandler* StatsHandler() const override { return handler.get(); }
    bool IsImpaled() const override { return impaled; }
    void SetIsImpaled(bool value) override { impaled = value; }

    bool hero = true;
    bool impaled = false;
    // Owned by the probe and empty until MakeProbe fills it: the handler takes the probe itself as
    // its character, so the component has to exist first.
    std::unique_ptr<Brimrock::Character::StatsHandler> handler;
};

} // namespace CharactersTest

BRIM_COMPONENT(CharactersTest::Probe, "CharactersTest")

namespace {

constexpr int IntMax = std::numeric_limits<int>::max();

// Fills only health and attack and leaves the other four fields at zero. Hp(0, 50) is therefore a
// change of attack alone and Hp(-50) a change of health alone.
Stats Hp(int hp, int atk = 0) { return Stats{hp, atk, 0, 0.0f, 0.0f, 0.0f}; }

class StatsTest : public CharactersTest::CharactersTest {
protected:
    // A hero (with the last-chance filter over the kit's heroes data) or an enemy (none).
    Probe* MakeProbe(const Stats& stats, bool hero = true)
    {
        auto* probe = Engine::GameObject::Create("Probe")->AddComponent<Probe>();
        probe->hero = hero;
        std::unique_ptr<Brimrock::Character::IDamageFilter> filter;
        // Enemies keep a null filter, so a lethal hit on them goes through in full. The hero's
        // filter is given the shared heroes data, the same object that StatsFilter writes its
        // thresholds into.
        if (hero) filter = std::make_unique<LastChanceDamageFilter>(Data().Heroes());
        probe->handler = std::make_unique<StatsHandler>(stats, probe, std::move(filter), nullptr);
        return probe;
    }
    static Brimrock::Ua::UaCheats& Cheats()
    {
        // The cast is to a reference, so a service of another type throws std::bad_cast here
        // instead of handing a null pointer on to the test.
        return dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).Cheats();
    }
};

// ---------------------------------------------------------------- arithmetic

TEST_F(StatsTest, SumsAndDifferencesClampEveryFieldAndPercentagesRoundHalvesToEven)
{
    // The largest int has no exact float: converted, it rounds up to 2147483648.0f, which is why
    // that number is the upper bound of a float field. In the sum below, IntMax + 1 stays at
    // IntMax and 2.0 - 5.0 ends at 0 instead of -3.
    const Stats big{IntMax, 5, 0, 2147483648.0f, 1.0f, 2.0f};
    EXPECT_EQ(big + (Stats{1, 1, 0, 1e9f, 0.5f, -5.0f}), (Stats{IntMax, 6, 0, 2147483648.0f, 1.5f, 0.0f}));
    // The lower bound is 0 for both kinds of field: 3 - 5 gives 0 and 0.5 - 1.0 gives 0.0.
    // Subtracting a negative still adds, so 2 - (-3) is 5.
    EXPECT_EQ((Stats{3, 1, 2, 0.5f, 1.0f, 1.0f}) - (Stats{5, 1, -3, 1.0f, 0.25f, 0.0f}),
              (Stats{0, 0, 5, 0.0f, 0.75f, 1.0f}));
    // Products are not clamped, but saturate instead of wrapping.
    EXPECT_EQ((Stats{-2, 3, IntMax}) * (Stats{5, -4, 2}), (Stats{-10, -12, IntMax}));

    struct Case {
        int base;
        int percent;
        int added;
    };
    // The halves are what tell the rounding rules apart. 5 at 50 percent is 2.5 and goes down to
    // 2, where rounding half up would give 3; 7 at 50 percent is 3.5 and goes up to 4, where
    // truncation would give 3.
    for (const Case& c : {Case{40, 25, 10}, Case{5, 50, 2}, Case{7, 50, 4}, Case{3, 50, 2}, Case{100, -20, -20}}) {
        SCOPED_TRACE(std::to_string(c.base) + " + " + std::to_string(c.percent) + "%");
        // The two integers are multiplied first and scaled by 0.01 last, so rounding happens once:
        // 50 x 5 = 250, then 2.5, then 2. Scaling the percentage first would round 50 x 0.01 to 0
        // and lose the change.
        EXPECT_EQ(((Hp(0, c.percent) * Hp(0, c.base)) * 0.01f).atk, c.added);
    }
    EXPECT_EQ((Hp(IntMax) * 4.0f).hp, IntMax);
    EXPECT_EQ(Brimrock::Character::SaturatingAdd(StatsHandler::GodDamage, IntMax), IntMax);
}

// ---------------------------------------------------------------- the damage path

struct FilterCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the list and
    // made of letters and digits only, without spaces or dashes.
    const char* name;
    int minHpToFilterDamage;
    int lastChanceHp;
    int health;
    // Dealt in this order to the same hero, so a later hit meets the health that the earlier ones
    // left.
    std::vector<int> hits;
    int healthAfter;
    std::vector<int> published; // the amounts of the health changes
    int deaths;
};

class StatsFilter : public StatsTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(StatsFilter, AHeroAtTheThresholdSurvivesOneLethalHit)
{
    const FilterCase& c = GetParam();
    // Both values are written before the hero is made, so they hold whether the filter reads them
    // when it is built or when the hit comes.
    Data().Heroes()->minHpToFilterDamage = c.minHpToFilterDamage;
    Data().Heroes()->lastChanceHp = c.lastChanceHp;
    Probe* hero = MakeProbe(Hp(c.health));
    HealthLog& log = Watch(hero);
    for (int damage : c.hits) Hit(hero, damage);
    EXPECT_EQ(hero->handler->Health(), c.healthAfter);
    // Health 0 and being dead have to agree in every case, so the expected health also decides the
    // expected IsDead.
    EXPECT_EQ(hero->handler->IsDead(), c.healthAfter == 0);
    EXPECT_EQ(log.amounts, c.published);
    EXPECT_EQ(log.deaths, c.deaths);
}

// In the first case 60 health is at or above 50 and the hit of 60 is lethal, so it is cut to 40
// and leaves 20. The next hit of 25 meets 20, below the threshold, and passes whole: -25 is
// published although only 20 were left. Where the last chance is 30 or 50 and health is 30, the
// hit is cut to 0, yet that change of 0 is still published.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatsFilter,
    ::testing::Values(FilterCase{"LeftWithTheLastChance", 50, 20, 60, {60}, 20, {-40}, 0},
                      FilterCase{"TheNextLethalHitKills", 50, 20, 60, {60, 25}, 0, {-40, -25}, 1},
                      FilterCase{"BelowTheThresholdDies", 50, 20, 49, {100}, 0, {-100}, 1},
                      FilterCase{"AHitThatIsNotLethalPasses", 50, 20, 100, {30}, 70, {-30}, 0},
                      FilterCase{"LastChanceAtTheThresholdTakesNothing", 20, 30, 30, {40}, 30, {0}, 0},
                      FilterCase{"LastChanceAboveHealthNeverHeals", 20, 50, 30, {40}, 30, {0}, 0}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(StatsTest, HitsAndHealingAreIgnoredByTheDeadAndTheInvincibleAndUnderGodHealth)
{
    Probe* enemy = MakeProbe(Hp(50), false);
    HealthLog& log = Watch(enemy);
    Hit(enemy, 30); // no filter for enemies
    EXPECT_EQ(enemy->handler->Health(), 20);

    enemy->handler->SetIsInvincible(true);
    Hit(enemy, 10);
    enemy->handler->ChangeHealth(5, false, false, DamageType::None, false);
    EXPECT_EQ(enemy->handler->Health(), 25) << "an invincible character still heals";
    enemy->handler->SetIsInvincible(false);

    // The last argument marks the hit as impaling. At 25 health the 100 damage kills, and the flag
    // has to reach the character through SetIsImpaled.
    Hit(enemy, 100, true);
    EXPECT_TRUE(enemy->IsImpaled()) << "written from the killing hit";
    Hit(enemy, 5);
    enemy->handler->ChangeHealth(10, false, false, DamageType::None, false);
    EXPECT_EQ(enemy->handler->Health(), 0) << "the dead take neither damage nor healing";
    // Only three of the seven calls publish: the hit during invincibility and the hit and heal
    // after death leave no entry, not even one of 0.
    EXPECT_EQ(log.amounts, (std::vector<int>{-30, 5, -100}));
    EXPECT_EQ(log.deaths, 1);

    // God health acts on heroes only, and on every change, restores included.
    Cheats().SetIsGodHealth(true);
    Probe* hero = MakeProbe(Hp(80));
    // SetHealth still writes while god health is on. Starting at 40 of 80 makes both stopped
    // changes visible: the hit would have left 10 and the restore 80.
    hero->handler->SetHealth(40);
    Hit(hero, 30);
    hero->handler->RestoreHealth();
    EXPECT_EQ(hero->handler->Health(), 40);
    Probe* other = MakeProbe(Hp(80), false);
    Hit(other, 30);
    EXPECT_EQ(other->handler->Health(), 50);
}

TEST_F(StatsTest, TheDamageSwitchesActOnHeroesAndGodDamageWithTheComboSaturates)
{
    Probe* hero = MakeProbe(Hp(100, 40));
    Probe* enemy = MakeProbe(Hp(100, 40), false);
    // This switch stays on when god damage is added below, so the second attack check covers both
    // switches at once.
    Cheats().SetIsZeroDamage(true);
    EXPECT_EQ(hero->handler->AttackDamage(), 0);
    EXPECT_EQ(enemy->handler->AttackDamage(), 40);
    Cheats().SetIsGodDamage(true);
    EXPECT_EQ(hero->handler->AttackDamage(), StatsHandler::GodDamage) << "god damage goes before zero damage";
    Cheats().SetIsChangeMovementSpeed(true);
    Cheats().SetSpecialMovementSpeed(12.5f);
    EXPECT_EQ(hero->handler->MovementSpeed(), 12.5f);
    // Hp leaves every float field at 0, so the enemy shows its own speed, untouched by the special
    // one.
    EXPECT_EQ(enemy->handler->MovementSpeed(), 0.0f);

    // Three kills on a combo of 100 percent per kill: 3 x 999999999 is past the 32-bit range.
    Data().ComboData()->comboMultiplier = 100.0f;
    // The combo belongs to an assembled hero's stats, so a probe cannot stand in here. God damage
    // is still switched on from above and supplies the 999999999 for each kill.
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    for (int i = 0; i < 3; ++i) Events().CharacterEvents().DieCharacter(MakeEnemy("Goblin"));
    EXPECT_EQ(knight->CharacterStats()->Combo()->GetBaseDamageModifier(), IntMax);
    EXPECT_EQ(knight->StatsHandler()->GetBaseDamage(), IntMax);
}

// ---------------------------------------------------------------- stats changes

TEST_F(StatsTest, PercentChangesReadTheBaseStatsAndLeaveTheMaximumAlone)
{
    Probe* hero = MakeProbe(Stats{100, 40, 0, 0.0f, 1.0f, 4.0f});
    HealthLog& log = Watch(hero);
    // With false the values are percentages of the base stats: 50 percent of 40 adds 20 attack,
    // and 50 percent of 1.0 adds 0.5 attack speed. The 20 percent of health asks for 20 more,
    // which the full hero cannot take.
    hero->handler->ChangeCurrentStats(Stats{20, 50, 0, 0.0f, 50.0f, 0.0f}, false);
    EXPECT_EQ(hero->handler->AttackDamage(), 60);
    EXPECT_FLOAT_EQ(hero->handler->AttackSpeed(), 1.5f);
    EXPECT_EQ(hero->handler->BaseStats().atk, 40);
    EXPECT_EQ(hero->handler->TargetStats().atk, 40);
    EXPECT_EQ(hero->handler->Health(), 100) << "health is capped at the maximum";
    EXPECT_EQ(hero->handler->MaxHealth(), 100);
    EXPECT_EQ(log.amounts, (std::vector<int>{20})) << "the requested change is published";

    // A negative change is no hit: invincibility does not stop it, and a fall to 0 kills.
    hero->handler->SetIsInvincible(true);
    // With true the values are plain amounts. Health goes from 100 to 0, while the log keeps the
    // -150 that was asked for.
    hero->handler->ChangeCurrentStats(Hp(-150), true);
    EXPECT_TRUE(hero->handler->IsDead());
    EXPECT_EQ(log.deaths, 1);
    // On the dead the stats still change, but no health change and no second death follow.
    hero->handler->ChangeCurrentStats(Hp(-10, 5), true);
    // A positive change does not revive: health stays 0 here, whereas the attack of the previous
    // call did arrive, 60 + 5 = 65.
    hero->handler->ChangeCurrentStats(Hp(30), true);
    EXPECT_EQ(hero->handler->Health(), 0);
    EXPECT_EQ(hero->handler->AttackDamage(), 65);
    EXPECT_EQ(log.amounts, (std::vector<int>{20, -150}));
    EXPECT_EQ(log.deaths, 1);
}

TEST_F(StatsTest, ASourceAddedTwiceIsTakenBackOneEntryAtATimeOrWhole)
{
    Probe* hero = MakeProbe(Stats{100, 40, 0, 0.0f, 1.0f, 4.0f});
    int updates = 0;
    Events().CharacterEvents().OnStatsUpdated().Add([&](Engine::Object* sender, Stats, Stats) {
        // The event is shared by all characters, so only updates sent by this hero are counted.
        if (sender == hero) ++updates;
    });
    hero->handler->AddNewStatsSource(Hp(10, 5), true, "Rage");
    // The percentage reads the base attack of 40, not the 45 reached by the first entry, so it
    // adds exactly 20 and makes 65.
    hero->handler->AddNewStatsSource(Hp(0, 50), false, "Rage"); // + 20 atk
    EXPECT_EQ(hero->handler->AttackDamage(), 65);
    EXPECT_EQ(hero->handler->MaxHealth(), 110);
    EXPECT_EQ(hero->handler->Health(), 110);
    EXPECT_EQ(updates, 2);

    // With false only the newest entry of the name goes, here the 20 attack. The first entry stays
    // and keeps the maximum at 110.
    hero->handler->RemoveStatsBySource("Rage", false);
    EXPECT_EQ(hero->handler->AttackDamage(), 45) << "the last entry went";
    ASSERT_NE(hero->handler->StatsOfSource("Rage"), nullptr);
    EXPECT_EQ(hero->handler->StatsOfSource("Rage")->size(), 1u);
    hero->handler->AddNewStatsSource(Hp(0, 1), true, "Rage");
    // With true both remaining entries go together: attack falls from 46 to 40 and the maximum
    // from 110 to 100.
    hero->handler->RemoveStatsBySource("Rage", true);
    EXPECT_EQ(hero->handler->AttackDamage(), 40);
    EXPECT_EQ(hero->handler->MaxHealth(), 100);
    EXPECT_EQ(hero->handler->StatsOfSource("Rage"), nullptr) << "the name is forgotten";
    hero->handler->RemoveStatsBySource("Unknown", true);
    EXPECT_EQ(updates, 3) << "removals publish nothing";
}

// A rage switches its bonus on and off all fight long: a source taken back whole and
// added again costs no heap call after its first time, and is none while it is away.
TEST_F(StatsTest, ASourceTakenBackWholeAndAddedAgainAllocatesNothing)
{
    Probe* hero = MakeProbe(Stats{100, 40, 0, 0.0f, 1.0f, 4.0f});
    // Long enough not to fit a string's inline buffer, so a copy of the name made inside the loop
    // would show up in the allocation count.
    const std::string source = "A source named past the small string";
    // This first round is outside the count, since storing a new name may allocate.
    hero->handler->AddNewStatsSource(Hp(0, 50), false, source);
    hero->handler->RemoveStatsBySource(source, true);
    // The readings go into a fixed array and are compared after the count is taken, so the checks
    // themselves cannot add heap calls to the measured span.
    int attackWhileOn[5] = {};
    const long before = AllocationCount();
    for (int& attack : attackWhileOn) {
        hero->handler->AddNewStatsSource(Hp(0, 50), false, source);
        attack = hero->handler->AttackDamage();
        hero->handler->RemoveStatsBySource(source, true);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    for (int attack : attackWhileOn) EXPECT_EQ(attack, 60);
    EXPECT_EQ(hero->handler->AttackDamage(), 40);
    EXPECT_EQ(hero->handler->StatsOfSource(source), nullptr);
    hero->handler->RemoveStatsBySource(source, true);
    EXPECT_EQ(hero->handler->AttackDamage(), 40) << "nothing more to take back";
}

TEST_F(StatsTest, ASourceThatTakesHealthToZeroDeclaresTheDeathOnce)
{
    Probe* hero = MakeProbe(Hp(100));
    HealthLog& log = Watch(hero);
    hero->handler->AddNewStatsSource(Hp(50), true, "Shield");
    hero->handler->SetHealth(30);
    // The shield had raised health and maximum to 150. Taking its 50 back from 30 health would
    // give -20, so health stops at 0 and the published amount is the 30 really lost, unlike
    // ChangeCurrentStats, which publishes what was asked.
    hero->handler->RemoveStatsBySource("Shield", true);
    EXPECT_TRUE(hero->handler->IsDead());
    EXPECT_EQ(hero->handler->MaxHealth(), 100);
    EXPECT_EQ(log.amounts, (std::vector<int>{-30}));
    EXPECT_EQ(log.deaths, 1);
    hero->handler->AddNewStatsSource(Hp(-10), true, "Curse");
    EXPECT_EQ(log.deaths, 1);
}

// ---------------------------------------------------------------- deaths and events of assembled characters

TEST_F(StatsTest, EveryPathDeclaresADeathOnceAndPartsAfterTheManagerSeeItDeclared)
{
    EnemyManager* goblin = MakeEnemy("Goblin");
    ASSERT_NE(goblin, nullptr);
    // A part added after the manager hears a hit after the stats handler.
    bool deadWhenHeard = false;
    Keep(Events().CharacterEvents().CharacterDamaged()->Subscribe(
        [&](const Brimrock::Services::Events::CharacterDamagedInfoPtr& info) {
            if (info->Target() == goblin) deadWhenHeard = goblin->StatsHandler()->IsDead();
        }));
    HealthLog& log = Watch(goblin);
    Hit(goblin, 1000);
    EXPECT_TRUE(deadWhenHeard);
    Hit(goblin, 10);
    EXPECT_EQ(log.deaths, 1);

    // The kill switch kills through the stats handler; the hit after it finds the dead.
    EnemyManager* archer = MakeEnemy("SkeletonArcher");
    HealthLog& archerLog = Watch(archer);
    dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).Gameplay().KillEnemies();
    Hit(archer, 10);
    // The kill switch takes the whole maximum in one change. A second entry would mean that the
    // hit of 10 had reached a dead archer.
    EXPECT_EQ(archerLog.amounts, (std::vector<int>{-archer->StatsHandler()->MaxHealth()}));
    EXPECT_EQ(archerLog.deaths, 1);
    EXPECT_EQ(log.deaths, 1) << "the goblin was dead already";

    // A negative stats change on a dead hero changes nothing that is heard.
    HeroManager* ranger = MakeHero("Ranger");
    HealthLog& heroLog = Watch(ranger);
    // The last-chance filter lets the hero survive this first hit, so killing it takes a second
    // one. These two hits are the two entries expected in the log.
    Hit(ranger, 10000);
    RunSeconds(1.1f); // past the hero's immunity after a hit
    Hit(ranger, 10000);
    ranger->StatsHandler()->ChangeCurrentStats(Hp(-50), true);
    EXPECT_EQ(heroLog.amounts.size(), 2u);
    EXPECT_EQ(heroLog.deaths, 1);
}

TEST_F(StatsTest, RestoresAndLevelUpsHealHeroesOnly)
{
    HeroManager* knight = MakeHero("Knight");
    EnemyManager* goblin = MakeEnemy("Goblin");
    Hit(knight, 10000); // the last chance leaves 20
    RunSeconds(1.1f);   // past the hero's immunity after a hit
    Hit(knight, 10000);
    Hit(goblin, 25);
    ASSERT_TRUE(knight->StatsHandler()->IsDead());

    Events().CharacterEvents().HpRestore(nullptr);
    EXPECT_EQ(knight->StatsHandler()->Health(), knight->StatsHandler()->MaxHealth()) << "back from death";
    EXPECT_EQ(goblin->StatsHandler()->Health(), 15);

    // The killing hit is followed by the immunity too, so without this wait the hit of 30 could be
    // ignored and the sum below would fail.
    RunSeconds(1.1f);
    Hit(knight, 30);
    Events().CharacterExperienceEvents().NewLevelExperience(
        std::make_shared<Brimrock::Services::Events::ExperienceInfo>(knight, knight->CharacterExperience()));
    // Health is capped at the maximum, so this sum holds only while the level-up value is no more
    // than the 30 lost just before.
    EXPECT_EQ(knight->StatsHandler()->Health(),
              knight->StatsHandler()->MaxHealth() - 30 + Data().Heroes()->levelUpHpIncreaseValue);
    EXPECT_EQ(goblin->StatsHandler()->Health(), 15) << "enemies ignore level-ups";
}

} // namespace
