// The heroes' behaviour-tree tasks over the real engine: the kit's Knight on the
// fixture's floor runs small JSON trees in place of its own (its behaviour skill's tree
// component takes the test's asset, so the skill's frame update still ticks it), against a
// goblin of the enemy service that stands where the test puts it.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/ICharacterPushHandler.h"
#include "game/characters/IMovementController.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/behaviour_tree/HeroTasks.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/attack/HeroAttackController.h"
#include "game/combat/skills/BehaviorSkills.h"
#include "game/level/IEnemyService.h"

#include <gtest/gtest.h>

using namespace CharactersTest;
using Engine::Vector3;
using Engine::BT::TaskStatus;

namespace {

class HeroTasksTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        ASSERT_TRUE(baked_);
        if (auto enemies = Hub().EnemyService()) enemies->Initialize();
        Events().CharacterEvents().OnAttackTimerElapsed().Add(
            Brimrock::Services::Events::ListenerId::Of(this),
            [this](Engine::Object* sender, const std::function<void()>&, float, const std::string&) {
                if (sender == knight) ++strikes;
            });
        knight = MakeHero("Knight");
        ASSERT_NE(knight, nullptr);
        auto* behaviour = knight->Root()->GetComponent<Brimrock::Combat::CharacterBehaviorSkillController>();
        ASSERT_NE(behaviour, nullptr);
        auto* skill = dynamic_cast<Brimrock::Skills::HeroMeleeAttackBehaviorSkill*>(behaviour->Skill().get());
        ASSERT_NE(skill, nullptr);
        tree = skill->BehaviorTree();
        ASSERT_NE(tree, nullptr);
        PlaceKnight({4.5f, 0, 4.5f});
        Squad()->SetBasePosition({4.5f, 0, 4.5f});
    }
    void TearDown() override
    {
        Events().CharacterEvents().OnAttackTimerElapsed().Remove(Brimrock::Services::Events::ListenerId::Of(this));
        Release();
        if (auto enemies = Hub().EnemyService()) enemies->Dispose();
        CharactersTest::CharactersTest::TearDown();
    }

    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }

    // The knight's tree becomes `root` with the melee tree's variables; the knight is its
    // "HeroManager". DistanceSwitchAttackMode 3, DistanceAttackRange 1.5, 10 percent.
    void Run(const std::string& root, float attackTimer = 0.0f)
    {
        const std::string text = R"({"variables": [
            {"$type": "SharedHeroManagerClass", "name": "HeroManager"},
            {"$type": "SharedFloat", "name": "DistanceSwitchAttackMode", "value": 3},
            {"$type": "SharedFloat", "name": "PercentIncrementDistanceAttack", "value": 10},
            {"$type": "SharedFloat", "name": "DistanceAttackRange", "value": 1.5},
            {"$type": "SharedAnimationCurve", "name": "SpeedAttackCurve", "value": {"keys": [[0, 1], [1, 1]]}},
            {"$type": "SharedFloat", "name": "DelayBeforeSwitchAttackMode", "value": 10},
            {"$type": "SharedFloat", "name": "DistanceLimitToGroup", "value": 1},
            {"$type": "SharedFloat", "name": "AttackTimer", "value": )" +
                                 std::to_string(attackTimer) + R"(},
            {"$type": "SharedTransform", "name": "TargetTransform"}],
            "root": )" + root + "}";
        std::vector<std::string> errors;
        auto asset = Engine::BT::BehaviorTreeAsset::Parse(text, &errors);
        ASSERT_NE(asset, nullptr) << (errors.empty() ? "" : errors.front());
        tree->SetAsset(asset);
        ASSERT_TRUE(tree->SetVariableValue("HeroManager", static_cast<ICharacterManager*>(knight)));
    }
    // A task bound to every variable of the same name.
    static std::string Task(const std::string& type)
    {
        return R"({"$type": ")" + type + R"(", "HeroManager": {"$var": "HeroManager"},
                   "DistanceSwitchAttackMode": {"$var": "DistanceSwitchAttackMode"},
                   "PercentIncrementDistanceAttack": {"$var": "PercentIncrementDistanceAttack"},
                   "DistanceAttackRange": {"$var": "DistanceAttackRange"},
                   "AttackTimer": {"$var": "AttackTimer"}})";
    }
    static std::string Bound(const std::string& type, const std::string& fields)
    {
        return R"({"$type": ")" + type + R"(", "HeroManager": {"$var": "HeroManager"})" + (fields.empty() ? "" : ", ") +
               fields + "}";
    }
    float AttackTimer() { return tree->GetVariable<Engine::BT::SharedFloat>("AttackTimer")->Value(); }

    void PlaceKnight(const Vector3& at)
    {
        knight->NavMeshMover()->WarpHero(at);
        Engine::Runtime::Step();
    }
    // A goblin that neither walks nor attacks: a target that stays where it is put.
    ICharacterManager* Goblin(const Vector3& at)
    {
        ICharacterManager* goblin = Hub().EnemyService()->EnemySpawn("Goblin", at, false);
        EXPECT_NE(goblin, nullptr);
        if (!goblin) return nullptr;
        goblin->MovementController()->SetFreezeState(true);
        goblin->MovementController()->SetMovementState(false, false);
        if (auto* attack = dynamic_cast<Engine::Behaviour*>(goblin->AttackController())) attack->SetEnabled(false);
        // The knight's blows neither kill nor push it.
        goblin->StatsHandler()->SetIsInvincible(true);
        if (auto* push = goblin->Root()->GetComponent<Brimrock::Character::ICharacterPushHandler>()) push->SetFreezePushes(true);
        Move(goblin, at);
        return goblin;
    }
    static void Move(ICharacterManager* character, const Vector3& at)
    {
        if (auto* agent = character->Root()->GetComponent<Engine::NavMeshAgent>()) agent->Warp(at);
        character->Root()->GetTransform()->SetPosition(at);
    }
    void Target(ICharacterManager* enemy) { knight->HeroAttack()->SetAttackTarget(enemy->Root()->GetTransform()); }
    static void Press() { Events().InputEvents().PointerDown(nullptr); }
    static void Release() { Events().InputEvents().PointerUp(nullptr); }
    Vector3 KnightAt() const { return knight->Root()->GetTransform()->Position(); }

    HeroManager* knight = nullptr;
    Engine::BT::BehaviorTree* tree = nullptr;
    int strikes = 0;
};

} // namespace

// Without a target the search waits and the walk, the attack and the distance check pass.
TEST_F(HeroTasksTest, WithoutATargetOnlyTheSearchWaits)
{
    struct Case {
        const char* task;
        TaskStatus status;
    };
    const Case cases[] = {{"FindTargetInAttackDistance", TaskStatus::Running},
                          {"HeroMoveToTarget", TaskStatus::Success},
                          {"HeroAttackRepeat", TaskStatus::Success},
                          {"HeroCheckAttackDistance", TaskStatus::Success}};
    for (const Case& c : cases) {
        Run(Task(c.task));
        EXPECT_EQ(tree->Tick(), c.status) << c.task;
    }
    EXPECT_EQ(strikes, 0);
    EXPECT_FALSE(knight->NavMeshMover()->IsFreeState()) << "the walk does not start without a target";
}

// The engagement distance grows by 10 percent once the knight attacks: a target 3.15 from
// the squad's centre keeps the attack going, one 3.33 away ends it (and its flag).
TEST_F(HeroTasksTest, TheAttackRunsAt105PercentAndEndsAt111Percent)
{
    const Vector3 centre{1.5f, 0, 4.5f};
    Squad()->SetBasePosition(centre);
    ICharacterManager* goblin = Goblin({centre.x + 3.15f, 0, 4.5f});
    PlaceKnight({centre.x + 2.2f, 0, 4.5f});
    Target(goblin);
    Run(Task("HeroAttackRepeat"));
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_TRUE(knight->HeroAttack()->IsAttackingFromBehavior());

    Move(goblin, {centre.x + 3.33f, 0, 4.5f});
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_FALSE(knight->HeroAttack()->IsAttackingFromBehavior());
}

// In range the knight strikes whenever the timer, grown only by IncreaseAttackTimer, has
// reached the attack time (1 s at attack speed 1), and the timer starts again from 0.
TEST_F(HeroTasksTest, TheKnightStrikesAtItsTimerAndRestartsIt)
{
    ICharacterManager* goblin = Goblin({5.5f, 0, 4.5f});
    Target(goblin);
    ASSERT_FLOAT_EQ(knight->HeroAttack()->GetAttackTime(), 1.0f);
    Run(R"({"$type": "ParallelSelector", "children": [
            {"$type": "Repeater", "repeatForever": true, "child": {"$type": "IncreaseAttackTimer", "AttackTimer": {"$var": "AttackTimer"}}},
            )" + Task("HeroAttackRepeat") + "]}",
        0.5f);
    RunSeconds(0.45f);
    EXPECT_EQ(strikes, 0) << "the timer is at 0.95";
    EXPECT_NEAR(AttackTimer(), 0.95f, 0.02f);
    RunSeconds(0.1f);
    EXPECT_EQ(strikes, 1);
    EXPECT_LT(AttackTimer(), 0.1f);
    RunSeconds(1.0f);
    EXPECT_EQ(strikes, 2);

    // The same task without the timer's task never strikes again.
    Run(Task("HeroAttackRepeat"), 0.5f);
    RunSeconds(1.0f);
    EXPECT_EQ(strikes, 2);
    EXPECT_FLOAT_EQ(AttackTimer(), 0.5f);
}

// A target that steps out of range gets the stopped agent moving with acceleration 20; the
// task's end gives the agent the acceleration it had (the Knight's 40) back.
TEST_F(HeroTasksTest, AChaseAcceleratesAt20AndTheEndRestoresTheAcceleration)
{
    Engine::NavMeshAgent* agent = knight->NavMeshMover()->Agent();
    ASSERT_NE(agent, nullptr);
    const float before = agent->acceleration;
    EXPECT_FLOAT_EQ(before, 40.0f);
    ICharacterManager* goblin = Goblin({5.5f, 0, 4.5f});
    Target(goblin);
    Run(Task("HeroAttackRepeat"));
    ASSERT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_TRUE(agent->IsStopped()) << "in range the knight stands";
    EXPECT_FLOAT_EQ(agent->acceleration, before);

    Move(goblin, {6.8f, 0, 4.5f});
    ASSERT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_FLOAT_EQ(agent->acceleration, Brimrock::BtTasks::Actions::HeroAttackRepeat::AttackMoveNavmeshAcceleration);

    Move(goblin, {8.5f, 0, 4.5f}); // 4 from the centre: beyond the 3.3 of an engaged knight
    ASSERT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_FLOAT_EQ(agent->acceleration, before);
}

// The wait after a fight ends as soon as the player touches the play area.
TEST_F(HeroTasksTest, TheWaitEndsAtPointerDown)
{
    Run(Bound("HeroWaitInAttackWithBreakAtMove", R"("DelayBeforeSwitchAttackMode": {"$var": "DelayBeforeSwitchAttackMode"})"));
    RunSeconds(1.0f);
    EXPECT_EQ(tree->ExecutionStatus(), TaskStatus::Running) << "1 s of 10";
    Press();
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
}

// The walk back ends on the navigation mesh with the mover steering again, whether it
// reached the slot or the player's touch aborted it halfway; an aborted walk leaves no
// destination behind for the agent to go on walking to.
TEST_F(HeroTasksTest, TheWalkBackPutsTheKnightOnTheMeshOnEndAndOnAbort)
{
    const std::string walk = Bound("HeroMoveToHeroesGroup", R"("SpeedAttackCurve": {"$var": "SpeedAttackCurve"},
                                   "DistanceLimitToGroup": {"$var": "DistanceLimitToGroup"})");
    struct Case {
        const char* name;
        Vector3 slot;
        bool abort;
    };
    const Case cases[] = {{"reached", {4.8f, 0, 4.5f}, false}, {"aborted", {0.5f, 0, 0.5f}, true}};
    for (const Case& c : cases) {
        Release();
        PlaceKnight({4.5f, 0, 4.5f});
        Squad()->SetBasePosition(c.slot);
        Run(R"({"$type": "Sequence", "abortType": 1, "children": [)" + Bound("IsMovingGroup", "") + ", " + walk + "]}");
        if (c.abort) {
            ASSERT_EQ(tree->Tick(), TaskStatus::Running) << c.name;
            EXPECT_TRUE(knight->NavMeshMover()->IsFreeState()) << c.name;
            Press();
        }
        // Lifted off the mesh just before the end.
        knight->Root()->GetTransform()->SetPosition(KnightAt() + Vector3{0, 0.6f, 0});
        EXPECT_EQ(tree->Tick(), c.abort ? TaskStatus::Failure : TaskStatus::Success) << c.name;
        EXPECT_NEAR(KnightAt().y, 0.0f, 0.05f) << c.name;
        EXPECT_FALSE(knight->NavMeshMover()->IsFreeState()) << c.name;
        EXPECT_FALSE(knight->NavMeshMover()->IsBlocked()) << c.name;
        EXPECT_TRUE(knight->NavMeshMover()->Agent()->Enabled()) << c.name;
        if (c.abort) {
            EXPECT_GT(Vector3::Distance(knight->NavMeshMover()->Agent()->Destination(), c.slot), 1.0f)
                << "the stick steers it from here, not the walk to where the squad stood";
        }
    }
}

// The Knight's own tree: a goblin comes within its attack radius; the Knight leaves its
// slot, strikes it at its timer until it dies, waits and walks back to its slot, where its
// mover takes over again.
TEST_F(HeroTasksTest, TheKnightsTreeFightsANearEnemyAndComesBack)
{
    const Vector3 slot{3.5f, 0, 4.5f};
    Squad()->SetBasePosition(slot);
    PlaceKnight(slot);
    ICharacterManager* goblin = Goblin({6.0f, 0, 4.5f});
    goblin->StatsHandler()->SetIsInvincible(false);
    float farthest = 0.0f;
    bool engaged = false;
    for (int frame = 0; frame < 600 && !goblin->StatsHandler()->IsDead(); ++frame) {
        Engine::Runtime::Step();
        farthest = std::max(farthest, Vector3::Distance(KnightAt(), slot));
        engaged = engaged || knight->HeroAttack()->IsAttackingFromBehavior();
    }
    EXPECT_TRUE(goblin->StatsHandler()->IsDead());
    EXPECT_TRUE(engaged);
    EXPECT_GT(farthest, 0.8f) << "it left its slot";
    EXPECT_GE(strikes, 2);
    RunSeconds(2.0f);
    EXPECT_LT(Vector3::Distance(KnightAt(), slot), 1.0f);
    EXPECT_FALSE(knight->NavMeshMover()->IsFreeState()) << "the mover steers it again";
    EXPECT_FALSE(knight->HeroAttack()->IsAttackingFromBehavior());
}

// The player's touch ends the fight at once: the Knight stops attacking and walks back.
TEST_F(HeroTasksTest, SteeringCallsTheKnightBackFromAFight)
{
    const Vector3 slot{3.5f, 0, 4.5f};
    Squad()->SetBasePosition(slot);
    PlaceKnight(slot);
    Goblin({6.0f, 0, 4.5f});
    Engine::Runtime::RunUntil([&] { return knight->HeroAttack()->IsAttackingFromBehavior(); }, 300);
    ASSERT_TRUE(knight->HeroAttack()->IsAttackingFromBehavior());
    const int before = strikes;
    Press();
    Engine::Runtime::Step();
    EXPECT_FALSE(knight->HeroAttack()->IsAttackingFromBehavior());
    EXPECT_TRUE(knight->NavMeshMover()->IsFreeState()) << "walking back along a path";
    Engine::Runtime::RunUntil([&] { return !knight->NavMeshMover()->IsFreeState(); }, 300);
    EXPECT_FALSE(knight->NavMeshMover()->IsFreeState());
    EXPECT_LT(Vector3::Distance(KnightAt(), slot), 1.0f);
    EXPECT_EQ(strikes, before);
}
