// The hero's attack: the aim score over the room's enemies, spreading two heroes over two
// enemies, the group attack's leader, the clips of the weapon and the first-shot delay.
#include "tests/game/combat/CombatFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/WeaponInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace CombatTest {

namespace {

using Engine::Vector3;

// Base for the aim tests, adding two shortcuts to the combat fixture. Several tests loop over
// cases inside one test body, so nothing resets between passes by itself: each pass ends by
// disposing and re-initializing the enemy service, otherwise enemies of one case would stand as
// candidates in the next.
class HeroAimTest : public CombatTest {
protected:
    // The Ranger (radius 9) at `at`, standing still and not falling in.
    HeroAttackController* Ranger(const Vector3& at = {0.0f, 0.0f, 0.0f})
    {
        ICharacterManager* hero = MakeHero("Ranger");
        Place(hero, at);
        return AttackOf(hero);
    }
    // Hands out the loaded record through a shared pointer, not a copy. A test that writes to it
    // relies on spawned enemies reading the same object, and has to undo the change at its end.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> Record(const std::string& id)
    {
        return Engine::Resources::Load<Brimrock::Data::EnemyInfo>(Data().Enemies()->GetInfoPath(id));
    }
};

} // namespace

TEST_F(HeroAimTest, EqualScoresGoToTheEnemyMetFirstInTheList)
{
    // Mirror images about the line from the squad's centre (the origin) through the hero.
    const Vector3 left{6.0f, 0.0f, 4.0f};
    // Seen from the hero at (4, 4) on the ground plane, the offsets are (2, 0) and (0, 2): both
    // enemies are 2 units away and 45 degrees off the line through the centre, so neither distance
    // nor angle separates them.
    const Vector3 right{4.0f, 0.0f, 6.0f};
    // Both spawn orders are run because a hidden preference for one side would still pass in one
    // of them.
    for (bool leftFirst : {true, false}) {
        HeroAttackController* attack = Ranger({4.0f, 0.0f, 4.0f});
        ICharacterManager* first = SpawnEnemy("Goblin", leftFirst ? left : right);
        SpawnEnemy("Goblin", leftFirst ? right : left);
        EXPECT_EQ(attack->Aim()->GetNewTarget(), first) << (leftFirst ? "left first" : "right first");
        Hub().EnemyService()->Dispose();
        Hub().EnemyService()->Initialize();
    }
}

TEST_F(HeroAimTest, AnEnemyExactlyAtTheRadiusIsNotAimedAtAndOneJustInsideIs)
{
    // The coordinates are halves, which floats hold exactly, so 9.5 - 0.5 is exactly 9 and the
    // boundary check is free of rounding.
    HeroAttackController* attack = Ranger({0.5f, 0.0f, 0.5f});
    ICharacterManager* far = SpawnEnemy("Goblin", {9.5f, 0.0f, 0.5f});
    EXPECT_EQ(attack->Aim()->GetNewTarget(), nullptr) << "9 units: the radius itself";
    // On the ground the distance is now 8.99, but with the height of 3 it would be about 9.48,
    // outside the radius. The enemy is found only if the height is left out of the measurement.
    Place(far, {9.49f, 3.0f, 0.5f});
    EXPECT_EQ(attack->Aim()->GetNewTarget(), far) << "just inside, whatever its height";
}

TEST_F(HeroAimTest, AnEnemyInOverkillIsAimedAtByItsOverkillPriority)
{
    // High beats even a nearer living enemy, Low is taken only when nothing else is there, and
    // None is not aimed at even when alone.
    struct Case {
        Brimrock::Data::EnemyPriorityType priority;
        bool chosenOverTheLiving; // with a living enemy nearer
        bool chosenAlone;
    };
    auto record = Record("Goblin");
    ASSERT_TRUE(record);
    record->enableOverkill = true;
    record->isSkipOverkillAnimations = false;
    for (const Case c : {Case{Brimrock::Data::EnemyPriorityType::High, true, true},
                         Case{Brimrock::Data::EnemyPriorityType::Low, false, true},
                         Case{Brimrock::Data::EnemyPriorityType::None, false, false}}) {
        record->overkillAimPriority = c.priority;
        HeroAttackController* attack = Ranger({1.0f, 0.0f, 1.0f});
        ICharacterManager* dying = SpawnEnemy("Goblin", {6.0f, 0.0f, 1.0f});
        Hit(dying, 100000);
        ASSERT_TRUE(dying->StatsHandler()->IsDead());
        // This must be asked before the Troll is spawned, while the dying Goblin is the only
        // candidate.
        EXPECT_EQ(attack->Aim()->GetNewTarget(), c.chosenAlone ? dying : nullptr) << static_cast<int>(c.priority);
        // The living enemy is 2 units from the hero and the dying one 5, so distance favours the
        // living one and a win for the dying one has to come from its priority.
        ICharacterManager* living = SpawnEnemy("Troll", {3.0f, 0.0f, 1.0f});
        EXPECT_EQ(attack->Aim()->GetNewTarget(), c.chosenOverTheLiving ? dying : living) << static_cast<int>(c.priority);
        Hub().EnemyService()->Dispose();
        Hub().EnemyService()->Initialize();
    }
    // The record is a loaded resource that can outlast this test, so overkill is switched off
    // again for later users of it.
    record->enableOverkill = false;
}

// Both heroes stand on the same point, 2 units from either enemy, so the aim scores start equal.
// The first hero takes the enemy met first; its choice adds to that enemy's attack priority, which
// tips the second hero to the other one.
TEST_F(HeroAimTest, TwoHeroesSpreadOverTwoEnemiesOfEqualScore)
{
    HeroAttackController* first = Ranger({4.0f, 0.0f, 4.0f});
    HeroAttackController* second = Ranger({4.0f, 0.0f, 4.0f});
    ICharacterManager* a = SpawnEnemy("Goblin", {6.0f, 0.0f, 4.0f});
    ICharacterManager* b = SpawnEnemy("Goblin", {4.0f, 0.0f, 6.0f});
    Events().CharacterEvents().UpdateAttackTargets();
    EXPECT_EQ(first->TargetCharacter(), a);
    EXPECT_EQ(second->TargetCharacter(), b) << "the first hero's choice made a less attractive";
    EXPECT_EQ(Hub().EnemyService()->GetAttackPriority(a), 1.0f);
    EXPECT_EQ(Hub().EnemyService()->GetAttackPriority(b), 1.0f);
    // Re-targeting onto the same enemy changes nothing.
    Events().CharacterEvents().UpdateAttackTargets();
    // Still 1 rather than 2: a hero that picks its current target again is not counted twice.
    EXPECT_EQ(Hub().EnemyService()->GetAttackPriority(a), 1.0f);
    EXPECT_EQ(first->Target(), a->Root()->GetTransform());
}

TEST_F(HeroAimTest, ADeadHeroKeepsItsTargetAndStopsCountingAgainstIt)
{
    ICharacterManager* hero = MakeHero("Ranger");
    Place(hero, {1.0f, 0.0f, 1.0f});
    HeroAttackController* attack = AttackOf(hero);
    ICharacterManager* enemy = SpawnEnemy("Goblin", {4.0f, 0.0f, 1.0f});
    Engine::Runtime::Run(1); // the start hook
    Events().CharacterEvents().UpdateAttackTargets();
    ASSERT_EQ(attack->TargetCharacter(), enemy);
    Hit(hero, 100000); // the last-chance filter leaves it a little health
    RunSeconds(1.2f);  // past the after-hit immunity
    Hit(hero, 100000);
    ASSERT_TRUE(hero->StatsHandler()->IsDead());
    // The kept target and the priority count are separate: death withdraws the hero's share,
    // taking the count to 0, but leaves the target transform in place.
    EXPECT_EQ(attack->Target(), enemy->Root()->GetTransform());
    EXPECT_EQ(Hub().EnemyService()->GetAttackPriority(enemy), 0.0f);
    EXPECT_TRUE(attack->IsAttackBlockedFlag());
    Events().CharacterEvents().UpdateAttackTargets();
    EXPECT_EQ(Hub().EnemyService()->GetAttackPriority(enemy), 0.0f) << "a dead hero does not re-target";
}

// Frosts share a group attack, led by the first living Frost in squad order: only the
// leader takes a target (and turns the squad with it), its period is one over the group's
// mean attack speed, and its hand-over makes every other living Frost play the attack
// animation at the leader's speed without a callback of its own.
TEST_F(HeroAimTest, AGroupAttackIsLedByTheFirstLivingMemberAtTheGroupsMeanSpeed)
{
    // The period is one over the mean speed of the living. For two Frosts (1 + 3) / 2 = 2 gives
    // 0.5. With the first of three fallen, (1 + 2) / 2 = 1.5 gives 1 / 1.5; counting the fallen
    // one's 4 would give 3 / 7 instead.
    struct Case {
        const char* name;
        std::vector<float> attackSpeeds; // of the Frosts, in squad order
        int fallen;                      // the Frost killed before the fight, or -1
        int leader;
        float period;                    // of the leader
    };
    const Case cases[] = {
        {"alone", {2.0f}, -1, 0, 0.5f},
        {"two", {1.0f, 3.0f}, -1, 0, 0.5f},
        {"three, the first fallen", {4.0f, 1.0f, 2.0f}, 0, 1, 1.0f / 1.5f},
    };
    auto squad = std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    ASSERT_NE(squad, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ICharacterManager*> frosts;
        for (std::size_t i = 0; i < c.attackSpeeds.size(); ++i) {
            // A local copy of the base stats, so changing the attack speed here affects this one
            // Frost and not the hero data.
            Brimrock::Character::Stats stats = Data().Heroes()->GetInfo("Frost")->BaseStats();
            stats.atkSpeed = c.attackSpeeds[i];
            ICharacterManager* frost = MakeHero("Frost", stats);
            Place(frost, {2.0f + static_cast<float>(i), 0.0f, 1.0f});
            squad->AddHero(frost);
            frosts.push_back(frost);
        }
        Engine::Runtime::Run(1); // the start hooks
        if (c.fallen >= 0) {
            ICharacterManager* fallen = frosts[static_cast<std::size_t>(c.fallen)];
            Hit(fallen, 100000); // the last-chance filter leaves it a little health
            RunSeconds(1.2f);
            Hit(fallen, 100000);
            ASSERT_TRUE(fallen->StatsHandler()->IsDead());
        }
        // Later Frosts stand nearer to this spot than earlier ones, so in the cases with several
        // living Frosts the expected leader is not the nearest, and leading cannot be mistaken for
        // closeness.
        ICharacterManager* goblin = SpawnEnemy("Goblin", {4.0f, 0.0f, 6.0f});
        std::vector<Engine::Object*> turning;
        // The listener captures the local vector by reference and is keyed by its address, so it
        // has to be removed before the vector goes out of scope at the end of the pass.
        Events().CharacterEvents().OnRotationTargetSet().Add(
            Brimrock::Services::Events::ListenerId::Of(&turning),
            [&turning](Engine::Object* sender, Engine::Transform*, bool isFromLeader) {
                if (isFromLeader) turning.push_back(sender);
            });
        Events().CharacterEvents().UpdateAttackTargets();
        Events().CharacterEvents().OnRotationTargetSet().Remove(Brimrock::Services::Events::ListenerId::Of(&turning));

        ICharacterManager* leader = frosts[static_cast<std::size_t>(c.leader)];
        EXPECT_EQ(turning, (std::vector<Engine::Object*>{dynamic_cast<Engine::Object*>(leader)}));
        for (ICharacterManager* frost : frosts) {
            if (frost->StatsHandler()->IsDead()) continue;
            EXPECT_EQ(AttackOf(frost)->TargetCharacter(), frost == leader ? goblin : nullptr) << "only the leader aims";
        }
        EXPECT_FLOAT_EQ(AttackOf(leader)->GetAttackTime(), c.period);

        handOvers.clear();
        const auto leaderHandedOver = [&] {
            return std::any_of(handOvers.begin(), handOvers.end(), [&](const HandOver& h) {
                return h.sender == dynamic_cast<Engine::Object*>(leader) && h.action;
            });
        };
        // Stepping stops at the end of the frame with the leader's first hand-over. The followers'
        // entries must be there by then, and a second attack round cannot add duplicates. The
        // limit of 180 frames keeps a missing hand-over from looping forever.
        for (int frame = 0; frame < 180 && !leaderHandedOver(); ++frame) Engine::Runtime::Run(1);
        ASSERT_TRUE(leaderHandedOver());
        std::vector<Engine::Object*> followers;
        for (const HandOver& h : handOvers) {
            if (h.sender == dynamic_cast<Engine::Object*>(leader)) continue;
            EXPECT_FALSE(h.action) << "a follower's animation fires nothing";
            EXPECT_FLOAT_EQ(h.speed, c.attackSpeeds[static_cast<std::size_t>(c.leader)]) << "the leader's speed";
            followers.push_back(h.sender);
        }
        std::vector<Engine::Object*> living;
        for (ICharacterManager* frost : frosts)
            if (frost != leader && !frost->StatsHandler()->IsDead()) living.push_back(dynamic_cast<Engine::Object*>(frost));
        // Compares order as well as content: each living follower appears once, in squad order.
        // For a lone Frost both lists are empty.
        EXPECT_EQ(followers, living);

        // Frosts left in the squad would take part in the next case's choice of leader and mean
        // speed.
        for (ICharacterManager* frost : frosts) {
            squad->RemoveHero(frost);
            Engine::Destroy(frost->Root());
        }
        Hub().EnemyService()->Dispose();
        Hub().EnemyService()->Initialize();
        Engine::Runtime::Run(1);
    }
}

TEST_F(HeroAimTest, AFullReloadEmptiesTheClipThenRefillsItCompletely)
{
    // With a full reload, the emptied clip starts refilling at once, target or not. Without it,
    // the clip refills only while the hero has no target.
    struct Case {
        bool fullReload;
        bool actionReloading;
    };
    for (const Case c : {Case{true, false}, Case{false, false}}) {
        HeroAttackController* attack = Ranger({1.0f, 0.0f, 1.0f});
        ICharacterManager* enemy = SpawnEnemy("Goblin", {4.0f, 0.0f, 1.0f});
        Brimrock::Data::WeaponInfo weapon;
        weapon.clipsCount = 3;
        weapon.clipPerShot = 1.0f;
        weapon.clipReloadTime = 0.5f;
        weapon.fullReload = c.fullReload;
        weapon.actionReloading = c.actionReloading;
        attack->SetClipSettings(true, weapon);
        // Only updates flagged for the visual effect are kept; ordinary fill changes from shots
        // and refilling are ignored, so the count below is that of the pulses.
        std::vector<std::pair<float, bool>> pulses;
        Events().CharacterEvents().OnClipFillingUpdated().Add(
            Brimrock::Services::Events::ListenerId::Of(&pulses), [&pulses](ICharacterManager*, float fill, bool, bool vfx) {
                if (vfx) pulses.emplace_back(fill, true);
            });
        attack->SetAttackTarget(enemy->Root()->GetTransform());
        attacks.clear();
        // Three clips at one per shot allow three attacks; the fourth is the refused one.
        for (int i = 0; i < 4; ++i) attack->Attack();
        EXPECT_EQ(attacks.size(), 3u) << "three shots, then the clip is empty";
        ASSERT_EQ(pulses.size(), 1u) << "the refused shot makes the bar pulse";
        EXPECT_EQ(attack->IsReloading(), c.fullReload);
        // Ten steps make 1 second, and at 0.5 seconds per clip that refills 2 of the 3 when
        // reloading runs.
        for (int i = 0; i < 10; ++i) attack->PhysicsStep(0.1f);
        if (c.fullReload) {
            EXPECT_FLOAT_EQ(attack->CurrentClipFilling(), 2.0f);
            for (int i = 0; i < 5; ++i) attack->PhysicsStep(0.1f);
            EXPECT_FLOAT_EQ(attack->CurrentClipFilling(), 3.0f) << "full after 1.5 s";
            EXPECT_FALSE(attack->IsReloading());
            attack->Attack();
            EXPECT_EQ(attacks.size(), 4u) << "shooting resumes";
        } else {
            EXPECT_FLOAT_EQ(attack->CurrentClipFilling(), 0.0f) << "no refill while the hero has a target";
            attack->SetAttackTarget(nullptr);
            // 1.5 seconds is what three clips at 0.5 seconds each need.
            for (int i = 0; i < 15; ++i) attack->PhysicsStep(0.1f);
            EXPECT_FLOAT_EQ(attack->CurrentClipFilling(), 3.0f) << "refilled once the target is gone";
        }
        Events().CharacterEvents().OnClipFillingUpdated().Remove(Brimrock::Services::Events::ListenerId::Of(&pulses));
        Hub().EnemyService()->Dispose();
        Hub().EnemyService()->Initialize();
    }
}

TEST_F(HeroAimTest, TheFirstShotWaitsARandomDelayOfRealTimeAtMostOneAttackTime)
{
    // Equal ends make the random pick certain. 5 seconds is longer than the attack time, as
    // asserted below, so the cut to one attack time is what decides the wait. The range is set
    // before the hero is made.
    Data().HeroesGroup()->shootingDelayRange = {5.0f, 5.0f};
    HeroAttackController* attack = Ranger({1.0f, 0.0f, 1.0f});
    const float attackTime = attack->GetAttackTime();
    ASSERT_LT(attackTime, 5.0f);
    EXPECT_FLOAT_EQ(attack->CurrentAttackTimer(), attackTime);
    // With the time scale at zero game time stands still, so only real time can end the delay.
    Engine::Time::SetTimeScale(0.0f);
    RunSeconds(attackTime - 0.1f);
    EXPECT_FLOAT_EQ(attack->CurrentAttackTimer(), attackTime) << "no physics step runs while the game is paused";
    // Now 0.1 seconds past one attack time and still short of the 5 seconds picked, so the timer
    // can only have changed through the cut.
    RunSeconds(0.2f);
    EXPECT_EQ(attack->CurrentAttackTimer(), -1.0f) << "the delay counts real time, cut to one attack time";
    // The time scale is static engine state and would stay at zero for whatever runs next.
    Engine::Time::SetTimeScale(1.0f);
    Data().HeroesGroup()->shootingDelayRange = {0.0f, 1.0f};
}

} // namespace CombatTest
