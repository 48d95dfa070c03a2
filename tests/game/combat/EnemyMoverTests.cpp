// The enemy mover: the running copy of the state's skill, its stopping distance and speed,
// stacked slow-downs, block requests (a ram ignores them), the destination taken from the
// followed target, the published movement changes and the fall check.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/content/Serialization.h"
#include "engine/core/Runtime.h"
#include "engine/types/Exceptions.h"

#include <gtest/gtest.h>

namespace CombatTest {

// A skill kind that walks straight at its target by its speed and records its calls.
class ProbeSkill final : public Brimrock::Skills::MovementSkillKind<ProbeSkill> {
public:
    // Counts `move` calls on this one object. It has to stay per instance: the tests tell the
    // mover's running copy from the editor skill by comparing their counts.
    int moves = 0;
    // Holds what the last step passed in, and is empty when the mover had no destination to give.
    std::optional<Engine::Vector3> lastTarget;
    std::optional<Engine::Vector3> lastRotation;
    // What the hook reports back as `isMoving`. With the default of true, each step that reaches
    // the skill counts as movement, whether or not the walker changes place.
    bool reportMoving = true;
};

} // namespace CombatTest

BRIM_COMPONENT(CombatTest::Walker, "CombatTest")

namespace CombatTest {

namespace {

using Brimrock::Character::EnemyMovementController;
using Brimrock::Skills::MovementSkillPtr;
using Engine::Vector3;

class EnemyMoverTest : public EnemyCombatTest {
protected:
    void SetUp() override
    {
        EnemyCombatTest::SetUp();
        // The hook belongs to the skill kind, not to one object, so the copies the mover makes run
        // it too. It captures nothing and writes to the skill it is handed, which is how results
        // land on the running copy.
        ProbeSkill::Runtime().move = [](ProbeSkill& skill, const Brimrock::Skills::MoveRequest& request, bool& isMoving) {
            ++skill.moves;
            skill.lastTarget = request.targetPosition;
            skill.lastRotation = request.rotationTarget;
            isMoving = skill.reportMoving;
        };
        walker = MakeWalker();
        walker->info->attackDistance = 3.5f;
        mover = walker->Walk();
    }
    void TearDown() override
    {
        // The hook is shared by the whole kind and outlives the fixture. Without this reset the
        // next test using the skill would start with the hook of this one.
        ProbeSkill::Runtime() = {};
        EnemyCombatTest::TearDown();
    }
    // Looks the skill up again on each call, because `UpdateMovementSkill` replaces the copy and a
    // pointer kept from before would name the old one. Null when no skill runs or when it is of
    // another kind.
    ProbeSkill* Running() const { return dynamic_cast<ProbeSkill*>(mover->MovementSkill().get()); }
    // Counts the changes this walker sent with the given state; those of other senders are left
    // out.
    int ChangesOf(bool moving) const
    {
        int n = 0;
        for (const auto& change : movementChanges)
            n += Brimrock::Services::Events::IsSameObject(change.sender, walker) && change.moving == moving ? 1 : 0;
        return n;
    }

    // Stands for the skill set up in the editor. It is only a source for copies, so its own
    // counters and transform should stay untouched.
    std::shared_ptr<ProbeSkill> probe = std::make_shared<ProbeSkill>();
    Walker* walker = nullptr;
    EnemyMovementController* mover = nullptr;
};

TEST_F(EnemyMoverTest, AssemblyAddsAKinematicBodyAndTakesTheSpeedOfTheStats)
{
    auto* body = walker->GetGameObject()->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic());
    // The slow-down tests take their numbers from this base speed of 4.
    EXPECT_FLOAT_EQ(mover->BaseMovementSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
    EXPECT_EQ(mover->MovementSkill(), nullptr);
}

TEST_F(EnemyMoverTest, TheRunningSkillIsACopyAndTheEditorSkillNeverMoves)
{
    mover->UpdateMovementSkill(probe, false);
    ASSERT_NE(Running(), nullptr);
    EXPECT_NE(Running(), probe.get());
    mover->PhysicsStep(Frame);
    EXPECT_EQ(Running()->moves, 1);
    EXPECT_EQ(probe->moves, 0);
    // The editor skill is never bound to a walker; binding touches the copy alone, so several
    // enemies can share one source.
    EXPECT_EQ(probe->transform.Get(), nullptr);
    EXPECT_EQ(Running()->transform.Get(), walker->GetTransform());
    EXPECT_FLOAT_EQ(*Running()->movementSpeed, 4.0f);

    // A null skill is a valid request: it removes the running copy instead of keeping the last
    // one.
    mover->UpdateMovementSkill(nullptr, false);
    EXPECT_EQ(mover->MovementSkill(), nullptr);
}

TEST_F(EnemyMoverTest, StoppingDistanceIsTheAttackDistanceInAttackStatesElseBossOrDefault)
{
    struct Case {
        bool boss;
        bool attack;
        float expected;
    };
    // The attack state wins over the kind of enemy: a boss in an attack state stops at 3.5, and
    // its 0.5 applies only outside such states.
    for (const Case c : {Case{false, true, 3.5f}, Case{true, true, 3.5f}, Case{true, false, 0.5f}, Case{false, false, 0.1f}}) {
        Walker* w = MakeWalker();
        // The attack distance is set after this swap, since the boss data is a new object and
        // would not carry a value written to the old one.
        if (c.boss) w->info = std::make_shared<Brimrock::Data::BossEnemyInfo>();
        w->info->attackDistance = 3.5f;
        EnemyMovementController* m = w->Walk();
        m->UpdateMovementSkill(probe, c.attack);
        EXPECT_FLOAT_EQ(dynamic_cast<ProbeSkill*>(m->MovementSkill().get())->stoppingDistance, c.expected)
            << "boss " << c.boss << ", attack " << c.attack;
    }
}

TEST_F(EnemyMoverTest, SlowDownsStackAndUndoInReverseOrder)
{
    mover->UpdateMovementSkill(probe, false);
    mover->DecreaseSpeedMovementPercentageStack(30);
    // Percentages are taken from the base speed, not from what is left: 30 % of 4 is 1.2, leaving
    // 2.8, and 50 % takes another 2, leaving 0.8 rather than 1.4.
    EXPECT_NEAR(mover->CurrentMovementSpeed(), 2.8f, 1e-5f);
    EXPECT_NEAR(*Running()->movementSpeed, 2.8f, 1e-5f);
    mover->DecreaseSpeedMovementPercentageStack(50);
    EXPECT_NEAR(mover->CurrentMovementSpeed(), 0.8f, 1e-5f);

    // A new skill starts at the slowed speed.
    mover->UpdateMovementSkill(probe, false);
    EXPECT_NEAR(*Running()->movementSpeed, 0.8f, 1e-5f);

    // The newest slow-down goes first: giving back 2 leads from 0.8 to 2.8. Undoing the 30 % first
    // would have given 2.
    mover->IncrementSpeedMovementPercentageFromStack();
    EXPECT_NEAR(mover->CurrentMovementSpeed(), 2.8f, 1e-5f);
    EXPECT_NEAR(*Running()->movementSpeed, 2.8f, 1e-5f);
    mover->IncrementSpeedMovementPercentageFromStack();
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
    // One undo more than there were slow-downs: with an empty stack the speed stays at 4.
    mover->IncrementSpeedMovementPercentageFromStack();
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
}

TEST_F(EnemyMoverTest, ASlowDownWithoutASkillIsNotRecorded)
{
    mover->DecreaseSpeedMovementPercentageStack(30);
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
    EXPECT_EQ(mover->SlowDownCount(), 0u);
    mover->UpdateMovementSkill(probe, false);
    // Nothing was recorded, so there is nothing to give back. Adding the 30 % here would push the
    // speed above its base, to 5.2.
    mover->IncrementSpeedMovementPercentageFromStack();
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
}

TEST_F(EnemyMoverTest, AFullSlowDownStopsTheSkill)
{
    mover->UpdateMovementSkill(probe, false);
    mover->DecreaseSpeedMovementPercentageStack(100);
    mover->PhysicsStep(Frame);
    // At speed 0 the mover does not call the skill at all, rather than calling it with a speed of
    // zero.
    EXPECT_EQ(Running()->moves, 0);
}

TEST_F(EnemyMoverTest, ARamIgnoresBlockRequestsUntilTheNextSkill)
{
    auto ram = std::make_shared<Brimrock::Skills::RamMovementSkill>();
    // The block is placed before the ram starts, to show that the ram both lifts an existing block
    // and refuses later ones.
    mover->SetMovementState(false, false);
    EXPECT_TRUE(mover->IsBlocked());
    mover->UpdateMovementSkill(ram, false);
    EXPECT_TRUE(mover->IsBlockIgnore());
    EXPECT_FALSE(mover->IsBlocked()); // the charge unblocks the enemy
    mover->SetMovementState(false, false);
    EXPECT_FALSE(mover->IsBlocked());

    mover->UpdateMovementSkill(probe, false);
    EXPECT_FALSE(mover->IsBlockIgnore());
    mover->SetMovementState(false, false);
    EXPECT_TRUE(mover->IsBlocked());
    mover->PhysicsStep(Frame);
    EXPECT_EQ(Running()->moves, 0);
}

TEST_F(EnemyMoverTest, FreezingCountsFromTheNextMovementState)
{
    mover->UpdateMovementSkill(probe, false);
    // Freezing alone changes nothing yet; it is weighed in when the next movement state arrives.
    mover->SetFreezeState(true);
    EXPECT_FALSE(mover->IsBlocked());
    // This request asks for movement, yet the freeze overrides it and the running skill is told to
    // stand still.
    mover->SetMovementState(true, false);
    EXPECT_TRUE(mover->IsBlocked());
    EXPECT_FALSE(Running()->isMovementAllowed);
    mover->SetFreezeState(false);
    mover->SetMovementState(true, true);
    EXPECT_FALSE(mover->IsBlocked());
    EXPECT_TRUE(mover->IsFreeState());
    EXPECT_TRUE(Running()->isMovementAllowed);
}

TEST_F(EnemyMoverTest, TheFollowedTargetGivesTheDestinationEveryStep)
{
    Engine::GameObject* hero = Engine::GameObject::Create("Hero");
    hero->GetTransform()->SetPosition({1.0f, 0.0f, 2.0f});
    mover->UpdateMovementSkill(probe, false);

    // A step without a destination still reaches the skill, with an empty target.
    mover->PhysicsStep(Frame);
    EXPECT_FALSE(Running()->lastTarget.has_value());
    mover->ChangeDestinationPoint(Vector3(7.0f, 0.0f, 7.0f));
    mover->PhysicsStep(Frame);
    EXPECT_EQ(*Running()->lastTarget, Vector3(7.0f, 0.0f, 7.0f));

    mover->ChangeDestinationTarget(hero->GetTransform());
    mover->ChangeRotationTarget(hero->GetTransform());
    mover->PhysicsStep(Frame);
    // The hero moves between two steps without another call to the mover, so the second step must
    // read the position afresh.
    hero->GetTransform()->SetPosition({3.0f, 0.0f, 2.0f});
    mover->PhysicsStep(Frame);
    EXPECT_EQ(*Running()->lastTarget, Vector3(3.0f, 0.0f, 2.0f));
    EXPECT_EQ(*Running()->lastRotation, Vector3(3.0f, 0.0f, 2.0f));

    // A target that went leaves its last position as the destination.
    Engine::DestroyImmediate(hero);
    mover->PhysicsStep(Frame);
    EXPECT_EQ(*Running()->lastTarget, Vector3(3.0f, 0.0f, 2.0f));
    // Destination and rotation part ways here: the last position is kept as a place to go, while
    // the rotation target is dropped with the hero.
    EXPECT_FALSE(Running()->lastRotation.has_value());
    EXPECT_EQ(*mover->Destination(), Vector3(3.0f, 0.0f, 2.0f));
}

TEST_F(EnemyMoverTest, ABlockedEnemyPublishesOneStopAndThenNothing)
{
    mover->UpdateMovementSkill(probe, false);
    mover->PhysicsStep(Frame);
    mover->PhysicsStep(Frame);
    EXPECT_TRUE(mover->IsMoving());
    // Two moving steps publish one change, because the event marks a switch of state and not a
    // step.
    EXPECT_EQ(ChangesOf(true), 1);

    mover->SetMovementState(false, false);
    // The skill would still report movement, but blocked steps do not reach it; the stop comes
    // from the mover itself.
    for (int i = 0; i < 5; ++i) mover->PhysicsStep(Frame);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(ChangesOf(false), 1);
    EXPECT_EQ(ChangesOf(true), 1);
}

TEST_F(EnemyMoverTest, TheVelocityIsTheDirectionOfTheStepAtTheCurrentSpeed)
{
    // Replaces the hook from `SetUp` with one that really shifts the walker, since the velocity is
    // derived from the change in position.
    ProbeSkill::Runtime().move = [](ProbeSkill& skill, const Brimrock::Skills::MoveRequest&, bool& isMoving) {
        Engine::Transform* t = skill.transform.Get();
        t->SetPosition(t->Position() + Vector3(0.0f, 0.0f, 0.1f));
        isMoving = true;
    };
    mover->UpdateMovementSkill(probe, false);
    mover->PhysicsStep(Frame);
    // The shift of 0.1 gives only the direction (0, 0, 1); the length comes from the speed of 4,
    // whatever distance the step covered.
    EXPECT_NEAR(mover->MovementSpeed().z, 4.0f, 1e-4f);
    EXPECT_NEAR(mover->MovementSpeed().x, 0.0f, 1e-4f);
}

TEST_F(EnemyMoverTest, ALivingEnemyThatFellIsPutBackOnTheMesh)
{
    walker->GetTransform()->SetPosition({4.5f, -7.0f, 4.5f});
    // No skill is set: the fall check does not depend on one.
    mover->PhysicsStep(Frame);
    EXPECT_NEAR(walker->GetTransform()->Position().y, 0.0f, 0.3f);
    EXPECT_NEAR(walker->GetTransform()->Position().x, 4.5f, 0.3f);

    // Death switches the check off, so the same fall leaves the body at -7.
    walker->stats.dead = true;
    walker->GetTransform()->SetPosition({4.5f, -7.0f, 4.5f});
    mover->PhysicsStep(Frame);
    EXPECT_FLOAT_EQ(walker->GetTransform()->Position().y, -7.0f);
}

TEST_F(EnemyMoverTest, HeroOnlyOperationsAreNotImplementedAndDisposeStopsTheSkill)
{
    EXPECT_THROW(mover->IncrementSpeedPercentage(10), Engine::NotImplementedException);
    EXPECT_THROW(mover->MoveToPosition(Vector3::zero, nullptr), Engine::NotImplementedException);
    EXPECT_FLOAT_EQ(mover->CurrentMovementSpeed(), 4.0f);
    mover->UpdateMovementSkill(probe, false);
    mover->Dispose();
    // Disposing forbids movement but keeps the skill in place, so it can still be read here.
    EXPECT_FALSE(Running()->isMovementAllowed);
}

TEST_F(EnemyMoverTest, TheSkillsBlockedByAimReportReachesTheMoversListeners)
{
    std::vector<bool> reports;
    mover->OnBlockedByAim().Add([&reports](bool blocked) { reports.push_back(blocked); });
    // Reports through the callback of the request, the skill's way back to the mover.
    ProbeSkill::Runtime().move = [](ProbeSkill&, const Brimrock::Skills::MoveRequest& request, bool&) {
        request.blockedAim(true);
    };
    mover->UpdateMovementSkill(probe, false);
    mover->PhysicsStep(Frame);
    EXPECT_EQ(reports, std::vector<bool>{true});
}

} // namespace

} // namespace CombatTest
