// The enemy behaviour state machine over the real engine: a goblin of the kit with its
// patterns written by each test, assembled by the asset services on the fixture's floor.
// The cycle of patterns (once-used radius patterns, preferred actions, revivals, empty
// lists), the targets, the ways a pattern ends, and the set-up of scripted moves.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Collider.h"
#include "game/characters/enemy_behaviour/EnemyBehaviourController.h"
#include "game/characters/enemy_behaviour/EnemyRadiusChecker.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/characters/presentation/SkinHandler.h"
#include "game/combat/attack/AttackControllerBase.h"
#include "game/services/physics/LayerManager.h"

#include <memory>
#include <string>
#include <vector>

using namespace CharactersTest;
using Brimrock::Character::EnemyBehaviour::EnemyBehaviourController;
using Brimrock::Character::EnemyBehaviour::EnemyRadiusChecker;
using Brimrock::Data::EnemyActionType;
using Engine::Vector3;

namespace {

// Pattern records as the content writes them.
std::string Idle(float seconds)
{
    // The state time also serves as the pattern's label: the tests recognise a pattern in `starts`
    // by it, so idles in one list get different times. Finish type 1 ends the pattern by its
    // timer, and action type 3 is the one asked for as AttackBehavior.
    return R"({"$type": "EnemyBehaviourStateInfo", "actionType": 3, "stateFinishType": 1, "stateTime": )" +
           std::to_string(seconds) + R"(, "movementSkill": {"$type": "StayStillMovementSkill"}})";
}
std::string Finishing(int finishType, const std::string& more = "")
{
    // `more` holds further JSON members without a leading comma, which is added here. The tests
    // use type 1 for a timer, 2 for an animation state, 3 for reaching the target, 4 for the
    // radius and 6 for a custom event. Without a state time in `more`, the pattern shows as 0 in
    // `starts`.
    return R"({"$type": "EnemyBehaviourStateInfo", "actionType": 3, "stateFinishType": )" + std::to_string(finishType) +
           R"(, "movementSkill": {"$type": "StayStillMovementSkill"})" + (more.empty() ? "" : ", " + more) + "}";
}
std::string Radius(float radius, bool onceUsed, bool behindWalls = false)
{
    return Finishing(4, R"("radius": )" + std::to_string(radius) + R"(, "isOnceUsed": )" + (onceUsed ? "true" : "false") +
                            R"(, "canCheckBehindWalls": )" + (behindWalls ? "true" : "false"));
}
std::string Wander(float seconds)
{
    // Action type 2 is what sets this apart from the idles when a test asks for RandomMovement.
    return R"({"$type": "EnemyBehaviourStateInfo", "actionType": 2, "stateFinishType": 1, "stateTime": )" +
           std::to_string(seconds) + R"(, "movementSkill": {"$type": "NavMeshWalkMovementSkill"}})";
}
std::string Move(const std::string& more)
{
    // A comma is written before `more`, so it must not be empty. The finish type is left to the
    // caller too.
    return R"({"$type": "EnemyBehaviourStateInfo", "actionType": 4, "movementSkill": {"$type": "NavMeshWalkMovementSkill"}, )" +
           more + "}";
}

class EnemyBehaviourTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        ASSERT_TRUE(baked_);
        auto& characters = Events().CharacterEvents();
        Keep(characters.OnChangeState()->Subscribe([this](ICharacterManager* who) {
            auto* enemy = dynamic_cast<EnemyManager*>(who);
            auto* controller = enemy ? dynamic_cast<EnemyBehaviourController*>(enemy->EnemyBehaviourController()) : nullptr;
            // The first pattern starts inside MakeEnemy, before `watched` is set, so while nothing
            // is watched any enemy is recorded. Later only the watched one counts, which means a
            // goblin made while another is watched leaves its first start unrecorded.
            if (!controller || (watched && who != watched)) return;
            starts.push_back(controller->RunningPattern() ? controller->RunningPattern()->StateTime() : -1.0f);
        }));
        characters.OnStateFinished().Add([this](ICharacterManager* who) {
            if (who == watched) ++finishes;
        });
    }

    // The kit's goblin with `patterns` (a JSON array's items) as its behaviour.
    EnemyManager* MakeGoblin(const std::vector<std::string>& patterns, const Vector3& at = {4.5f, 0.0f, 4.5f},
                             bool pushable = false)
    {
        std::string list;
        for (const std::string& pattern : patterns) list += (list.empty() ? "" : ", ") + pattern;
        // Each goblin reads the record as written now.
        Engine::Resources::Unload("Data/Enemies/Infos/Data_Enemies_Infos_Goblin");
        // The unload and this write must both come before MakeEnemy, or the goblin would be built
        // from an earlier record. Its 40 health makes a hit of 100000 lethal. The patterns go in
        // last as the finished list, which may be empty.
        WriteResource("Data/Enemies/Infos/Data_Enemies_Infos_Goblin", R"({"$type": "EnemyInfo", "skinType": "Goblin",
            "baseStats": {"hp": 40, "atk": 6, "atkSpeed": 1, "movementSpeed": 3.5},
            "attackSkill": {"$type": "MeleeAttackSkill", "splashAngle": 90, "attackCheckRange": 1.5},
            "attackDistance": 1.5, "mass": 1, "isPushable": )" + std::string(pushable ? "true" : "false") + R"(,
            "vfxsInfo": {"$ref": "Data/Vfx/Infos/Data_Vfx_Infos_Enemy"},
            "behaviourPatterns": [)" + list + "]}");
        EnemyManager* enemy = MakeEnemy("Goblin", at);
        // Moves the helpers and the finish count over to the newest goblin. Both pointers become
        // null if the assembly failed, so a test asserts the returned enemy before using them.
        watched = enemy;
        behaviour = enemy ? dynamic_cast<EnemyBehaviourController*>(enemy->EnemyBehaviourController()) : nullptr;
        return enemy;
    }
    // A knight too weak for its last chance: one lethal hit kills it.
    HeroManager* HeroAt(const Vector3& at)
    {
        // A copy of the base stats, so lowering the health here leaves the Knight's record as it
        // was for heroes made later.
        Stats weak = Data().Heroes()->GetInfo("Knight")->BaseStats();
        weak.hp = 10;
        HeroManager* hero = MakeHero("Knight", weak);
        hero->Root()->GetTransform()->SetPosition(at);
        return hero;
    }
    static void Kill(ICharacterManager* character)
    {
        Hit(character, 100000);
        // A fatal assertion in a helper only leaves the helper. If the character survived, the
        // calling test is marked failed but carries on.
        ASSERT_TRUE(character->StatsHandler()->IsDead());
    }
    // MakeGoblin bypasses the enemy service, so the spawn announcement has to be published by
    // hand. Until then the attack stays blocked and the aggro radius does not react.
    void Announce() { Events().CharacterEvents().SpawnedEnemies(dynamic_cast<Engine::Object*>(watched)); }
    Brimrock::Character::EnemyBehaviour::EnemyBehaviourStateController* Running() const
    {
        return behaviour ? behaviour->RunningPattern() : nullptr;
    }
    Brimrock::Character::EnemyMovementController* Mover() const
    {
        return dynamic_cast<Brimrock::Character::EnemyMovementController*>(watched->MovementController());
    }
    Brimrock::Combat::AttackControllerBase* Attack() const
    {
        return dynamic_cast<Brimrock::Combat::AttackControllerBase*>(watched->AttackController());
    }

    EnemyManager* watched = nullptr;
    EnemyBehaviourController* behaviour = nullptr;
    // The running pattern's state time at each pattern start (-1 without one).
    std::vector<float> starts;
    // Counts finishes of the watched enemy only. A pattern that is left for another, as at a
    // revival, does not add to it.
    int finishes = 0;
};

// ------------------------------------------------------------------ the cycle

TEST_F(EnemyBehaviourTest, PatternsRunInListOrderAndWrapAround)
{
    ASSERT_NE(MakeGoblin({Idle(0.1f), Idle(0.2f), Idle(0.3f)}), nullptr);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    // The extra 0.05 s carries the run past the third pattern's end but not past the fourth's 0.1
    // s, which gives four starts and three finishes.
    RunSeconds(0.1f + 0.2f + 0.3f + 0.05f);
    EXPECT_EQ(starts, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.1f}));
    EXPECT_EQ(finishes, 3);
}

TEST_F(EnemyBehaviourTest, AOnceUsedRadiusPatternLeavesTheCycleWhenItStarts)
{
    ASSERT_NE(MakeGoblin({Radius(1.0f, true), Idle(0.1f), Idle(0.2f)}), nullptr);
    // The pattern is taken off the list as soon as it starts, yet it goes on running. From here on
    // the running pattern and the list's current entry are two different things.
    ASSERT_EQ(behaviour->DeletedPatterns().size(), 1u);
    ASSERT_EQ(behaviour->BehaviourPatterns().size(), 2u);
    // The index now names the pattern that moved into the removed one's place.
    EXPECT_FLOAT_EQ(behaviour->GetCurrentBehaviour()->StateTime(), 0.1f);
    EXPECT_EQ(Running()->StateFinishType(), Brimrock::Data::BehaviourStateFinishType::RadiusEnter);

    // Ended by hand, since no hero is there to enter the radius. The 0.35 s after it cover C's 0.2
    // and B's 0.1 and stop inside the second C.
    Running()->FinishState();
    RunSeconds(0.2f + 0.1f + 0.05f);
    // A, then C (index 1 of [B, C]), B, C.
    EXPECT_EQ(starts, (std::vector<float>{0.0f, 0.2f, 0.1f, 0.2f}));
}

TEST_F(EnemyBehaviourTest, AOnceUsedLastPatternLeavesTheIndexPastTheListWithoutAFault)
{
    ASSERT_NE(MakeGoblin({Idle(0.1f), Radius(1.0f, true)}), nullptr);
    // Long enough for the idle to end and the radius pattern to start at index 1. Its removal
    // leaves one entry, so index 1 now points just past the end.
    RunSeconds(0.15f);
    ASSERT_EQ(behaviour->BehaviourPatterns().size(), 1u);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    // The attack side reads the pattern every step: it gets the running one.
    EXPECT_EQ(behaviour->GetCurrentBehaviour(), Running());
    // Moving on from index 1 in a list of one entry wraps to 0, so the idle starts again.
    Running()->FinishState();
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    EXPECT_FLOAT_EQ(Running()->StateTime(), 0.1f);
}

TEST_F(EnemyBehaviourTest, APreferredActionAlreadyRunningChangesNothingAndAMissingOneTakesTheNext)
{
    ASSERT_NE(MakeGoblin({Wander(5.0f), Idle(5.0f), Idle(6.0f)}), nullptr);
    // Making the goblin already recorded the wander's start, which must not count against the call
    // below.
    starts.clear();
    behaviour->UpdateCurrentPattern(EnemyActionType::RandomMovement);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);

    behaviour->UpdateCurrentPattern(EnemyActionType::AttackBehavior);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    // From index 1 the next entry in order would be 2. The wanted pattern lies before the current
    // one, so reaching 0 shows that the whole list is searched and not just what follows.
    behaviour->UpdateCurrentPattern(EnemyActionType::RandomMovement);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(EnemyBehaviourTest, ARevivalRestartsThePatternOnceAndTheLeftPatternNoLongerFinishes)
{
    ASSERT_NE(MakeGoblin({Finishing(3), Idle(5.0f), Idle(6.0f)}), nullptr);
    HeroManager* hero = HeroAt({1.5f, 0.0f, 1.5f});
    behaviour->SetTargets({hero});
    starts.clear();

    // Comparing the full list of starts, not just the index, also catches a revival that starts
    // the same pattern twice.
    Events().CharacterEvents().HpRestore(nullptr);
    EXPECT_EQ(starts, (std::vector<float>{5.0f}));
    // The target-reached pattern was left without its finish: its arrival starts nothing.
    Events().CharacterEvents().ReachCharacterTarget(dynamic_cast<Engine::Object*>(watched));
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    // Leaving a pattern because of a revival is not a finish, and the late arrival must not turn
    // it into one.
    EXPECT_EQ(finishes, 0);

    // The second revival moves on again, from the 5 s idle to the 6 s one, and the enemy still has
    // its hero as target.
    Events().CharacterEvents().HpRestore(nullptr);
    EXPECT_EQ(starts, (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(behaviour->Target(), hero->Root()->GetTransform());
}

TEST_F(EnemyBehaviourTest, AnEmptyOrEmptiedListChasesWithTheDefaultAttack)
{
    ASSERT_NE(MakeGoblin({}), nullptr);
    EXPECT_EQ(behaviour->CurrentActionType(), EnemyActionType::AttackBehavior);
    EXPECT_EQ(behaviour->GetCurrentBehaviour(), nullptr);
    // With no patterns the index is -1 and the current pattern null, so code that reads either
    // must allow for a chase without a pattern.
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), -1);
}

TEST_F(EnemyBehaviourTest, AListEmptiedByItsOnceUsedPatternChasesAfterIt)
{
    ASSERT_NE(MakeGoblin({Radius(1.0f, true)}), nullptr);
    // The only entry is removed at its start, so the list is empty while its pattern still runs.
    // The chase takes over only when that pattern finishes.
    EXPECT_TRUE(behaviour->BehaviourPatterns().empty());
    Running()->FinishState();
    EXPECT_EQ(behaviour->CurrentActionType(), EnemyActionType::AttackBehavior);
    EXPECT_EQ(behaviour->GetCurrentBehaviour(), nullptr);
    // Runs a few frames with no pattern at all, because the per-frame code has to cope with a null
    // current pattern.
    Engine::Runtime::Run(3);
}

// ------------------------------------------------------------------ targets

TEST_F(EnemyBehaviourTest, TheTargetIsTheNearestLivingHeroTheEarlierOnATie)
{
    ASSERT_NE(MakeGoblin({Idle(5.0f)}), nullptr);
    HeroManager* west = HeroAt({2.5f, 0.0f, 4.5f});
    HeroManager* east = HeroAt({6.5f, 0.0f, 4.5f});
    HeroManager* far = HeroAt({8.5f, 0.0f, 8.5f});
    // West and east both stand 2 units from the goblin, and the far hero about 5.7. The tie goes
    // to the one listed first.
    behaviour->SetTargets({west, east, far});
    EXPECT_EQ(behaviour->Target(), west->Root()->GetTransform());
    // A forced re-target hands the hero to the attack and the mover whatever the pattern.
    EXPECT_EQ(watched->AttackController()->Target(), west->Root()->GetTransform());

    // The death of the target is heard from the enemy's first frame on.
    Engine::Runtime::Run(1);
    Kill(west);
    EXPECT_EQ(behaviour->Target(), east->Root()->GetTransform());
    Kill(east);
    Kill(far);
    Engine::Runtime::Run(2);
    EXPECT_EQ(behaviour->GetNearestHero(), nullptr);
    // With the last hero dead there is nobody to aim at, and the attack is blocked just as it is
    // before the spawn announcement.
    EXPECT_TRUE(Attack()->IsAttackBlockedFlag());
}

TEST_F(EnemyBehaviourTest, TheEnemyWaitsForItsSpawnAnnouncementAndFreezesAtItsDeath)
{
    ASSERT_NE(MakeGoblin({Idle(5.0f)}), nullptr);
    behaviour->SetTargets({HeroAt({1.5f, 0.0f, 1.5f})});
    // Having a target is not enough: the attack stays blocked until the announcement.
    EXPECT_TRUE(Attack()->IsAttackBlockedFlag());
    Announce();
    EXPECT_FALSE(Attack()->IsAttackBlockedFlag());
    Engine::Runtime::Run(1);
    Kill(watched);
    EXPECT_TRUE(Attack()->IsAttackBlockedFlag());
}

// ------------------------------------------------------------------ how patterns end

TEST_F(EnemyBehaviourTest, ARandomTimerLastsBetweenItsBoundsCountedInPhysicsSteps)
{
    ASSERT_NE(MakeGoblin({Finishing(1, R"("isRandomTimer": true, "randomRange": [2, 5])"), Idle(9.0f)}), nullptr);
    // Read before any step is taken, because this value is what the steps count down.
    const float drawn = Running()->CurrentTimer();
    EXPECT_GE(drawn, 2.0f);
    EXPECT_LE(drawn, 5.0f);
    const float step = Engine::Time::FixedDeltaTime();
    int steps = 0;
    // The pattern is stepped by hand, so each pass is exactly one physics step. The cap keeps a
    // timer that does not run out from looping for ever.
    while (behaviour->CurrentBehaviourIndex() == 0 && steps < 1000) {
        Running()->CustomFixedUpdate();
        ++steps;
    }
    // A partly used step counts as a whole one: with steps of 0.02 s, a draw of 3.01 s is 150.5
    // steps and ends on the 151st. The small subtraction keeps rounding from adding a step when
    // the draw is an exact multiple.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(drawn / step - 1e-4f)));
}

TEST_F(EnemyBehaviourTest, OnlyAMoveThatEndsOnCollisionEndsAtACollision)
{
    for (const bool endsOnCollision : {false, true}) {
        SCOPED_TRACE(endsOnCollision);
        // Thirty seconds are far more than the test runs, and no frame passes before the check, so
        // only the collision can end the move.
        ASSERT_NE(MakeGoblin({Move(std::string(R"("movementType": 0, "stateTime": 30, "endStateOnCollision": )") +
                                   (endsOnCollision ? "true" : "false")),
                              Idle(5.0f)}),
                  nullptr);
        auto& characters = Events().CharacterEvents();
        // Another enemy's collision never counts.
        characters.CollideWithObstacle(nullptr, false);
        characters.CollideWithObstacle(watched, true);
        EXPECT_EQ(behaviour->CurrentBehaviourIndex(), endsOnCollision ? 1 : 0);
    }
}

TEST_F(EnemyBehaviourTest, AMoveEndsAfterItsTimeOrAtItsDistanceWhicheverComesFirst)
{
    // Standing still (a curve of 0), it runs its 3 s.
    ASSERT_NE(MakeGoblin({Move(R"("movementType": 0, "stateTime": 3, "maximumFollowingDistance": 6,
                                   "movementSpeedCurve": {"keys": [[0, 0, 0, 0], [1, 0, 0, 0]]})"),
                          Idle(5.0f)}),
              nullptr);
    RunSeconds(2.9f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    RunSeconds(0.2f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);

    // Carried 6 units from where it started, it ends at the next step.
    ASSERT_NE(MakeGoblin({Move(R"("movementType": 0, "stateTime": 3, "maximumFollowingDistance": 6)"), Idle(5.0f)},
                         {1.5f, 0.0f, 1.5f}),
              nullptr);
    const std::weak_ptr<Brimrock::Skills::IMovementSkill> moved = Mover()->MovementSkill();
    watched->Root()->GetTransform()->SetPosition({7.5f, 0.0f, 1.5f});
    Running()->CustomFixedUpdate();
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    // A move ended at its distance gives its copy back to the mover, for the next move.
    EXPECT_FALSE(moved.expired());
    Engine::Runtime::RunUntil([this] { return behaviour->CurrentBehaviourIndex() == 0; }, 600);
    ASSERT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    EXPECT_EQ(Mover()->MovementSkill(), moved.lock());
}

// The kit's own patterns: a timed move also ends once the enemy is its maximum following
// distance from where the move began, so a chaser whose record left that distance at 0
// stopped every move on its first step and stood where it landed.
TEST_F(EnemyBehaviourTest, TheKitsChasersAndChargerComeUpToAStandingHeroAndHitIt)
{
    struct Case {
        const char* id;
        Vector3 enemy;
        Vector3 hero;
    };
    // The chasers cross the floor diagonally; the charge runs along a row, since it stops
    // 5 units short of where the mesh ends.
    for (const Case& c : {Case{"Goblin", {1.5f, 0.0f, 1.5f}, {7.5f, 0.0f, 7.5f}},
                          Case{"Troll", {1.5f, 0.0f, 1.5f}, {7.5f, 0.0f, 7.5f}},
                          Case{"Bull", {1.5f, 0.0f, 4.5f}, {5.5f, 0.0f, 4.5f}}}) {
        SCOPED_TRACE(c.id);
        // Made without MakeGoblin, so that the enemy keeps the patterns of its own record. That is
        // why `watched` and `behaviour` are set here: Announce depends on the first.
        watched = MakeEnemy(c.id, c.enemy);
        ASSERT_NE(watched, nullptr);
        behaviour = dynamic_cast<EnemyBehaviourController*>(watched->EnemyBehaviourController());
        ASSERT_NE(behaviour, nullptr);
        Stats sturdy = Data().Heroes()->GetInfo("Knight")->BaseStats();
        // Enough health to outlive the hits. Only the first change of health is looked for.
        sturdy.hp = 100000;
        HeroManager* hero = MakeHero("Knight", sturdy);
        hero->Root()->GetTransform()->SetPosition(c.hero);
        const HealthLog& health = Watch(hero);
        behaviour->SetTargets({hero});
        Announce();
        // Looks once a second and stops at the first hit, giving up after 12 s.
        for (int second = 0; second < 12 && health.amounts.empty(); ++second) RunSeconds(1.0f);
        EXPECT_FALSE(health.amounts.empty()) << "the enemy never came up to the hero";
        // Both leave before the next case, whose hero would otherwise share the floor with an
        // earlier enemy.
        Engine::Destroy(watched->Root());
        Engine::Destroy(hero->Root());
        Engine::Runtime::Run(1);
    }
}

TEST_F(EnemyBehaviourTest, TheArrivalOfAnotherEnemyDoesNotEndThisOnesPattern)
{
    // The second MakeGoblin call moves `watched` and `behaviour` to the new goblin, so this one
    // has to be kept in a variable of its own.
    EnemyManager* other = MakeGoblin({Finishing(3), Idle(5.0f)}, {1.5f, 0.0f, 1.5f});
    ASSERT_NE(MakeGoblin({Finishing(3), Idle(5.0f)}), nullptr);
    auto& characters = Events().CharacterEvents();
    characters.ReachCharacterTarget(dynamic_cast<Engine::Object*>(other));
    characters.ReachCharacterTarget(dynamic_cast<Engine::Object*>(other));
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    characters.ReachCharacterTarget(dynamic_cast<Engine::Object*>(watched));
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
}

// The pattern an arrival ends starts the next one inside that delivery; the next one ends
// on an arrival too and must wait for the next event, also once both have listened before.
TEST_F(EnemyBehaviourTest, OneArrivalEndsOnePatternEvenWhenTheNextOneAlsoEndsOnArrival)
{
    ASSERT_NE(MakeGoblin({Finishing(3), Finishing(3)}), nullptr);
    auto& characters = Events().CharacterEvents();
    const int expected[] = {1, 0, 1, 0};
    int arrivals = 0;
    for (int index : expected) {
        characters.ReachCharacterTarget(dynamic_cast<Engine::Object*>(watched));
        ++arrivals;
        EXPECT_EQ(behaviour->CurrentBehaviourIndex(), index) << "after arrival " << arrivals;
        EXPECT_EQ(finishes, arrivals);
    }
}

TEST_F(EnemyBehaviourTest, ACustomEventEndsTheRunningPatternOnce)
{
    ASSERT_NE(MakeGoblin({Finishing(6), Idle(5.0f), Idle(6.0f)}), nullptr);
    auto& characters = Events().CharacterEvents();
    characters.CustomStateFinish(watched);
    // By the second event the 5 s idle is running, and that ends by its timer. The event must not
    // carry over to it, hence index 1 and a single finish.
    characters.CustomStateFinish(watched);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    EXPECT_EQ(finishes, 1);
}

TEST_F(EnemyBehaviourTest, TheEndOfTheNamedAnimationStateEndsThePattern)
{
    ASSERT_NE(MakeGoblin({Finishing(2, R"("animationStateName": "A_enemy_Attack")"), Idle(5.0f)}), nullptr);
    auto* animator = watched->Root()->GetComponentInChildren<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // The pattern only waits for the named state, so the test has to start that animation itself.
    // At 0.3 s it is still playing; after 1.3 s it has ended.
    animator->SetTrigger("attack");
    RunSeconds(0.3f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    RunSeconds(1.0f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
}

TEST_F(EnemyBehaviourTest, ADyingEnemyEndsNothing)
{
    ASSERT_NE(MakeGoblin({Finishing(3, R"("onStateFinishVFX": "Agro")"), Idle(5.0f)}), nullptr);
    Hit(watched, 100000);
    starts.clear();
    // The same event ends this kind of pattern for a living enemy. Here the enemy is already dead,
    // so there must be no finish, no new start and no change of index.
    Events().CharacterEvents().ReachCharacterTarget(dynamic_cast<Engine::Object*>(watched));
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
}

TEST_F(EnemyBehaviourTest, TheAggroRadiusIsArmedAtTheSpawnAnnouncement)
{
    ASSERT_NE(MakeGoblin({Radius(2.0f, false), Idle(5.0f)}), nullptr);
    HeroAt({4.5f, 0.0f, 3.5f});
    // The hero stands 1 unit away, well inside the radius of 2, so only the missing announcement
    // can keep the pattern from ending.
    RunSeconds(0.2f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    // A hero already inside counts as entering.
    Announce();
    RunSeconds(0.2f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    auto* checker = watched->Root()->GetComponent<EnemyRadiusChecker>();
    ASSERT_NE(checker, nullptr);
    // Once the pattern has ended, its trigger is switched off and no longer reports heroes.
    EXPECT_FALSE(checker->Collider()->Enabled());
}

TEST_F(EnemyBehaviourTest, ATallWallHidesAHeroUnlessTheRadiusSeesBehindWallsALowOneNever)
{
    struct Case {
        const char* layer;
        bool behindWalls;
        bool entered;
    };
    for (const Case& c : {Case{Brimrock::Services::LayerManager::HighObstacle, false, false},
                          Case{Brimrock::Services::LayerManager::HighObstacle, true, true},
                          Case{Brimrock::Services::LayerManager::LowObstacle, false, true}}) {
        SCOPED_TRACE(std::string(c.layer) + (c.behindWalls ? " seen behind walls" : ""));
        Engine::GameObject* wall = Engine::GameObject::Create("Wall");
        wall->SetLayer(Engine::LayerMask::NameToLayer(c.layer));
        // The wall stands at z = 3, between the goblin at 4.5 and the hero at 2, who is 2.5 units
        // away and so within the radius of 3. Its size is the same in each case: the layer alone
        // makes it tall or low.
        wall->GetTransform()->SetPosition({4.5f, 1.0f, 3.0f});
        auto* box = wall->AddComponent<Engine::BoxCollider>();
        box->SetSize({3.0f, 2.0f, 0.2f});
        ASSERT_NE(MakeGoblin({Radius(3.0f, false, c.behindWalls), Idle(5.0f)}), nullptr);
        HeroManager* hero = HeroAt({4.5f, 0.0f, 2.0f});
        Announce();
        RunSeconds(0.2f);
        EXPECT_EQ(behaviour->CurrentBehaviourIndex(), c.entered ? 1 : 0);
        Engine::Destroy(wall);
        Engine::Destroy(watched->Root());
        Engine::Destroy(hero->Root());
        Engine::Runtime::Run(1);
    }
}

// ------------------------------------------------------------------ the charge's layer

// A pushable enemy's model leaves the enemies' layer once its ram has wound up and comes
// back at the next pattern; an enemy without a push handler keeps its model's layer.
TEST_F(EnemyBehaviourTest, AChargingModelLeavesTheEnemiesLayerAfterItsWindUpAndReturnsAtTheNextPattern)
{
    using Brimrock::Services::LayerManager;
    // The ram ends by its 2 s timer. Thirty units are well beyond the 4 x 2 = 8 it could cover, so
    // the distance limit does not cut it short.
    const std::string ram = Move(R"("movementType": 2, "stateFinishType": 1, "stateTime": 2,
        "movementSkill": {"$type": "RamMovementSkill", "ramSpeed": 4, "windUpAnimTime": 0.5},
        "maximumFollowingDistance": 30)");
    struct Case {
        const char* name;
        bool pushable;
    };
    for (const Case& c : {Case{"pushable", true}, Case{"not pushable", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(MakeGoblin({Idle(0.5f), ram}, {4.5f, 0.0f, 4.5f}, c.pushable), nullptr);
        auto* skin = dynamic_cast<Brimrock::Character::Skins::SkinHandler*>(watched->SkinHandler());
        ASSERT_NE(skin, nullptr);
        Engine::GameObject* model = skin->AciveSkin();
        ASSERT_NE(model, nullptr);
        HeroManager* hero = HeroAt({8.5f, 0.0f, 8.5f});
        behaviour->SetTargets({hero});
        Announce();
        // A layer no pattern start gives, so that each change shows.
        const int template_ = LayerManager::DefaultLayer();
        model->SetLayer(template_);
        // For the enemy that is not pushable both expected layers are the one just set by hand, so
        // any change at all to its model's layer fails the test.
        const int charging = c.pushable ? LayerManager::EnemyRadiusLayer() : template_;
        const int walking = c.pushable ? LayerManager::EnemyLayer() : template_;

        Engine::Runtime::RunUntil([this] { return behaviour->CurrentBehaviourIndex() == 1; }, 120);
        // The wait above also stops when its 120 frames run out, so the index has to be checked
        // before the wind-up is timed from here.
        ASSERT_EQ(behaviour->CurrentBehaviourIndex(), 1);
        RunSeconds(0.4f);
        EXPECT_EQ(model->Layer(), template_) << "still winding up";
        // Together with the 0.4 s before it this makes 0.6 s, past the 0.5 s wind-up and well
        // within the 2 s of the ram.
        RunSeconds(0.2f);
        EXPECT_EQ(model->Layer(), charging);

        Engine::Runtime::RunUntil([this] { return behaviour->CurrentBehaviourIndex() == 0; }, 300);
        ASSERT_EQ(behaviour->CurrentBehaviourIndex(), 0);
        Engine::Runtime::Run(1);
        EXPECT_EQ(model->Layer(), walking) << "a pattern that does not ram: the enemies' layer from the next frame";

        Engine::Destroy(watched->Root());
        Engine::Destroy(hero->Root());
        Engine::Runtime::Run(1);
    }
}

// ------------------------------------------------------------------ scripted moves

// A strip of floor along x, 5 cells wide, `Length` cells long.
template <int Length>
class StripTest : public EnemyBehaviourTest {
protected:
    // The base set-up asks for the tiles through this override, so the strip is built and baked in
    // place of the square floor. Five cells of width put the row z = 2.5 in the middle.
    std::string FloorTiles() const override { return FloorRect(Length, 5); }

    // A goblin at x = 1 whose first pattern is `move`, given one hero `heroDistance` units
    // ahead along x once it stands.
    void StartMove(const std::string& move, float heroDistance)
    {
        // A failure here returns from StartMove only, so `hero` and the targets are left unset
        // while the test goes on.
        ASSERT_NE(MakeGoblin({Move(move), Idle(5.0f)}, {1.0f, 0.0f, 2.5f}), nullptr);
        // Set up before any target, the move waits for the first.
        EXPECT_FALSE(Mover()->Destination().has_value());
        hero = HeroAt({1.0f + heroDistance, 0.0f, 2.5f});
        // Handing over the target works out the destination within the call, so tests read it, or
        // the skipped move, without running a frame.
        behaviour->SetTargets({hero});
    }
    HeroManager* hero = nullptr;
};

constexpr const char* Following = R"("movementType": 1, "minimumFollowingDistance": 4.5, "maximumFollowingDistance": 10.5, "stateTime": 5)";

using LongStripTest = StripTest<16>;
using ShortStripTest = StripTest<4>;

TEST_F(LongStripTest, AFixedFollowingPointLiesOneStepPastTheClampedDistanceTowardTheHero)
{
    struct Case {
        float hero;
        float destination;
    };
    // The goal is the hero's distance held between 4.5 and 10.5, plus a step of 0.5: a hero at 2
    // gives 4.5 + 0.5 = 5, one at 20 gives 10.5 + 0.5 = 11, and one at 6.5 gives 7. The goblin's
    // own x of 1 is added afterwards.
    for (const Case& c : {Case{2.0f, 5.0f}, Case{20.0f, 11.0f}, Case{6.5f, 7.0f}}) {
        SCOPED_TRACE(c.hero);
        StartMove(Following, c.hero);
        ASSERT_TRUE(Mover()->Destination().has_value());
        EXPECT_NEAR(Mover()->Destination()->x, 1.0f + c.destination, 1e-4f);
        EXPECT_NEAR(Mover()->Destination()->z, 2.5f, 1e-4f);
        EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
        Engine::Destroy(watched->Root());
        Engine::Destroy(hero->Root());
        Engine::Runtime::Run(1);
    }
}

TEST_F(ShortStripTest, WhereTheMeshEndsTheMoveStopsThereOrIsSkippedShortOfTheHero)
{
    // The probe 3 units out is off the mesh: past a hero at 2 it is the goal.
    StartMove(Following, 2.0f);
    ASSERT_TRUE(Mover()->Destination().has_value());
    // The goblin stands at 1, so the probe 3 units out is at x = 4, where the strip ends. On the
    // long strip the same hero gives a goal at x = 6.
    EXPECT_NEAR(Mover()->Destination()->x, 4.0f, 1e-4f);
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 0);
    Engine::Destroy(watched->Root());
    Engine::Runtime::Run(1);

    // Short of a hero at 6, the move cannot be made: the next pattern starts at once.
    StartMove(Following, 6.0f);
    // The hero is at x = 7 and the mesh ends at 4, before the probes get that far. The skipped
    // move still counts as a finish, so whatever listens for finishes hears of it.
    EXPECT_EQ(behaviour->CurrentBehaviourIndex(), 1);
    EXPECT_EQ(finishes, 1);
}

TEST_F(LongStripTest, ABackOffGoesAwayFromTheHeroFacingItWhenAsked)
{
    StartMove(R"("movementType": 3, "minimumFollowingDistance": 3, "fixRotationOnPlayer": true, "stateTime": 5)", 4.0f);
    ASSERT_TRUE(Mover()->Destination().has_value());
    // The hero is ahead at x = 5, so three units away from it lead from 1 to -2. That lies off the
    // strip, which begins at 0: the destination is not drawn back onto the mesh.
    EXPECT_NEAR(Mover()->Destination()->x, -2.0f, 1e-4f);
    EXPECT_EQ(Mover()->RotationTarget(), hero->Root()->GetTransform());
    // The hero is only something to face. With no movement target set, the mover heads for the
    // fixed point instead of chasing.
    EXPECT_EQ(Mover()->Target(), nullptr);
}

} // namespace
