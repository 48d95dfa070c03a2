// Loot drop and collection: which moment of an enemy's end drops its loot, what the
// developer switch and the skills panel hold back, the crystals that leave the body one
// after another, the touch that waits for the landing, and the credit of containers and
// crystals when the room is cleared or changed.
#include "tests/game/level/loot/LootFixture.h"
#include "tests/support/AllocationCounter.h"

#include "engine/content/Serialization.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/loot/ContainerLootAbstract.h"
#include "game/level/loot/DropLoot.h"
#include "game/level/loot/FlyToTarget.h"
#include "game/level/overkill/OverKillController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <algorithm>

using namespace LootTest;
using Brimrock::Data::LootDropType;
using Brimrock::Level::ContainerLoot;
using Brimrock::Level::DropLoot;
using Brimrock::Level::LootItem;
using Brimrock::Level::LootItemType;
using Brimrock::Level::OverKillController;

// Live-level tests of what a dead enemy leaves behind. Each test starts the level, usually adds a
// hero, builds an enemy from a loot record and raises its death on the hub's character events.
// From there the loot code runs by itself, partly inside the event and partly in later frames, so
// the tests step frames and compare the scene with the log that the fixture fills from the loot
// events. The level has to be started before the enemy is made, because the enemy is parented to
// the live level.
BRIM_COMPONENT(LootTest::TestHero, "LootTest")
BRIM_COMPONENT(LootTest::TestEnemy, "LootTest")

namespace {

// What the loot events delivered. The loot objects go after delivery (containers remove
// themselves, items go back to the pool), so amounts are read when they come and the
// pointers serve as identities only.
struct LootLog {
    // One entry per event, in order of arrival. The pointers are compared with known loot and not
    // dereferenced later.
    std::vector<const Brimrock::Data::ILoot*> dropped, collected;
    // Progress read inside the pick-up handler, while the item still holds its values.
    std::vector<float> pickedUpProgress;
    // Holds no amounts: each entry is the hero and the item type reported for one collected item.
    // The hero is null when the crystal flew off without having been touched.
    std::vector<std::pair<ICharacterManager*, LootItemType>> coins;
    // Sum of the coins of each collected loot, read inside the handler because the container
    // removes itself soon after.
    int collectedCoins = 0;
};

class LootDrop : public LootFixture {
protected:
    // The base set-up comes first because it resets the process-wide services. A listener added
    // before it would sit on an event source that the reset is about to affect.
    void SetUp() override
    {
        LootFixture::SetUp();
        auto& level = Events().LevelEvents();
        Keep(level.LootDropped()->Subscribe([this](const Brimrock::Data::ILoot* l) { log.dropped.push_back(l); }));
        Keep(level.LootCollected()->Subscribe([this](const Brimrock::Data::ILoot* l) {
            log.collected.push_back(l);
            log.collectedCoins += l->Coins();
        }));
        Keep(level.LootPickedUp()->Subscribe(
            [this](const Brimrock::Data::ILoot* l) { log.pickedUpProgress.push_back(l->UltimateProgress()); }));
        // This event hands back a listener id, not a disposable, so Keep() cannot hold it and
        // TearDown has to remove it by hand.
        coinListener_ = Events().CharacterEvents().OnLootItemCollected().Add(
            [this](ICharacterManager* hero, LootItemType type) { log.coins.emplace_back(hero, type); });
    }
    // The listener captures this fixture, so it is removed before the base class resets the
    // services and the fixture goes away.
    void TearDown() override
    {
        Events().CharacterEvents().OnLootItemCollected().Remove(coinListener_);
        LootFixture::TearDown();
    }

    // An enemy with the loot part and, when asked, the overkill controller.
    TestEnemy* Enemy(const std::shared_ptr<Brimrock::Data::EnemyInfo>& record, bool withOverkill = false)
    {
        TestEnemy* enemy = AddEnemy(Engine::Vector3(2, 0, 3));
        if (withOverkill) enemy->GetGameObject()->AddComponent<OverKillController>()->Initialize(enemy, record);
        enemy->GetGameObject()->AddComponent<DropLoot>()->Initialize(enemy, record, Hub().EventsService());
        return enemy;
    }
    // Only raises the death event. No frame passes, so what a test sees right after this call was
    // done inside the event.
    static void Die(TestEnemy* enemy) { Events().CharacterEvents().DieCharacter(enemy); }
    static void Hit(TestEnemy* enemy, int damage)
    {
        Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
            nullptr, enemy, damage, false, Engine::Vector3(0, 0, 1), nullptr, nullptr,
            Brimrock::Services::Events::DamageType::None, false));
    }

    LootLog log;

private:
    Brimrock::Services::Events::ListenerId coinListener_;
};

} // namespace

// ------------------------------------------------------------------ drop rules

struct DropCase {
    // Becomes the suffix of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and each name must be unique within the suite.
    const char* name;
    LootDropType rule;
    bool overkill;         // the enemy has an overkill phase of 0.5 s with a reserve of 10
    int hitAfterDeath;     // damage dealt right after the death (0: none)
    bool dropsAtDeath;     // a container right after the death (and the hit)
    bool dropsAfterPhase;  // a container once the phase had time to end
};

class LootDropRules : public LootDrop, public ::testing::WithParamInterface<DropCase> {};

// Runs one row of the table. The overkill controller is added in each case, also where the record
// has no phase, so the record alone decides the outcome. In the row completed by hits, a hit of 10
// uses up the reserve of 10 and the container is there before the next frame.
TEST_P(LootDropRules, TheRecordsRuleNamesTheMomentOfTheDrop)
{
    const DropCase& c = GetParam();
    ASSERT_NE(StartLevel(), nullptr);
    AddHero(Engine::Vector3(20, 0, 20));
    auto record = Record(c.rule);
    record->enableOverkill = c.overkill;
    record->duration = 0.5f;
    record->additionalHeals = 10;
    TestEnemy* enemy = Enemy(record, true);

    Die(enemy);
    if (c.hitAfterDeath) Hit(enemy, c.hitAfterDeath);
    // No frame has run since the death, so a container found here was dropped inside the death
    // event or inside the hit.
    EXPECT_EQ(Containers().size(), c.dropsAtDeath ? 1u : 0u);
    // 0.6 s is rounded to 38 frames, or 0.594 s, which is still longer than the phase of 0.5 s.
    RunSeconds(0.6);
    // The room is not cleared, so a container dropped at death still lies here. The count stays at
    // 1, which also shows that the end of the phase adds no second one.
    EXPECT_EQ(Containers().size(), (c.dropsAtDeath || c.dropsAfterPhase) ? 1u : 0u);
    EXPECT_EQ(log.dropped.size(), Containers().size());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LootDropRules,
    ::testing::Values(DropCase{"OnDeath", LootDropType::DropOnDeath, false, 0, true, false},
                      DropCase{"OnDeathWithOverkill", LootDropType::DropOnDeath, true, 0, true, false},
                      DropCase{"OnOverkilledWithoutPhase", LootDropType::DropOnOverkilled, false, 0, false, false},
                      DropCase{"OnOverkilledTimedOut", LootDropType::DropOnOverkilled, true, 0, false, false},
                      DropCase{"OnOverkilledCompletedByHits", LootDropType::DropOnOverkilled, true, 10, true, false},
                      DropCase{"None", LootDropType::None, false, 0, false, false},
                      DropCase{"OnGroundHit", LootDropType::DropOnGroundHit, false, 0, false, false}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// Follows one container from drop to credit. It takes place, rotation and amounts from the enemy
// and its record, waits while the room is uncleared, and is credited by the first frame after the
// clearing, not by the clearing event itself.
TEST_F(LootDrop, AContainerLiesWhereTheEnemyFellAndIsCreditedInTheFirstFrameOfTheClearedRoom)
{
    LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    SetSkillsPanel(false); // no crystals: the roll is 1
    AddHero(Engine::Vector3(20, 0, 20));
    TestEnemy* enemy = Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f));
    // A rotation other than the default, so that the comparison below would notice a container
    // that ignored the enemy's rotation.
    enemy->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));

    Die(enemy);
    ASSERT_EQ(Containers().size(), 1u);
    ContainerLoot* container = Containers()[0];
    EXPECT_EQ(container->GetGameObject()->Name(), "ContainerLootEnemy_Test");
    EXPECT_EQ(container->GetTransform()->Parent(), level->GetTransform());
    EXPECT_EQ(container->GetTransform()->Position(), enemy->GetTransform()->Position());
    EXPECT_TRUE(container->GetTransform()->Rotation() == enemy->GetTransform()->Rotation());
    EXPECT_EQ(container->GetLootDropType(), LootDropType::None);
    EXPECT_EQ(container->Coins(), 5);
    EXPECT_EQ(container->Experience(), 7);
    EXPECT_FLOAT_EQ(container->UltimateProgress(), 0.25f);
    EXPECT_TRUE(LiveCrystals().empty()) << "the skills panel is off and the rate is 1";

    // The container was dropped frames ago and a hero is present, yet nothing is credited: only
    // the clearing of the room sets it off.
    RunFrames(5);
    EXPECT_TRUE(log.collected.empty()) << "the room is not cleared";
    ClearRoom();
    RunFrames(1);
    ASSERT_EQ(log.collected.size(), 1u);
    // The log holds pointers to the loot interface, so the container is cast to that interface
    // before the identities are compared.
    EXPECT_EQ(log.collected[0], static_cast<const Brimrock::Data::ILoot*>(container));
    RunFrames(3);
    EXPECT_EQ(log.collected.size(), 1u) << "credited once";
    EXPECT_TRUE(Containers().empty()) << "the container removed itself";
}

// The switch is named after mana but holds back the whole drop. With no container made there is
// nothing to credit when the room is cleared, so coins and experience are lost as well as
// crystals.
TEST_F(LootDrop, TheDeveloperSwitchLeavesNoContainerAtAll)
{
    ASSERT_NE(StartLevel(), nullptr);
    AddHero(Engine::Vector3(20, 0, 20));
    // Set before the death, since the drop happens inside the death event.
    Ua().Gameplay().SetIsManaDisabled(true);
    TestEnemy* enemy = Enemy(Record(LootDropType::DropOnDeath));

    Die(enemy);
    ClearRoom();
    RunSeconds(1.0);
    EXPECT_TRUE(Containers().empty());
    EXPECT_TRUE(LiveCrystals().empty());
    EXPECT_TRUE(log.dropped.empty());
    EXPECT_TRUE(log.collected.empty()) << "neither coins nor experience";
    EXPECT_TRUE(log.pickedUpProgress.empty());
}

// The container is made switched off with the enemy, so that a death in the middle of a
// fight makes no object: the death takes that very object; an enemy that goes without a
// drop takes its container with it.
TEST_F(LootDrop, TheContainerIsMadeWithTheEnemyTakenByItsDropAndGoneWithAnEnemyThatDroppedNothing)
{
    LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    SetSkillsPanel(false);
    AddHero(Engine::Vector3(20, 0, 20));
    auto all = [] { return Engine::FindObjectsOfType<ContainerLoot>(true); };
    TestEnemy* dying = Enemy(Record(LootDropType::DropOnDeath));
    ASSERT_EQ(all().size(), 1u);
    ContainerLoot* made = all()[0];
    EXPECT_FALSE(made->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Containers().empty());

    Die(dying);
    ASSERT_EQ(Containers().size(), 1u);
    EXPECT_EQ(Containers()[0], made);
    EXPECT_EQ(made->GetGameObject()->Name(), "ContainerLootEnemy_Test");
    EXPECT_EQ(made->GetTransform()->Parent(), level->GetTransform());
    ASSERT_EQ(log.dropped.size(), 1u);
    EXPECT_EQ(log.dropped[0], static_cast<const Brimrock::Data::ILoot*>(made));

    TestEnemy* leaving = Enemy(Record(LootDropType::DropOnOverkilled));
    ASSERT_EQ(all().size(), 2u);
    Engine::Destroy(leaving->GetGameObject());
    RunFrames(1);
    ASSERT_EQ(all().size(), 1u) << "the enemy took its container with it";
    EXPECT_EQ(all()[0], made);

    Engine::Destroy(dying->GetGameObject());
    RunFrames(1);
    EXPECT_EQ(Containers().size(), 1u) << "a dropped container stays in the level";
}

// ------------------------------------------------------------------ crystals

TEST_F(LootDrop, ThreeCrystalsLeaveTheBodyOneAfterAnotherAndCarryTheWholeProgress)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    TestHero* hero = AddHero(Engine::Vector3(20, 0, 20));
    TestEnemy* enemy = Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 3));

    Die(enemy);
    // The drop happened between frames; the crystals leave 0, 0.05 and 0.1 s after it.
    std::vector<std::size_t> counts;
    // Steps of 0.025 s are used in place of the fixture's frame because they meet the launch
    // times: 0.05 s is the second step and 0.1 s the fourth.
    for (int i = 0; i < 5; ++i) {
        Engine::Runtime::Step(0.025);
        counts.push_back(LiveCrystals().size());
    }
    // The steps end at 0.025, 0.05, 0.075, 0.1 and 0.125 s. The first crystal is out by the first
    // step, the second joins at 0.05 s and the third at 0.1 s, which gives 1, 2, 2, 3, 3.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 2, 3, 3}));

    for (LootItem* crystal : LiveCrystals()) {
        EXPECT_EQ(crystal->ItemType(), LootItemType::Mana);
        // The record's 0.25 is not divided by the number of crystals: three of them carry 0.25
        // each, not a third of it.
        EXPECT_FLOAT_EQ(crystal->UltimateProgress(), 0.25f) << "each crystal carries the whole progress";
        EXPECT_EQ(crystal->Target(), hero->GetGameObject());
        EXPECT_EQ(crystal->GetTransform()->Parent(), Live()->GetTransform());
    }
}

// The launches still to come depend on the container. It is credited and removed before 0.05 s
// have passed, so the second and third crystals are not made.
TEST_F(LootDrop, CrystalsNotYetOutWhenTheContainerGoesAreNeverMade)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    AddHero(Engine::Vector3(20, 0, 20));
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 3)));
    Engine::Runtime::Step(0.025);
    ASSERT_EQ(LiveCrystals().size(), 1u);
    ClearRoom(); // the container is credited and goes in the next frame
    // Well past 0.1 s, when the last crystal would have left.
    RunSeconds(0.5);
    EXPECT_EQ(log.collected.size(), 1u);
    // The fixture empties the pool before each test, so this count comes from this test alone.
    EXPECT_EQ(Brimrock::Services::SceneObjectPool::Count(Brimrock::Level::AssetPaths::Loots::ManaCrystal), 1u);
}

// Crystals need a hero to fly to, while the container's credit does not. The 5 coins of the record
// arrive although no crystal was made.
TEST_F(LootDrop, WithoutAHeroNoCrystalIsMadeAndTheContainerStillCounts)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 3)));
    RunSeconds(0.5);
    EXPECT_TRUE(LiveCrystals().empty());
    ClearRoom();
    RunFrames(1);
    EXPECT_EQ(log.collectedCoins, 5);
}

// The hero is put on the crystal early in its fall and stays there. The touch must be remembered
// or noticed again on landing, since the hero makes no new move into the sphere.
TEST_F(LootDrop, ACrystalTouchedWhileItFallsIsCollectedOnlyOnceItHasLanded)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    // Far from the body at (2, 0, 3), so that the crystal is not touched before the test moves the
    // hero onto it.
    TestHero* hero = AddHero(Engine::Vector3(50, 0, 50));
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 1)));
    RunFrames(1);
    ASSERT_EQ(LiveCrystals().size(), 1u);
    LootItem* crystal = LiveCrystals()[0];
    // The hero stands in the crystal's sphere for the whole fall.
    hero->GetTransform()->SetPosition(crystal->GetTransform()->Position());
    // 19 frames, about 0.3 s, after the one already run: the crystal is still falling.
    RunSeconds(0.3);
    EXPECT_FALSE(crystal->IsDrop());
    EXPECT_FALSE(crystal->IsPicked()) << "not collectable while it falls";
    // 13 more frames bring the total to 33, or 0.516 s, by which time the crystal has landed and
    // its collection has begun.
    RunSeconds(0.2);
    EXPECT_TRUE(crystal->IsDrop());
    EXPECT_TRUE(crystal->IsPicked()) << "the touch starts the collection once it has landed";
    EXPECT_EQ(crystal->Collector(), hero);

    RunSeconds(2.0);
    // The item event names the hero who touched the crystal, unlike the crystals of a cleared
    // room, which report none.
    ASSERT_EQ(log.coins.size(), 1u);
    EXPECT_EQ(log.coins[0], std::make_pair(static_cast<ICharacterManager*>(hero), LootItemType::Mana));
    ASSERT_EQ(log.pickedUpProgress.size(), 1u) << "the crystal template is picked up as an item";
    EXPECT_FLOAT_EQ(log.pickedUpProgress[0], 0.25f);
    // The crystal went back to the pool and was not destroyed, so the pointer can still be read
    // here.
    EXPECT_FALSE(crystal->GetGameObject()->ActiveSelf()) << "back in the pool";
    EXPECT_EQ(crystal->GetTransform()->Parent(), nullptr);
}

// Crystals that nobody touched are collected by the clearing of the room. They wait, change height
// and then fly, and they pay the same progress as touched ones but name no hero.
TEST_F(LootDrop, InAClearedRoomLyingCrystalsRiseAndFlyToAHero)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    AddHero(Engine::Vector3(8, 0, 3)); // out of reach of the crystals' spheres
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 2)));
    RunSeconds(0.6); // both landed
    ASSERT_EQ(LiveCrystals().size(), 2u);
    // Both lie untouched, so the collection seen below can only come from the clearing.
    for (LootItem* c : LiveCrystals()) ASSERT_TRUE(c->IsDrop() && !c->IsPicked());

    ClearRoom();
    RunFrames(1);
    for (LootItem* c : LiveCrystals()) EXPECT_TRUE(c->IsPicked());
    // Up to 0.15 s of pause, 0.4 s of rise to the height 0.7, then the flight of about
    // 6 units at 5 units a second.
    RunSeconds(0.5);
    bool rising = false;
    // One crystal below 1.4 is enough, because the pauses may differ and one copy may be further
    // along than the other.
    for (LootItem* c : LiveCrystals()) rising = rising || c->GetTransform()->Position().y < 1.4f;
    EXPECT_TRUE(rising) << "they rise towards 0.7 from 1.5 above the body";
    // The longest way takes about 0.15 + 0.4 + 6 / 5 = 1.75 s, and about 3.5 s have passed since
    // the clearing once this has run.
    RunSeconds(3.0);
    EXPECT_TRUE(LiveCrystals().empty());
    EXPECT_EQ(log.pickedUpProgress.size(), 2u);
    ASSERT_EQ(log.coins.size(), 2u);
    EXPECT_EQ(log.coins[0].first, nullptr) << "no hero touched these copies";
}

// A pooled crystal keeps one hold on its flight for all its drops: a copy handed out again
// is credited once for each arrival, and a flight that ends while the item's own switch
// is off credits nothing.
TEST_F(LootDrop, ACrystalHandedOutAgainIsCreditedOncePerArrivalAndNotWhileSwitchedOff)
{
    ASSERT_NE(StartLevel(), nullptr);
    SetSkillsPanel(true);
    AddHero(Engine::Vector3(8, 0, 3)); // out of reach of the crystals' spheres
    ClearRoom();
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 1)));
    RunSeconds(0.6);
    ASSERT_EQ(LiveCrystals().size(), 1u);
    LootItem* first = LiveCrystals()[0];
    RunSeconds(4.0);
    ASSERT_TRUE(LiveCrystals().empty());
    ASSERT_EQ(log.coins.size(), 1u);

    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 1)));
    RunSeconds(0.6);
    ASSERT_EQ(LiveCrystals().size(), 1u);
    ASSERT_EQ(LiveCrystals()[0], first) << "the pool hands the same copy out again";
    RunSeconds(4.0);
    EXPECT_EQ(log.coins.size(), 2u);

    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 1)));
    ASSERT_TRUE(Engine::Runtime::RunUntil(
        [&] { return first->IsActiveAndEnabled() && first->GetComponent<Brimrock::Level::FlyToTarget>()->IsFlying(); },
        400));
    first->SetEnabled(false);
    RunSeconds(4.0);
    EXPECT_EQ(log.coins.size(), 2u) << "an arrival with the item switched off is not an arrival";
}

// A pool's spare crystal is first handed out in the middle of a fight: its drop, and a
// touch while it still falls, keep their tweens without a heap call, as a copy used before.
TEST_F(LootDrop, ASpareCrystalFirstHandedOutKeepsItsTweensWithoutAHeapCall)
{
    using Brimrock::Services::SceneObjectPool;
    ASSERT_NE(StartLevel(), nullptr);
    TestHero* hero = AddHero(Engine::Vector3(8, 0, 3));
    const std::string path = Brimrock::Level::AssetPaths::Loots::ManaCrystal;
    const Brimrock::Level::ContainerLootAbstract loot(5, 7, 0.25f);
    auto hand = [&] {
        Engine::GameObject* object = SceneObjectPool::Get(path);
        LootItem* item = object ? object->GetComponent<LootItem>() : nullptr;
        if (item) item->Initialize(loot, LootItemType::Mana);
        return item;
    };
    auto dropAndTouch = [&](LootItem* item) {
        const long before = AllocationCount();
        item->Drop(hero->GetGameObject(), 0.0f);
        item->FlyToTarget();
        return AllocationCount() - before;
    };
    LootItem* used = hand();
    ASSERT_NE(used, nullptr);
    dropAndTouch(used);
    RunSeconds(3.0);
    ASSERT_FALSE(used->GetGameObject()->ActiveSelf()) << "collected and back in the pool";

    SceneObjectPool::Grow(path, 1);
    ASSERT_EQ(hand(), used) << "the pool hands out its earliest made copy first";
    LootItem* spare = hand();
    ASSERT_NE(spare, nullptr);
    ASSERT_NE(spare, used);
    EXPECT_EQ(dropAndTouch(spare), 0);
    RunSeconds(3.0);
    EXPECT_FALSE(spare->GetGameObject()->ActiveSelf()) << "collected and back in the pool";
    EXPECT_EQ(log.coins.size(), 2u) << "the copy handed out again and not dropped lies on";
}

// A room change cuts the flights short. Each crystal must pay its progress at that moment, exactly
// once, and return to the pool with its state reset.
TEST_F(LootDrop, ARoomChangeCreditsEveryCrystalInFlightAndReturnsItToThePool)
{
    LevelController* level = StartLevel();
    ASSERT_NE(level, nullptr);
    SetSkillsPanel(true);
    // About 53 units from the body. At 5 units a second the flight lasts over 10 s, so no crystal
    // arrives before all three are in the air.
    AddHero(Engine::Vector3(40, 0, 40));
    Die(Enemy(Record(LootDropType::DropOnDeath, 5, 7, 0.25f, 3)));
    RunSeconds(0.6);
    ClearRoom();
    // The pointers are kept from here on, because LiveCrystals() no longer lists the copies once
    // they are back in the pool.
    std::vector<LootItem*> crystals = LiveCrystals();
    ASSERT_EQ(crystals.size(), 3u);
    ASSERT_TRUE(Engine::Runtime::RunUntil(
        [&] {
            return std::all_of(crystals.begin(), crystals.end(), [](LootItem* c) {
                return c->GetComponent<Brimrock::Level::FlyToTarget>()->IsFlying();
            });
        },
        200));

    level->StartLevel(); // the next room starts
    // No frame has run since the call above, so the credit was given inside the start of the room
    // and not by a later update.
    EXPECT_EQ(log.pickedUpProgress.size(), 3u);
    EXPECT_EQ(log.coins.size(), 3u);
    for (LootItem* c : crystals) {
        EXPECT_FALSE(c->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(c->IsPicked());
        // A target left over from the last use would tie a reused copy to a hero who may be gone.
        EXPECT_EQ(c->Target(), nullptr);
    }
    // Time for a flight that was not really stopped to report a second time.
    RunSeconds(2.0);
    EXPECT_EQ(log.pickedUpProgress.size(), 3u) << "the killed flights report nothing more";

    // The pool hands the same copies out again, fresh.
    Engine::GameObject* again = Brimrock::Services::SceneObjectPool::Get(Brimrock::Level::AssetPaths::Loots::ManaCrystal);
    // The copy handed out is one of the three used before, so the landed state checked next is one
    // that had to be cleared.
    EXPECT_TRUE(std::find(crystals.begin(), crystals.end(), again->GetComponent<LootItem>()) != crystals.end());
    EXPECT_FALSE(again->GetComponent<LootItem>()->IsDrop());
}
