// Abilities over the real engine: kit heroes and enemies assembled by the asset services
// on the characters' test floor receive abilities made here (or the kit's own) through
// their abilities handlers; the components run on the physics steps of the headless run.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/AbilitiesService.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/abilities/HolderAbilities.h"
#include "game/combat/abilities/OrbitAbilities.h"
#include "game/combat/abilities/ProjectileAbilities.h"
#include "game/combat/abilities/ShieldGuard.h"
#include "game/combat/buffs/DamageOverTimeBuff.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/services/data/CharacterRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CharactersTest {

namespace {

using namespace Brimrock::Combat;
using Brimrock::Data::AbilityComponentPtr;
using Brimrock::Data::AbilityInfo;
using Brimrock::Data::AbilityInfoPtr;
using Brimrock::Services::Events::CharacterDamagedInfo;
using Brimrock::Services::Events::CharacterDamagedInfoPtr;
using Engine::Vector3;

// The name matters beyond messages: the abilities handler treats two assets with the same name as
// one ability, so a test that wants separate abilities has to give separate names.
AbilityInfoPtr MakeAbility(const std::string& name, std::vector<AbilityComponentPtr> components)
{
    auto info = std::make_shared<AbilityInfo>();
    info->SetName(name);
    info->abilityComponents = std::move(components);
    return info;
}

template <class Kind>
Kind& Held(const ICharacterManager* holder, std::size_t ability = 0, std::size_t component = 0)
{
    // Neither step can return null: `at` throws for an index out of range and the reference cast
    // throws for another component type. On a Ranger, index 0 is the kit's own ability, so the
    // first ability a test adds is at index 1.
    return dynamic_cast<Kind&>(*holder->AbilitiesHandler()->AvailableAbilities().at(ability)->AbilityComponents().at(component));
}

std::shared_ptr<StatsIncreaseAbilityComponent> StatsIncrease(int atkPercent, bool canUpgrade = true)
{
    auto component = std::make_shared<StatsIncreaseAbilityComponent>();
    // With false, an ability already held has nothing left to gain, which is how the offer test
    // makes a spent one.
    component->canUpgraded = canUpgrade;
    component->affectedStats.atk = atkPercent;
    return component;
}

// The angle in degrees (0 .. 360, 0 along +x, 90 along +z) of `point` around `centre`.
float AngleAround(const Vector3& centre, const Vector3& point)
{
    float angle = std::atan2(point.z - centre.z, point.x - centre.x) * Engine::Mathf::Rad2Deg;
    // atan2 answers from -180 to 180, so -90 becomes 270. The small tolerance keeps a point a hair
    // below the x axis near 0, where a test expects it, instead of turning it into almost 360.
    if (angle < -0.01f) angle += 360.0f;
    return angle;
}

class AbilityTest : public CharactersTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because `baked_` is read right after it. A
        // failed assertion here keeps the test body from running at all.
        CharactersTest::SetUp();
        ASSERT_TRUE(baked_);
        // A fixed seed makes the random draws of the offers the same on each run.
        Engine::Random::InitState(7);
    }

    // The Ranger holds only the kit's death nova, which acts on marked hits alone.
    HeroManager* Holder(std::optional<Stats> stats = std::nullopt) { return MakeHero("Ranger", stats); }

    // A hit on `target` from `sender` dealt by `damageObject`.
    static void HitFrom(ICharacterManager* sender, ICharacterManager* target, int damage, Engine::GameObject* damageObject)
    {
        // The sender is cast from the character interface to an engine object. A null sender stays
        // null through dynamic_cast, which lets a test deal a hit that nobody sent.
        Events().CharacterEvents().DamageCharacter(std::make_shared<CharacterDamagedInfo>(
            dynamic_cast<Engine::Object*>(sender), target, damage, false, Vector3::forward, nullptr, damageObject,
            DamageType::None, false));
    }
    // A projectile-like object marked by every ability `shooter` holds.
    static Engine::GameObject* MarkedShot(ICharacterManager* shooter)
    {
        Engine::GameObject* shot = Engine::GameObject::Create("Shot");
        // The marks are put on at this moment, so abilities that the shooter receives later are
        // not on this shot. Tests therefore add the ability first and call this afterwards.
        shooter->AbilitiesHandler()->AddBulletBuffs(shot);
        return shot;
    }
    // A goblin at 100 of 1000 health, and a 10-damage hit record on it that a test
    // delivers as often as it likes.
    CharacterDamagedInfoPtr HitRecordOnAGoblin(EnemyManager*& enemy)
    {
        enemy = MakeEnemy("Goblin", Vector3(5.0f, 0.0f, 4.0f));
        enemy->CharacterStats()->AddNewStatsSource(Stats{1000, 0, 0, 0, 0, 0}, true, "Test");
        enemy->CharacterStats()->SetHealth(100);
        // Handed out as a shared record, so that a test can deliver the very same object twice,
        // which is what the health record tests depend on.
        return std::make_shared<CharacterDamagedInfo>(nullptr, enemy, 10, false, Vector3::forward, nullptr, nullptr,
                                                      DamageType::None, false);
    }
};

// ---------------------------------------------------------------- handler and offers

TEST_F(AbilityTest, TheSameAssetTwiceIsHeldOnceAndUpgradedOnce)
{
    HeroManager* hero = Holder();
    const int before = hero->AbilitiesHandler()->AvailableAbilities().size();
    auto strength = MakeAbility("Strength", {StatsIncrease(10)});
    // The first call starts the component, and the second finds the name already held and upgrades
    // it. Each of them adds one entry under the shared source name.
    hero->AbilitiesHandler()->AddAbility(strength);
    hero->AbilitiesHandler()->AddAbility(strength);
    // An asset of another object but the same name is the same ability: its own component
    // never starts.
    auto twin = MakeAbility("Strength", {StatsIncrease(10)});
    hero->AbilitiesHandler()->AddAbility(twin);

    ASSERT_EQ(hero->AbilitiesHandler()->AvailableAbilities().size(), static_cast<std::size_t>(before + 1));
    const auto* entries = hero->CharacterStats()->StatsOfSource(StatsIncreaseAbilityComponent::Source);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->size(), 3u) << "started once, upgraded twice";
    // The holder runs a copy: the asset's own component was never bound.
    EXPECT_EQ(strength->abilityComponents[0]->IsAbilityComponentType<StatsIncreaseAbilityComponent>(), true);
    // Comparing the pointers shows the copy: if the asset's component itself ran, two holders of
    // one asset would share its state.
    EXPECT_NE(hero->AbilitiesHandler()->AvailableAbilities().back()->AbilityComponents()[0], strength->abilityComponents[0]);
}

TEST_F(AbilityTest, OffersLeaveOutSpentAbilitiesAndAFourthCircleWeapon)
{
    HeroManager* hero = Holder();
    AbilitiesService service(Hub().EventsService());
    // Each call makes a new asset with a component of its own, so "C3" in the offer is an ability
    // the hero does not hold.
    auto circle = [](const std::string& name) { return MakeAbility(name, {std::make_shared<CircleWeaponAbilityComponent>()}); };
    auto spent = MakeAbility("Spent", {StatsIncrease(1, false)});
    auto open = MakeAbility("Open", {StatsIncrease(1, true)});
    hero->AbilitiesHandler()->AddAbility(spent);
    hero->AbilitiesHandler()->AddAbility(open);
    hero->AbilitiesHandler()->AddAbility(circle("C1"));
    hero->AbilitiesHandler()->AddAbility(circle("C2"));
    // "Empty" is neither held nor has a component that could rule it out, so it has to appear in
    // both results.
    const std::vector<AbilityInfoPtr> offered{spent, open, circle("C3"), MakeAbility("Empty", {})};

    auto names = [&](int count) {
        std::set<std::string> out;
        // The ids go into a set because the draw is random and its order means nothing. Asking for
        // 10 out of 4 leaves the rules as the only reason for an ability to be absent.
        for (const auto& info : service.GetPossibleAbilitiesList(hero->AbilitiesHandler(), offered, count)) out.insert(info->Id());
        return out;
    };
    EXPECT_EQ(names(10), (std::set<std::string>{"Open", "C3", "Empty"})) << "two circle weapons held: a third is offered";

    hero->AbilitiesHandler()->AddAbility(circle("C4"));
    // With C1, C2 and C4 held, C3 would be the fourth circle weapon. The draw is repeated so that
    // a rare wrong offer does not slip through a single call.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(names(10), (std::set<std::string>{"Open", "Empty"}));
}

TEST_F(AbilityTest, AnOfferDrawsWithoutRepeatsAndTheTableKeepsItsOrder)
{
    AbilitiesService service(Hub().EventsService());
    std::vector<AbilityInfoPtr> five;
    for (const char* name : {"a", "b", "c", "d", "e"}) five.push_back(MakeAbility(name, {}));
    for (int i = 0; i < 30; ++i) {
        // A null handler stands for nobody holding anything, so all five abilities are open and
        // three of them are drawn. Comparing the distinct ids with the number of picks reveals a
        // repeat.
        const auto picks = service.GetPossibleAbilitiesList(nullptr, five, 3);
        std::set<std::string> distinct;
        for (const auto& info : picks) distinct.insert(info->Id());
        EXPECT_EQ(picks.size(), 3u);
        EXPECT_EQ(distinct.size(), 3u);
    }
    EXPECT_EQ(service.GetPossibleAbilitiesList(nullptr, {}, 3).size(), 0u);

    Brimrock::Data::SpecialEffectsData table;
    // Keys and values are two lists paired by position. The lookup is built from them in
    // OnAfterDeserialize, so a table filled by hand needs that call before it is asked.
    table.abilityByIds.keysList = {"a", "b"};
    table.abilityByIds.valuesList = {five[0], five[1]};
    table.abilityByIds.OnAfterDeserialize();
    // The result follows the table and not the request: b, a, zz, a comes back as a, b, with the
    // unknown id dropped and the repeated one given once.
    const auto infos = table.GetAbilityInfos({"b", "a", "zz", "a"});
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]->Id(), "a");
    EXPECT_EQ(infos[1]->Id(), "b");
    // Asking for one unknown id throws, unlike the list request above, which passes over it.
    EXPECT_THROW(table.GetAbilityInfo("zz"), Engine::KeyNotFoundException);
}

// ---------------------------------------------------------------- health and stats

TEST_F(AbilityTest, AHealGivesAShareOfTheMaximumAndNothingToTheFullOrTheDead)
{
    // The maximum of 130 is chosen so that a quarter of it, 32.5, has a fraction. Health goes from
    // 50 to 82.
    HeroManager* hero = Holder(Stats{130, 10, 0, 0.0f, 1.0f, 5.0f});
    auto heal = std::make_shared<HealAbilityComponent>();
    heal->hpCoefficient = 0.25f;
    hero->CharacterStats()->SetHealth(50);
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Heal", {heal}));
    EXPECT_EQ(hero->StatsHandler()->Health(), 82) << "32 = trunc(32.5)";

    hero->CharacterStats()->SetHealth(130);
    // The name is already held, so this is an upgrade and not a new ability, and the heal is due
    // again at that moment. A full hero has no room for it.
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Heal", {heal}));
    EXPECT_EQ(hero->StatsHandler()->Health(), 130);

    hero->CharacterStats()->ChangeHealth(-130, false, false, DamageType::None, false);
    // Makes sure that the hero is really dead before the last heal, since the check for 0 would
    // otherwise prove nothing about the dead.
    ASSERT_TRUE(hero->StatsHandler()->IsDead());
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Heal", {heal}));
    EXPECT_EQ(hero->StatsHandler()->Health(), 0);
}

TEST_F(AbilityTest, RegenerationWaitsAfterEachHitAndEndsWithDeath)
{
    HeroManager* hero = Holder(Stats{1000, 10, 0, 0.0f, 1.0f, 5.0f});
    auto regeneration = std::make_shared<PermamentHealAbilityComponent>();
    regeneration->hpCoefficient = 0.01f;
    std::vector<float> heals;
    Events().CharacterEvents().OnHealthChanged().Add(
        [&heals, hero](int amount, int, Engine::Object* sender, bool, DamageType) {
            // The event carries the changes of all characters and also the losses, so only gains
            // of this hero are kept. Fixed time is recorded because the components run on physics
            // steps.
            if (amount > 0 && Brimrock::Services::Events::IsSameObject(sender, hero)) heals.push_back(Engine::Time::FixedTime());
        });
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Regeneration", {regeneration}));
    const float start = Engine::Time::FixedTime();
    Hit(hero, 100);
    // The hit at 0 s starts a pause of one second and then a heal period of one second, so the
    // first heal comes at 2 s. The run stops before the next one, due at 3 s.
    RunSeconds(2.45f);
    ASSERT_EQ(heals.size(), 1u) << "one second of pause, then one heal period";
    EXPECT_NEAR(heals[0] - start, 2.0f, 0.05f);

    // Both waits start over, so the next heal comes two seconds after this hit, near 4.5 s.
    // Without the restart, heals at 3 s and 4 s would raise the count past two.
    Hit(hero, 100);
    RunSeconds(2.1f);
    ASSERT_EQ(heals.size(), 2u);
    EXPECT_NEAR(heals[1] - start, 4.5f, 0.06f) << "the hit at 2.5 s starts both waits again";

    // Switched off so that no invincibility left from the hits can stop the killing change that
    // follows.
    hero->StatsHandler()->SetIsInvincible(false);
    hero->CharacterStats()->ChangeHealth(-2000, false, false, DamageType::None, false);
    ASSERT_TRUE(hero->StatsHandler()->IsDead());
    hero->CharacterStats()->RestoreHealth();
    // Half of the maximum leaves plenty of room, so a regeneration that still ran would certainly
    // show as a gain.
    hero->CharacterStats()->SetHealth(500);
    // Drops the earlier heals and anything the revival itself published, so only the next three
    // seconds are judged.
    heals.clear();
    RunSeconds(3.0f);
    EXPECT_TRUE(heals.empty()) << "a revived holder no longer regenerates";
}

TEST_F(AbilityTest, StatIncreasesAddEntriesAndTheHolderGoingAwayTakesOneBack)
{
    HeroManager* hero = Holder(Stats{100, 100, 0, 0.0f, 1.0f, 5.0f});
    const int attack = hero->StatsHandler()->CurrentStats().atk;
    auto strength = MakeAbility("Strength", {StatsIncrease(10)});
    // Each call adds 10 percent of the base attack of 100, so the three make 30. Compounding on
    // the current attack would give about 33.
    for (int i = 0; i < 3; ++i) hero->AbilitiesHandler()->AddAbility(strength);
    EXPECT_EQ(hero->CharacterStats()->StatsOfSource(StatsIncreaseAbilityComponent::Source)->size(), 3u);
    EXPECT_EQ(hero->StatsHandler()->CurrentStats().atk, attack + 30) << "10 percent of the base attack each";

    // Disabling the ability is how the holder going away is played here. It takes back a single
    // entry, so of the three added above two remain.
    hero->AbilitiesHandler()->AvailableAbilities().back()->SetEnabled(false);
    EXPECT_EQ(hero->CharacterStats()->StatsOfSource(StatsIncreaseAbilityComponent::Source)->size(), 2u);
}

TEST_F(AbilityTest, RageSwitchesAtItsThresholdAndEveryHolderCountsFromZero)
{
    auto rage = std::make_shared<RageAbilityComponent>();
    rage->hpCoefficientActivation = 0.5f;
    rage->attackCoefficient = 0.5f;
    auto asset = MakeAbility("Rage", {rage});
    HeroManager* first = Holder(Stats{100, 100, 0, 0.0f, 1.0f, 5.0f});
    HeroManager* second = Holder(Stats{100, 100, 0, 0.0f, 1.0f, 5.0f});
    for (HeroManager* hero : {first, second}) {
        // Both heroes receive the same asset. If they shared its component, the second hero's
        // count would be 2 instead of 1.
        hero->AbilitiesHandler()->AddAbility(asset);
        EXPECT_EQ(Held<RageAbilityComponent>(hero, 1).CountUpgrade(), 1) << "a count of its own";
    }
    // Read before the rage is on, because the size of the bonus comes from the attack at the
    // moment of switching.
    const int attack = first->StatsHandler()->CurrentStats().atk;
    const int base = first->CharacterStats()->BaseStats().atk;
    // Exactly the threshold, 0.5 x 100, so this also fixes that the rage is on at the boundary and
    // not only below it.
    for (HeroManager* hero : {first, second}) hero->CharacterStats()->SetHealth(50);
    // The component looks at the health on physics steps, so a few of them have to run before the
    // entry exists. More than one step passes, and there must still be a single entry.
    RunSeconds(0.05f);
    for (HeroManager* hero : {first, second}) {
        const auto* entries = hero->CharacterStats()->StatsOfSource(RageAbilityComponent::Source);
        ASSERT_NE(entries, nullptr);
        ASSERT_EQ(entries->size(), 1u) << "on at 50 of 100, once";
        // The entry's attack is a percentage made from the current attack: an attack of 100 gives
        // trunc(1.5 x 100) = 150. Applied to a base of 100, it adds 150, and the hero ends at 250.
        EXPECT_EQ(entries->front().atk, Brimrock::Character::TruncateToInt32(1.5f * static_cast<float>(attack)));
        EXPECT_EQ(hero->StatsHandler()->CurrentStats().atk,
                  attack + Brimrock::Character::RoundToInt32(static_cast<float>(entries->front().atk * base) * 0.01f));
    }
    first->CharacterStats()->SetHealth(51);
    RunSeconds(0.05f);
    const auto* left = first->CharacterStats()->StatsOfSource(RageAbilityComponent::Source);
    // Both a forgotten source and one with no entries left count as off.
    EXPECT_TRUE(!left || left->empty()) << "off at 51";
    EXPECT_EQ(first->StatsHandler()->CurrentStats().atk, attack);
}

TEST_F(AbilityTest, TheImmuneShieldFollowsItsRhythmAndItsOffSwitchWins)
{
    HeroManager* hero = Holder();
    auto shield = std::make_shared<ImmuneShieldAbilityComponent>();
    shield->activeTime = 2.0f;
    shield->showDelay = 3.0f;
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Shield", {shield}));
    // Two seconds on and three off make a cycle of five: on from 0 to 2, 5 to 7 and 10 to 12. The
    // samples lie 0.1 s on either side of a switch, which leaves room for the length of a physics
    // step.
    const std::vector<std::pair<float, bool>> timeline{{0.1f, true},  {1.9f, true},  {2.1f, false}, {4.9f, false},
                                                       {5.1f, true},  {6.9f, true},  {7.1f, false}, {10.1f, true},
                                                       {11.9f, true}, {12.1f, false}};
    float now = 0.0f;
    for (const auto& [at, invincible] : timeline) {
        // Only the time since the previous sample is run, so the total always equals the `at` of
        // the current row.
        RunSeconds(at - now);
        now = at;
        EXPECT_EQ(hero->StatsHandler()->IsInvincible(), invincible) << "at " << at << " s";
    }
    // Invincibility that another source set goes with the shield's off-switch.
    RunSeconds(14.9f - now);
    hero->StatsHandler()->SetIsInvincible(true);
    // Runs from 14.9 s to 17.3 s, across the whole active time and past its end at 17 s.
    RunSeconds(2.4f);
    EXPECT_FALSE(hero->StatsHandler()->IsInvincible()) << "off again at 17 s";
    hero->StatsHandler()->SetIsInvincible(true);
    // The shield is in its off phase now, so this shows that disabling it clears invincibility at
    // any time, even when something else had set it.
    hero->AbilitiesHandler()->AvailableAbilities().back()->SetEnabled(false);
    EXPECT_FALSE(hero->StatsHandler()->IsInvincible());
}

// ---------------------------------------------------------------- orbiting objects

class CircleWeaponTest : public AbilityTest {
protected:
    std::shared_ptr<CircleWeaponAbilityComponent> Template()
    {
        auto kit = Engine::Resources::Load<AbilityInfo>("Data/SpecialEffects/Abilities/AbilityInfo_CircleSwords");
        // The component is copied before it is changed, since writing to the loaded kit asset
        // would carry these numbers over to other users of it.
        auto weapon = std::dynamic_pointer_cast<CircleWeaponAbilityComponent>(kit->abilityComponents.at(0)->Copy());
        weapon->rotationPeriod = 2.0f;
        weapon->weaponStats = Stats{};
        // A percentage of the holder's attack: 50 on a hero with 120 attack gives weapons of 60.
        // The other stats are zeroed first so that only this share counts.
        weapon->weaponStats.atk = 50;
        return weapon;
    }
    static std::vector<float> Angles(const ICharacterManager* hero, const CircleWeaponAbilityComponent& weapon)
    {
        std::vector<float> angles;
        // The angles follow the order of the projectiles and are measured around the holder's
        // present position. The handles are read without a check, so the weapons have to be alive
        // when this is called.
        for (const auto& handle : weapon.Projectiles())
            angles.push_back(AngleAround(hero->Root()->GetTransform()->Position(), handle.Get()->GetTransform()->Position()));
        return angles;
    }
};

TEST_F(CircleWeaponTest, WeaponsTurnAtTheirPeriodAndMakeRoomForEachOther)
{
    HeroManager* hero = Holder();
    hero->AbilitiesHandler()->AddAbility(MakeAbility("C1", {Template()}));
    auto& first = Held<CircleWeaponAbilityComponent>(hero, 1);
    ASSERT_EQ(first.Projectiles().size(), 2u);
    const std::vector<float> start = Angles(hero, first);
    EXPECT_NEAR(start[0], 0.0f, 0.5f);
    EXPECT_NEAR(start[1], 180.0f, 0.5f);
    const Vector3 centre = hero->Root()->GetTransform()->Position();
    const Vector3 weapon = first.Projectiles()[0].Get()->GetTransform()->Position();
    EXPECT_NEAR(weapon.y, 1.0f, 1e-4f);
    // Height is set to 0 on both points so that the distance is the radius on the floor. Otherwise
    // the weapon's height of 1 would be part of it.
    EXPECT_NEAR(Vector3::Distance(Vector3(centre.x, 0, centre.z), Vector3(weapon.x, 0, weapon.z)), 2.2f, 1e-3f);

    // A period of 2 s is 180 degrees per second, so half a second turns both weapons by 90
    // degrees.
    RunSeconds(0.5f);
    const std::vector<float> later = Angles(hero, first);
    EXPECT_NEAR(later[0], 90.0f, 2.0f) << "180 degrees per second";
    EXPECT_NEAR(later[1], 270.0f, 2.0f);

    hero->AbilitiesHandler()->AddAbility(MakeAbility("C2", {Template()}));
    hero->AbilitiesHandler()->AddAbility(MakeAbility("C3", {Template()}));
    auto& second = Held<CircleWeaponAbilityComponent>(hero, 2);
    auto& third = Held<CircleWeaponAbilityComponent>(hero, 3);
    // Three components with two weapons each share the circle in steps of 60 degrees, and the two
    // of a pair stay opposite each other. The newest component starts at 0 and the older ones
    // follow in the order they were added. The 90 degrees the first had already turned are gone,
    // because all are placed anew.
    const std::vector<std::pair<CircleWeaponAbilityComponent*, std::vector<float>>> expected{
        {&third, {0.0f, 180.0f}}, {&first, {60.0f, 240.0f}}, {&second, {120.0f, 300.0f}}};
    for (const auto& [component, angles] : expected) {
        const auto actual = Angles(hero, *component);
        ASSERT_EQ(actual.size(), 2u);
        EXPECT_NEAR(actual[0], angles[0], 0.5f);
        EXPECT_NEAR(actual[1], angles[1], 0.5f);
    }

    // They go with the holder.
    hero->AbilitiesHandler()->AvailableAbilities()[1]->SetEnabled(false);
    // The weapons are checked after some steps have run. The component itself is still there to be
    // asked, as only the ability was disabled.
    RunSeconds(0.05f);
    EXPECT_TRUE(first.Projectiles().empty());
}

TEST_F(CircleWeaponTest, AWeaponHitsEnemiesForItsShareOfTheAttackAndPassesHeroes)
{
    HeroManager* hero = Holder();
    // Adds just the difference to 120 as a plain amount, so the share below comes out as a whole
    // number whatever attack the kit gives the Ranger.
    hero->CharacterStats()->ChangeCurrentStats(Stats{0, 120 - hero->StatsHandler()->CurrentStats().atk, 0, 0, 0, 0}, true);
    ASSERT_EQ(hero->StatsHandler()->CurrentStats().atk, 120);
    const Vector3 at = hero->Root()->GetTransform()->Position();
    // Set on the weapons' circle of radius 2.2, at 90 degrees. The friendly hero goes to the
    // opposite point at 270 degrees, so both are passed in the same run.
    EnemyManager* enemy = MakeEnemy("Goblin", Vector3(at.x, 0.0f, at.z + 2.2f));
    HeroManager* friendly = Holder();
    friendly->Root()->GetTransform()->SetPosition(Vector3(at.x, 0.0f, at.z - 2.2f));
    // Health far above the damage of 60 keeps the enemy alive, however many times the weapons
    // touch it.
    enemy->CharacterStats()->SetHealth(10000);
    HealthLog& enemyLog = Watch(enemy);
    HealthLog& friendLog = Watch(friendly);

    hero->AbilitiesHandler()->AddAbility(MakeAbility("C1", {Template()}));
    EXPECT_EQ(Held<CircleWeaponAbilityComponent>(hero, 1).WeaponCalculatedStats().atk, 60);
    // One second is half a turn. The weapon that starts at 0 degrees passes the enemy at 90, and
    // the one that starts at 180 passes the hero at 270.
    RunSeconds(1.0f);
    ASSERT_FALSE(enemyLog.amounts.empty()) << "a weapon passed through the enemy";
    for (int amount : enemyLog.amounts) EXPECT_EQ(amount, -60);
    EXPECT_TRUE(friendLog.amounts.empty()) << "heroes are not on the enemy layer";
}

TEST_F(AbilityTest, ShieldsCircleTheHolderFacingIt)
{
    HeroManager* hero = Holder();
    auto shield = std::make_shared<ShieldGuardAbilityComponent>();
    shield->rotationPeriod = 4.0f;
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Shields", {shield}));
    auto& held = Held<ShieldGuardAbilityComponent>(hero, 1);
    ASSERT_EQ(held.Shields().size(), 2u);
    const Vector3 centre = hero->Root()->GetTransform()->Position();
    Engine::Transform* first = held.Shields()[0].Get()->GetTransform();
    ASSERT_NE(first->GetGameObject()->GetComponent<ShieldGuard>(), nullptr);
    // The angle between the shield's forward and the outward direction from the centre. It stays
    // the same only if the shield turns along: a shield that merely moved would be 90 degrees off
    // after the quarter turn.
    auto facing = [&] { return Vector3::Angle(first->Forward(), Vector3(first->Position().x - centre.x, 0, first->Position().z - centre.z)); };
    const float startFacing = facing();
    // A period of 4 s makes one second a quarter of the circle.
    RunSeconds(1.0f);
    EXPECT_NEAR(AngleAround(centre, first->Position()), 90.0f, 2.0f);
    EXPECT_NEAR(facing(), startFacing, 2.0f) << "the shield turns with its orbit";
}

// ---------------------------------------------------------------- projectile abilities

TEST_F(AbilityTest, AKillingMarkedHitSendsANovaOutOfTheDead)
{
    EnemyManager* enemy = MakeEnemy("Goblin", Vector3(5.0f, 0.0f, 4.0f));
    // The hero joins after the enemy: its nova still compares with the health before the hit.
    HeroManager* hero = Holder();
    // Brings the base damage to exactly 47, so the nova's share, 0.3 x 47 = 14.1, has a fraction
    // and shows the truncation to 14.
    hero->CharacterStats()->ChangeCurrentStats(Stats{0, 47 - hero->StatsHandler()->GetBaseDamage(), 0, 0, 0, 0}, true);
    ASSERT_EQ(hero->StatsHandler()->GetBaseDamage(), 47);
    enemy->CharacterStats()->AddNewStatsSource(Stats{1000, 0, 0, 0, 0, 0}, true, "Test");
    enemy->CharacterStats()->SetHealth(100);

    // Marked but not lethal: 60 of 100 leaves 40. The unmarked hit below is lethal but has no
    // mark, so each of the two lacks one of the conditions for a nova.
    HitFrom(hero, enemy, 60, MarkedShot(hero));
    EnemyManager* other = MakeEnemy("Goblin", Vector3(2.0f, 0.0f, 7.0f));
    HitFrom(hero, other, 100000, Engine::GameObject::Create("Unmarked"));
    ASSERT_TRUE(other->StatsHandler()->IsDead());
    auto novas = [hero] {
        std::vector<Brimrock::Combat::BulletFlyBehaviour*> out;
        // Bullets of all characters are found, and only those shot by this hero count as its
        // novas.
        for (auto* bullet : Engine::FindObjectsOfType<Brimrock::Combat::BulletFlyBehaviour>())
            if (bullet->CharacterManager() == hero) out.push_back(bullet);
        return out;
    };
    EXPECT_TRUE(novas().empty()) << "a hit that leaves 40 of 100 kills nothing; an unmarked kill sends none";
    ASSERT_FALSE(enemy->StatsHandler()->IsDead());

    const Vector3 dead = enemy->Root()->GetTransform()->Position();
    // Takes exactly the 40 health that is left, the smallest hit that still kills.
    HitFrom(hero, enemy, 40, MarkedShot(hero));
    ASSERT_TRUE(enemy->StatsHandler()->IsDead());
    const auto ring = novas();
    ASSERT_EQ(ring.size(), 8u);
    std::set<int> directions;
    for (auto* bullet : ring) {
        const Vector3 from = bullet->StartPos();
        EXPECT_NEAR(from.x, dead.x, 1e-4f);
        EXPECT_NEAR(from.y, 1.0f, 1e-4f);
        EXPECT_NEAR(from.z, dead.z, 1e-4f);
        // Rounding may turn an angle just under 360 into 360, and the remainder brings it back to
        // 0. Since the set drops repeats, eight different values prove eight different directions.
        directions.insert(static_cast<int>(std::lround(AngleAround(Vector3::zero, bullet->Direction()))) % 360);
        // Each ray keeps the dead enemy it came out of.
        EXPECT_EQ(bullet->EnemyCharacterManager(), enemy);
    }
    EXPECT_EQ(directions, (std::set<int>{0, 45, 90, 135, 180, 225, 270, 315}));
    // The nova's own damage: trunc(0.3 x 47).
    EnemyManager* next = MakeEnemy("Goblin", Vector3(5.0f + 1.5f, 0.0f, 4.0f));
    next->CharacterStats()->SetHealth(1000);
    HealthLog& nextLog = Watch(next);
    RunSeconds(0.5f);
    ASSERT_FALSE(nextLog.amounts.empty()) << "the ray along +x meets the next enemy";
    EXPECT_EQ(nextLog.amounts.front(), -14);
}

TEST_F(AbilityTest, AHitRecordDeliveredAgainAnswersWithTheHealthBeforeItsLatestDelivery)
{
    EnemyManager* enemy = nullptr;
    const CharacterDamagedInfoPtr hit = HitRecordOnAGoblin(enemy);
    Events().CharacterEvents().DamageCharacter(hit);
    EXPECT_EQ(Brimrock::Combat::HealthBeforeHit::Of(hit), 100);
    // The first delivery left 90. Moving to 50 makes the second answer differ both from that and
    // from the 100 recorded first, so an old entry cannot pass for the new one.
    enemy->CharacterStats()->SetHealth(50);
    Events().CharacterEvents().DamageCharacter(hit);
    EXPECT_EQ(Brimrock::Combat::HealthBeforeHit::Of(hit), 50) << "the latest delivery counts, as a reused record is";
}

TEST_F(AbilityTest, AReusedHitRecordAskedBeforeItsDeliveryIsRecordedGivesNoEarlierHealth)
{
    // Subscribed before the first character exists, so before the health record's own
    // subscription: it asks about a hit that is not recorded yet.
    std::vector<std::optional<int>> asked;
    auto early = Events().CharacterEvents().CharacterDamaged()->Subscribe(
        [&](const CharacterDamagedInfoPtr& info) { asked.push_back(Brimrock::Combat::HealthBeforeHit::Of(info)); });
    EnemyManager* enemy = nullptr;
    // The first character of the test is made inside this call, after the early subscription
    // above. Swapping the two would let the health be recorded before the question is asked.
    const CharacterDamagedInfoPtr hit = HitRecordOnAGoblin(enemy);
    Events().CharacterEvents().DamageCharacter(hit);
    enemy->CharacterStats()->SetHealth(50);
    Events().CharacterEvents().DamageCharacter(hit);
    // Ends the subscription while `asked` still exists, since the handler holds a reference to
    // that local.
    early->Dispose();
    ASSERT_EQ(asked.size(), 2u);
    // An empty answer is the right one at this point: the hit is on its way a second time, and the
    // 100 of the first delivery is no longer true for it.
    EXPECT_EQ(asked[1], std::nullopt) << "the record's entry from its first delivery does not answer for its second";
    // Once the delivery is over the same record answers with 50, so the empty answer was only a
    // matter of being asked too early.
    EXPECT_EQ(Brimrock::Combat::HealthBeforeHit::Of(hit), 50);
}

TEST_F(AbilityTest, MarkedHitsPutTheAbilitysBuffsOnTheTarget)
{
    HeroManager* hero = Holder();
    auto dot = std::make_shared<DamageOverTimeBuff>();
    auto burning = std::make_shared<BulletAbilityComponent>();
    burning->buffs = {dot};
    burning->bulletVfxType = "Hit";
    hero->AbilitiesHandler()->AddAbility(MakeAbility("Burning", {burning}));
    EnemyManager* enemy = MakeEnemy("Goblin");
    // Enough health for the three hits of 1 to leave the target alive, so the number of buffs
    // depends on the marks alone.
    enemy->CharacterStats()->SetHealth(1000);

    Engine::GameObject* shot = MarkedShot(hero);
    ASSERT_NE(shot->GetComponent<BulletBulletBuff>(), nullptr);
    EXPECT_EQ(shot->GetComponent<BulletBulletBuff>()->VfxType(), "Hit");
    // This hit has the right sender but no mark, and the next one has the mark but no sender.
    // Neither may put a buff on, so both conditions are needed together.
    HitFrom(hero, enemy, 1, Engine::GameObject::Create("Unmarked"));
    HitFrom(nullptr, enemy, 1, shot);
    EXPECT_EQ(enemy->BuffsHandler()->GetBuffCount(), 0) << "only the holder's marked hits";
    HitFrom(hero, enemy, 1, shot);
    // Counted by the id of the very buff given to the ability, so another buff on the target could
    // not pass for it.
    EXPECT_EQ(enemy->BuffsHandler()->GetBuffCount(dot->BuffId()), 1);
}

TEST_F(AbilityTest, TheKitGivesHeroesAndTheArchersTheirStartAbilities)
{
    const std::vector<std::pair<std::string, std::string>> heroes{
        {"Knight", "AbilityInfo_Rage"}, {"Ranger", "AbilityInfo_DeathNova"}, {"Mage", "AbilityInfo_BurningBolts"}};
    for (const auto& [id, ability] : heroes) {
        HeroManager* hero = MakeHero(id);
        // The id is added to the messages because the loop runs the same checks for three heroes,
        // and a failure would otherwise not say which one it was.
        ASSERT_NE(dynamic_cast<HeroAbilitiesHandler*>(hero->AbilitiesHandler()), nullptr) << id;
        ASSERT_EQ(hero->AbilitiesHandler()->AvailableAbilities().size(), 1u) << id;
        EXPECT_EQ(hero->AbilitiesHandler()->AvailableAbilities()[0]->AbilityInfo()->Id(), ability) << id;
    }
    EnemyManager* archer = MakeEnemy("SkeletonArcher");
    ASSERT_EQ(archer->AbilitiesHandler()->AvailableAbilities().size(), 1u);
    EXPECT_TRUE(archer->AbilitiesHandler()->AvailableAbilities()[0]->HasAbilityComponentType<RageAbilityComponent>());
    // The counterpart to the archer: a goblin has a handler too, but its list is empty, so start
    // abilities are not given to enemies in general.
    EXPECT_TRUE(MakeEnemy("Goblin")->AbilitiesHandler()->AvailableAbilities().empty());

    auto table = Data().SpecialEffects();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->LevelUpAbilities().size(), 10u);
}

} // namespace

} // namespace CharactersTest
