// The walking movement kinds over the real engine in the 9 x 9 test room: turning in
// place, walking on the mesh and turning at the stop, patrol points and pauses, keeping a
// distance band, and the ram's end point, wind-up, charge and arrow.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/skills/BullArrowIndicatorController.h"
#include "game/combat/skills/WalkingMovementSkills.h"
#include "game/services/navigation/NavMeshHelper.h"
#include "game/services/pool/SceneObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace CombatTest {

namespace {

using Brimrock::Combat::WalkingMovement;
using Brimrock::Skills::KeepingDistanceMovementSkill;
using Brimrock::Skills::NavMeshWalkMovementSkill;
using Brimrock::Skills::PatrolMovementSkill;
using Brimrock::Skills::RamMovementSkill;
using Brimrock::Skills::StayStillMovementSkill;
using Engine::Vector3;

// Fixture for tests that drive movement skills in two ways. Some bind a copy of a skill with
// Bind() and call Move() by hand, where one call is one step and no time passes in between. Others
// hand the skill to the walker's mover and let RunSeconds() step it. Results are read from the
// walker's transform, the skill's own public state, and the arrivals and triggers gathered by the
// base fixture.
class MovementSkillTest : public EnemyCombatTest {
protected:
    // A walker with a body that rests on the floor, and its mover.
    Walker* MakeBodyWalker(const Vector3& at, float speed = 4.0f)
    {
        Walker* walker = MakeWalker(at);
        // The speed is in place before Walk() starts the mover. The ram test depends on this
        // value: it expects the skill's ramSpeed to come out as the default 4.
        walker->stats.speed = speed;
        auto* capsule = walker->GetGameObject()->AddComponent<Engine::CapsuleCollider>();
        // The capsule's centre is one unit above the transform, so the walker's position stays a
        // point at floor level and the distances in the tests can be measured from it.
        capsule->SetCenter({0.0f, 1.0f, 0.0f});
        capsule->SetRadius(0.4f);
        walker->Walk();
        return walker;
    }
    // A bound copy of `skill` for `walker`.
    template <class Skill>
    std::shared_ptr<Skill> Bind(const Skill& skill, Walker* walker, float stoppingDistance)
    {
        // Copy() returns a base pointer, so the cast restores the concrete type and lets the tests
        // read its fields. A Copy() that built another type would give null here and crash on the
        // next line. The skill passed in stays unbound.
        auto copy = std::dynamic_pointer_cast<Skill>(skill.Copy());
        copy->Initialize(walker->GetTransform(), walker, stoppingDistance);
        return copy;
    }
    // Runs one step directly on the skill, past the mover. The skill answers through the `moving`
    // out-parameter, which starts as false, so a step that leaves it untouched counts as standing
    // still. The callback argument is ignored.
    static bool Move(Brimrock::Skills::IMovementSkill& skill, Walker* walker, std::optional<Vector3> target,
                     std::optional<Vector3> rotation = std::nullopt)
    {
        bool moving = false;
        skill.Move(walker->stats.CurrentStats(), target, [](bool) {}, moving, rotation);
        return moving;
    }
    static float Step() { return Engine::Time::FixedDeltaTime(); }
    // The last x on the surface along z = 4.5, walking out from the middle.
    static float EdgeX()
    {
        // Probes in steps of 0.01, so the result is less than about 0.01 short of the real edge.
        // The limit of 20 ends the loop even if the surface check keeps succeeding.
        float x = 4.5f;
        while (Brimrock::Services::NavMeshHelper::OnSurface({x + 0.01f, 0.0f, 4.5f}) && x < 20.0f) x += 0.01f;
        return x;
    }
};

TEST_F(MovementSkillTest, StayStillTurnsTowardTheTargetOnlyWhileAllowed)
{
    Walker* walker = MakeWalker();
    StayStillMovementSkill skill;
    // Half of the turn per call: the target is 90 degrees to the right of forward, so a single
    // allowed step must leave the walker at 45.
    skill.rotationSpeed = 0.5f;
    auto copy = Bind(skill, walker, 0.1f);
    const Vector3 right = walker->GetTransform()->Position() + Vector3::right * 3.0f;

    // The forbidden step comes first, while the walker still faces forward; after an allowed step
    // there would be no untouched facing to compare with.
    copy->SetMovementState(false);
    EXPECT_FALSE(Move(*copy, walker, right));
    EXPECT_NEAR(Vector3::Angle(walker->GetTransform()->Forward(), Vector3::forward), 0.0f, 0.01f);

    copy->SetMovementState(true);
    EXPECT_FALSE(Move(*copy, walker, right));
    EXPECT_NEAR(Vector3::Angle(walker->GetTransform()->Forward(), Vector3::forward), 45.0f, 0.1f);
    for (int i = 0; i < 20; ++i) Move(*copy, walker, right);
    EXPECT_NEAR(Vector3::Angle(walker->GetTransform()->Forward(), Vector3::right), 0.0f, 0.1f);
    // No target: nothing turns.
    EXPECT_FALSE(Move(*copy, walker, std::nullopt));
}

TEST_F(MovementSkillTest, NavMeshWalkArrivesWithinTheStoppingDistanceOnTheGroundPlaneAndTurnsOverFourSeconds)
{
    Walker* walker = MakeWalker();
    NavMeshWalkMovementSkill skill;
    auto copy = Bind(skill, walker, 2.0f);
    copy->SetMovementSpeed(3.0f);
    Engine::NavMeshAgent* agent = WalkingMovement::AgentOf(*copy);
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 2.0f);
    EXPECT_FLOAT_EQ(copy->sqrStoppingDistance, 4.0f);

    // 1.9 away on the ground and high above: arrived, in every step.
    const Vector3 at = walker->GetTransform()->Position();
    // The height tells a ground-plane check from a full one. On the ground the square is 1.9 * 1.9
    // = 3.61, below the 4 of sqrStoppingDistance; with the height it would be 12.61 and the walker
    // would set off.
    const Vector3 high = at + Vector3(1.9f, 3.0f, 0.0f);
    EXPECT_FALSE(Move(*copy, walker, high));
    EXPECT_FALSE(Move(*copy, walker, high));
    // Two steps, two arrivals: the skill reports again on a later step and does not latch the
    // first report.
    EXPECT_EQ(ArrivalsOf(walker), 2);

    // The turn toward the rotation target completes within 4 s.
    const Vector3 side = at + Vector3(1.9f, 0.0f, 0.0f);
    // Number of steps in two seconds, half of the four-second turn. The loop below starts at 2
    // because the two steps taken above have already advanced interpolateValue.
    const int halfway = static_cast<int>(std::lround(2.0f / Step()));
    for (int i = 2; i < halfway; ++i) Move(*copy, walker, side);
    EXPECT_NEAR(copy->interpolateValue, 0.5f, 0.02f);
    // The second half of the turn plus two spare steps. The spare ones absorb rounding in the step
    // count and show that the value stops at exactly 1 instead of running past it.
    for (int i = 0; i < halfway + 2; ++i) Move(*copy, walker, high, side);
    EXPECT_FLOAT_EQ(copy->interpolateValue, 1.0f);
    EXPECT_NEAR(Vector3::Angle(walker->GetTransform()->Forward(), Vector3::right), 0.0f, 0.5f);

    // 2.1 away: walking again, at the given speed, the turn starting over.
    EXPECT_TRUE(Move(*copy, walker, at + Vector3(2.1f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(copy->interpolateValue, 0.0f);
    EXPECT_FLOAT_EQ(agent->speed, 3.0f);
    // A path may still be in planning right after the step that asked for it, so either state
    // proves that the agent was given a destination.
    EXPECT_TRUE(agent->HasPath() || agent->PathPending());
}

TEST_F(MovementSkillTest, NavMeshWalkSwitchesItsAgentAndStopsWhenItsEnemyDies)
{
    Walker* walker = MakeWalker();
    walker->Walk();
    NavMeshWalkMovementSkill skill;
    auto copy = Bind(skill, walker, 0.1f);
    Engine::NavMeshAgent* agent = WalkingMovement::AgentOf(*copy);
    copy->SetMovementState(false);
    EXPECT_FALSE(agent->Enabled());
    EXPECT_FALSE(Move(*copy, walker, Vector3(1.0f, 0.0f, 1.0f)));
    copy->SetMovementState(true);
    EXPECT_TRUE(agent->Enabled());
    // Without a speed of its own the skill runs at the mover's.
    EXPECT_TRUE(Move(*copy, walker, Vector3(1.0f, 0.0f, 1.0f)));
    EXPECT_FLOAT_EQ(agent->speed, 4.0f);

    // The flag and the event are separate: the flag marks the stats as dead, and DieCharacter() is
    // the message the skill listens to. The agent is expected to be off as soon as the call
    // returns, without a frame in between.
    walker->stats.dead = true;
    Events().CharacterEvents().DieCharacter(walker);
    EXPECT_FALSE(agent->Enabled());

    // A disposed copy no longer hears the death of its enemy.
    agent->SetEnabled(true);
    copy->Dispose();
    EXPECT_FALSE(agent->Enabled());
    agent->SetEnabled(true);
    Events().CharacterEvents().DieCharacter(walker);
    EXPECT_TRUE(agent->Enabled());
}

// Every state binds a fresh copy while the enemy keeps one death watch: only a copy that
// is still bound may switch the agent off, whichever copy let go first.
TEST_F(MovementSkillTest, NavMeshWalkDeathWatchFollowsOnlyTheCopiesStillBound)
{
    Walker* walker = MakeWalker();
    walker->Walk();
    NavMeshWalkMovementSkill skill;
    auto older = Bind(skill, walker, 0.1f);
    auto newer = Bind(skill, walker, 0.1f);
    Engine::NavMeshAgent* agent = WalkingMovement::AgentOf(*newer);
    ASSERT_EQ(agent, WalkingMovement::AgentOf(*older));

    // The older copy letting go leaves the newer one watching.
    older->Dispose();
    older->Dispose();
    agent->SetEnabled(true);
    Events().CharacterEvents().DieCharacter(walker);
    EXPECT_FALSE(agent->Enabled());

    // A rebound copy replaces its own watch, and a dropped copy lets go like a disposed one.
    newer->Initialize(walker->GetTransform(), walker, 0.1f);
    newer.reset();
    agent->SetEnabled(true);
    Events().CharacterEvents().DieCharacter(walker);
    EXPECT_TRUE(agent->Enabled());

    // Bound again after every copy let go: the watch is armed once more.
    auto again = Bind(skill, walker, 0.1f);
    agent->SetEnabled(true);
    Events().CharacterEvents().DieCharacter(walker);
    EXPECT_FALSE(agent->Enabled());
}

TEST_F(MovementSkillTest, PatrolListsFortyCandidatesAndNeverPicksItsLastPointTwice)
{
    Walker* walker = MakeWalker({4.0f, 0.0f, 4.0f});
    PatrolMovementSkill skill;
    skill.randMoveValue = 2;
    auto copy = Bind(skill, walker, 0.1f);
    ASSERT_EQ(copy->points.size(), 40u);
    const Vector3 start = copy->startPlace;
    // The list holds duplicates: 8 of its 40 entries are the start place itself. Picking a
    // different index is therefore not enough to get a different point, which is why the loop
    // below compares the points by value.
    EXPECT_EQ(std::count(copy->points.begin(), copy->points.end(), Vector3(start.x, 0.0f, start.z)), 8);
    // A fixed seed makes the 200 picks the same on each run, so a failing pick number can be
    // reproduced.
    Engine::Random::InitState(11);
    for (int i = 0; i < 200; ++i) {
        const Vector3 last = copy->lastPoint;
        WalkingMovement::GoToNextPoint(*copy);
        ASSERT_FALSE(copy->lastPoint == last) << "pick " << i;
    }
}

TEST_F(MovementSkillTest, PatrolPausesAtItsPointThenWalksOnAndThePauseEndsWithTheEnemy)
{
    Walker* walker = MakeWalker({4.0f, 0.0f, 4.0f});
    PatrolMovementSkill skill;
    skill.randMoveValue = 2;
    // Equal ends of the range fix the pause at half a second, which makes the 0.6 s waits below
    // long enough with 0.1 s to spare.
    skill.moveDelay = {0.5f, 0.5f};
    auto copy = Bind(skill, walker, 0.1f);
    const Vector3 firstPoint = copy->lastPoint;
    Engine::Runtime::Run(1); // the path to the first point is planned
    const Vector3 here = walker->GetTransform()->Position();

    // The walker's own position is the target, so it counts as arrived at once and no walking time
    // is needed to reach the pause.
    EXPECT_TRUE(Move(*copy, walker, here)); // the step that starts the pause still counts as moving
    EXPECT_TRUE(copy->waiting);
    EXPECT_FALSE(Move(*copy, walker, here));
    // No Move() is called by the test during this time, so the pause has to end, and the next
    // point has to be picked, by a timer and not by a step.
    RunSeconds(0.6f);
    EXPECT_FALSE(copy->waiting);
    EXPECT_FALSE(copy->lastPoint == firstPoint);

    // A pause pending when the enemy goes is dropped.
    Engine::Runtime::Run(1);
    EXPECT_TRUE(Move(*copy, walker, walker->GetTransform()->Position()));
    EXPECT_TRUE(copy->waiting);
    const Vector3 pausedAt = copy->lastPoint;
    // The shared pointer keeps the copy alive after its enemy is gone, so its state can still be
    // read. `waiting` staying true and lastPoint staying put both show that the end of the pause
    // did not run.
    Engine::Destroy(walker->GetGameObject());
    RunSeconds(0.6f);
    EXPECT_TRUE(copy->waiting);
    EXPECT_TRUE(copy->lastPoint == pausedAt);
}

TEST_F(MovementSkillTest, KeepingDistanceBacksAwayStaysOrClosesInAroundItsBand)
{
    // Attack distance 15: the band is 3 to 10 units from the target.
    struct Case {
        float distance;
        int direction; // -1 away from the target, 0 stays, +1 toward it
    };
    for (const Case c : {Case{2.0f, -1}, Case{5.0f, 0}, Case{12.0f, +1}}) {
        Walker* walker = MakeBodyWalker({4.5f, 0.0f, 4.5f});
        walker->info->attackDistance = 15.0f;
        KeepingDistanceMovementSkill skill;
        walker->mover->UpdateMovementSkill(std::make_shared<KeepingDistanceMovementSkill>(skill), true);
        // The target lies on the -x side, so backing away moves the walker toward +x and closing
        // in toward -x. It is a point for measuring distance and may lie outside the room, as it
        // does for 12 units.
        const Vector3 target = walker->GetTransform()->Position() + Vector3(-c.distance, 0.0f, 0.0f);
        walker->mover->ChangeDestinationPoint(target);
        // Drops what was recorded during setup, so that the arrivals counted below belong to the
        // timed run.
        arrivals.clear();
        // At speed 4 this allows about one unit of travel: from 2 to about 3, or from 12 to about
        // 11. The margin of 0.5 in the checks is half of that, which leaves room for getting up to
        // speed.
        RunSeconds(0.25f);
        const float now = Vector3::Distance(walker->GetTransform()->Position(), target);
        if (c.direction < 0) {
            EXPECT_GT(now, c.distance + 0.5f) << c.distance;
        }
        if (c.direction > 0) {
            EXPECT_LT(now, c.distance - 0.5f) << c.distance;
        }
        if (c.direction == 0) {
            EXPECT_NEAR(now, c.distance, 0.05f);
            EXPECT_GT(ArrivalsOf(walker), 5);
            EXPECT_FALSE(walker->mover->IsMoving());
        }
        // Removed at once, not at a later point, because the next case places its walker on the
        // same spot and two bodies there would push each other.
        Engine::DestroyImmediate(walker->GetGameObject());
    }
}

TEST_F(MovementSkillTest, KeepingDistanceGivesUpAfterItsTimeLimit)
{
    // Slow on purpose. From 12 units away the walker has 2 units to go to the band's edge at 10,
    // which takes 10 s at 0.2 per second. An arrival within 3.2 s can therefore come from the time
    // limit but not from the distance.
    Walker* walker = MakeBodyWalker({4.5f, 0.0f, 4.5f}, 0.2f);
    walker->info->attackDistance = 15.0f;
    walker->mover->UpdateMovementSkill(std::make_shared<KeepingDistanceMovementSkill>(), true);
    walker->mover->ChangeDestinationPoint(walker->GetTransform()->Position() + Vector3(0.0f, 0.0f, 12.0f));
    RunSeconds(2.8f);
    EXPECT_EQ(ArrivalsOf(walker), 0);
    EXPECT_TRUE(walker->mover->IsMoving());
    RunSeconds(0.4f);
    EXPECT_EQ(ArrivalsOf(walker), 1);
}

TEST_F(MovementSkillTest, KeepingDistanceStopsInFrontOfAWall)
{
    Walker* walker = MakeBodyWalker({1.0f, 0.0f, 4.5f});
    walker->info->attackDistance = 15.0f;
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->SetLayer(Engine::LayerMask::NameToLayer("HighObstacle"));
    wall->GetTransform()->SetPosition({4.0f, 1.0f, 4.5f});
    // The near face is at 4 - 0.25 = 3.75, between the walker at 1 and its target at 13. The
    // target is 12 units away, beyond the band, so without the wall the walker would close in.
    wall->AddComponent<Engine::BoxCollider>()->SetSize({0.5f, 2.0f, 4.0f});
    walker->mover->UpdateMovementSkill(std::make_shared<KeepingDistanceMovementSkill>(), true);
    walker->mover->ChangeDestinationPoint(Vector3(13.0f, 0.0f, 4.5f));
    RunSeconds(0.1f);
    EXPECT_GT(ArrivalsOf(walker), 0);
    EXPECT_FALSE(walker->mover->IsMoving());
    EXPECT_NEAR(walker->GetTransform()->Position().x, 1.0f, 0.05f);
}

TEST_F(MovementSkillTest, RamFixesItsEndPointPastTheTargetWindsUpAndChargesToJustShortOfIt)
{
    // Along the room's diagonal, which has room for a charge of 10.
    const Vector3 u = Vector3(1.0f, 0.0f, 1.0f).Normalized();
    // A charge of 10 along the diagonal adds about 7.07 on each axis and ends near 7.87, still
    // inside the room. Along a single axis 10 units would not fit.
    Walker* walker = MakeBodyWalker({0.8f, 0.0f, 0.8f});
    const Vector3 start = walker->GetTransform()->Position();
    RamMovementSkill skill;
    skill.windUpAnimTime = 0.5f;
    skill.targetPositionOffset = 3.0f;
    skill.indicatorVFX = "RamArrow";
    walker->mover->UpdateMovementSkill(std::make_shared<RamMovementSkill>(skill), false);
    // State such as the saved end point lives in the instance the mover holds, so that one is
    // inspected and not the local `skill`. The raw pointer is good for as long as the mover keeps
    // this skill.
    auto* ram = dynamic_cast<RamMovementSkill*>(walker->mover->MovementSkill().get());
    ASSERT_NE(ram, nullptr);
    EXPECT_FLOAT_EQ(ram->ramSpeed, 4.0f); // the charge runs at the enemy's speed
    Brimrock::Combat::BullArrowIndicatorController* arrow = WalkingMovement::ArrowOf(*ram);
    ASSERT_NE(arrow, nullptr);
    Engine::SpriteRenderer* active = arrow->activeArrow.Get();
    Engine::SpriteRenderer* inactive = arrow->inactiveArrow.Get();
    ASSERT_TRUE(active && inactive);

    walker->mover->ChangeDestinationPoint(start + u * 6.0f);
    RunSeconds(0.05f);
    ASSERT_TRUE(ram->savedTargetPosition.has_value());
    // The charge of 10 is 6 to the target, 3 of targetPositionOffset and 1 more.
    EXPECT_NEAR(Vector3::Distance(*ram->savedTargetPosition, start), 10.0f, 0.01f);
    EXPECT_EQ(triggers.size(), 1u);
    EXPECT_FLOAT_EQ(arrow->maxDistance, Vector3::Distance(*ram->savedTargetPosition, start));

    // Half way through the wind-up the inactive arrow is half drawn.
    RunSeconds(0.2f);
    EXPECT_TRUE(inactive->Enabled());
    // About 0.25 s of the 0.5 s wind-up has passed, so half of the 10 units is drawn. The
    // tolerance covers the steps by which the wind-up may start late.
    EXPECT_NEAR(inactive->size.y, 5.0f, 0.7f);
    EXPECT_NEAR(Vector3::Distance(walker->GetTransform()->Position(), start), 0.0f, 0.05f);
    // Now about 0.75 s in: the wind-up is over and the charge has run for roughly 0.25 s, close to
    // one unit at speed 4. The active arrow has to shrink along with the distance that remains.
    RunSeconds(0.5f);
    EXPECT_TRUE(active->Enabled());
    EXPECT_FALSE(inactive->Enabled());
    const float remaining = Vector3::Distance(walker->GetTransform()->Position(), *ram->savedTargetPosition);
    EXPECT_LT(remaining, 9.9f);
    EXPECT_NEAR(active->size.y, remaining, 0.2f);
    EXPECT_EQ(ArrivalsOf(walker), 0);

    RunSeconds(2.5f);
    EXPECT_GT(ArrivalsOf(walker), 0);
    const float left = Vector3::Distance(walker->GetTransform()->Position(), *ram->savedTargetPosition);
    // The charge ends on the first step that comes inside the stopping distance, so it can
    // overshoot by at most one step of travel, 4 * Step(). The extra 0.01 is for rounding.
    EXPECT_GE(left, RamMovementSkill::RamStoppingDistance - 4.0f * Step() - 0.01f);
    EXPECT_LT(left, RamMovementSkill::RamStoppingDistance);
    EXPECT_FALSE(active->Enabled());
    EXPECT_EQ(triggers.size(), 1u); // one copy, one charge
}

TEST_F(MovementSkillTest, RamWithTheMeshEndingFourAheadArrivesAtOnceAndLaterChargesWithoutWindUp)
{
    const float edge = EdgeX();
    // Leaves 4.5 units of mesh ahead, less than the 6 to the target. The end point then comes out
    // 5 away instead of the 10 that the same target distance and offset give in the test above.
    Walker* walker = MakeBodyWalker({edge - 4.5f, 0.0f, 4.5f});
    RamMovementSkill skill;
    skill.windUpAnimTime = 0.5f;
    skill.targetPositionOffset = 3.0f;
    auto copy = Bind(skill, walker, 0.1f);
    const Vector3 start = walker->GetTransform()->Position();

    // The step that fixes the shortened end point reports an arrival, sets off no trigger and
    // leaves the wind-up timer at 0.
    EXPECT_FALSE(Move(*copy, walker, start + Vector3(6.0f, 0.0f, 0.0f)));
    EXPECT_EQ(ArrivalsOf(walker), 1);
    EXPECT_TRUE(triggers.empty());
    ASSERT_TRUE(copy->savedTargetPosition.has_value());
    EXPECT_NEAR(copy->savedTargetPosition->x - start.x, 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(copy->startTimer, 0.0f);
    // The same copy charges to that point at once (no arrow: its effect is not set).
    EXPECT_TRUE(Move(*copy, walker, std::nullopt));
    EXPECT_TRUE(triggers.empty());
}

TEST_F(MovementSkillTest, RamDoesNothingForADeadEnemyAndCopiesStartAfresh)
{
    Walker* walker = MakeBodyWalker({4.5f, 0.0f, 4.5f});
    RamMovementSkill skill;
    skill.windUpAnimTime = 0.3f;
    skill.targetPositionOffset = 1.0f;
    skill.rotationSpeed = 0.7f;
    auto copy = Bind(skill, walker, 0.1f);
    // A step for a dead enemy must not fix an end point either. The same copy is used again once
    // the enemy is alive, and a point saved here would send it to the wrong place.
    walker->stats.dead = true;
    EXPECT_FALSE(Move(*copy, walker, Vector3(4.5f, 0.0f, 8.0f)));
    EXPECT_FALSE(copy->savedTargetPosition.has_value());
    walker->stats.dead = false;
    EXPECT_TRUE(Move(*copy, walker, Vector3(4.5f, 0.0f, 7.0f)));
    ASSERT_TRUE(copy->savedTargetPosition.has_value());

    // Copied in the middle of a run: the settings carry over, while the end point, the timer and
    // the binding to an enemy do not. The new copy needs Initialize() before it can move anything.
    auto again = std::dynamic_pointer_cast<RamMovementSkill>(copy->Copy());
    EXPECT_FALSE(again->savedTargetPosition.has_value());
    EXPECT_FLOAT_EQ(again->startTimer, 0.0f);
    EXPECT_EQ(again->transform.Get(), nullptr);
    EXPECT_FLOAT_EQ(again->windUpAnimTime, 0.3f);
    EXPECT_FLOAT_EQ(again->targetPositionOffset, 1.0f);
    EXPECT_FLOAT_EQ(again->rotationSpeed, 0.7f);
}

// The pool hands one arrow object to charge after charge, so a charge gives its arrow back
// once, however it ends, and never takes back (or drives) the arrow of a later charge.
TEST_F(MovementSkillTest, RamGivesItsArrowBackOnceHoweverTheChargeEnds)
{
    using Arrow = Brimrock::Combat::BullArrowIndicatorController;
    const auto activeArrows = [] {
        int n = 0;
        for (Engine::GameObject* go : Engine::GameObject::AllLive())
            n += go->ActiveSelf() && go->GetComponent<Arrow>() ? 1 : 0;
        return n;
    };
    struct Case {
        const char* name;
        std::function<void(Walker*, RamMovementSkill&)> end;
    };
    const Case cases[] = {
        {"the charge ends", [](Walker*, RamMovementSkill& copy) { copy.Dispose(); }},
        {"the bull dies",
         [this](Walker* bull, RamMovementSkill&) {
             bull->stats.dead = true;
             Events().CharacterEvents().DieCharacter(bull);
         }},
        {"the state binds the copy again, then ends",
         [&](Walker* bull, RamMovementSkill& copy) {
             copy.Initialize(bull->GetTransform(), bull, 0.1f);
             EXPECT_EQ(activeArrows(), 1) << "the first arrow is back";
             copy.Dispose();
         }},
        {"the pool took it back (lifetime, room change)",
         [](Walker*, RamMovementSkill& copy) {
             Brimrock::Services::SceneObjectPool::Deactivate(WalkingMovement::ArrowOf(copy)->GetGameObject());
         }},
    };
    RamMovementSkill skill;
    skill.windUpAnimTime = 0.5f;
    skill.indicatorVFX = "RamArrow";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walker* first = MakeBodyWalker({2.0f, 0.0f, 2.0f});
        auto earlier = Bind(skill, first, 0.1f);
        Arrow* given = WalkingMovement::ArrowOf(*earlier);
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(activeArrows(), 1);
        c.end(first, *earlier);
        EXPECT_EQ(activeArrows(), 0);
        EXPECT_EQ(WalkingMovement::ArrowOf(*earlier), nullptr);

        // The next charge is handed the same object.
        Walker* second = MakeBodyWalker({6.0f, 0.0f, 6.0f});
        auto later = Bind(skill, second, 0.1f);
        Arrow* arrow = WalkingMovement::ArrowOf(*later);
        ASSERT_EQ(arrow, given);
        EXPECT_EQ(activeArrows(), 1);

        // Whatever the earlier charge does now leaves that arrow to the later one.
        earlier->Dispose();
        first->stats.dead = true;
        Events().CharacterEvents().DieCharacter(first);
        earlier->Dispose();
        EXPECT_EQ(WalkingMovement::ArrowOf(*earlier), nullptr);
        EXPECT_EQ(WalkingMovement::ArrowOf(*later), arrow);
        EXPECT_TRUE(arrow->GetGameObject()->ActiveSelf());
        EXPECT_EQ(arrow->Target(), second->GetTransform());

        // And the later bull's death gives it back.
        second->stats.dead = true;
        Events().CharacterEvents().DieCharacter(second);
        EXPECT_EQ(activeArrows(), 0);
        later->Dispose();
        Engine::Destroy(first->GetGameObject());
        Engine::Destroy(second->GetGameObject());
        Engine::Runtime::Step();
    }
}

// The mover keeps the copies it let go of for later states of their kind: a kept copy
// comes back with the new state's settings and nothing of its earlier run.
TEST_F(MovementSkillTest, AKeptCopyComesBackAfreshForALaterStateOfItsKind)
{
    Walker* walker = MakeBodyWalker({0.8f, 0.0f, 0.8f});
    RamMovementSkill first;
    first.windUpAnimTime = 0.5f;
    first.targetPositionOffset = 3.0f;
    first.indicatorVFX = "RamArrow";
    walker->mover->UpdateMovementSkill(std::make_shared<RamMovementSkill>(first), false);
    auto* charge = dynamic_cast<RamMovementSkill*>(walker->mover->MovementSkill().get());
    ASSERT_NE(charge, nullptr);
    walker->mover->ChangeDestinationPoint(walker->GetTransform()->Position() + Vector3(4.0f, 0.0f, 4.0f));
    RunSeconds(0.1f);
    ASSERT_TRUE(charge->savedTargetPosition.has_value());
    ASSERT_GT(charge->startTimer, 0.0f);

    walker->mover->UpdateMovementSkill(std::make_shared<StayStillMovementSkill>(), false);
    RamMovementSkill second;
    second.windUpAnimTime = 0.3f;
    second.targetPositionOffset = 1.0f;
    second.indicatorVFX = "RamArrow";
    walker->mover->UpdateMovementSkill(std::make_shared<RamMovementSkill>(second), false);
    auto* again = dynamic_cast<RamMovementSkill*>(walker->mover->MovementSkill().get());
    ASSERT_EQ(again, charge) << "the kept copy";
    EXPECT_FALSE(again->savedTargetPosition.has_value());
    EXPECT_FLOAT_EQ(again->startTimer, 0.0f);
    EXPECT_FLOAT_EQ(again->windUpAnimTime, 0.3f);
    EXPECT_FLOAT_EQ(again->targetPositionOffset, 1.0f);
    EXPECT_FLOAT_EQ(again->ramSpeed, 4.0f);
    EXPECT_EQ(again->transform.Get(), walker->GetTransform());
    EXPECT_EQ(WalkingMovement::BodyOf(*again), walker->GetGameObject()->GetComponent<Engine::Rigidbody>());
    ASSERT_NE(WalkingMovement::ArrowOf(*again), nullptr);
    EXPECT_EQ(WalkingMovement::ArrowOf(*again)->Target(), walker->GetTransform());

    // A copy of another kind is made anew rather than taken from the kept ones.
    walker->mover->UpdateMovementSkill(std::make_shared<NavMeshWalkMovementSkill>(), false);
    EXPECT_NE(dynamic_cast<NavMeshWalkMovementSkill*>(walker->mover->MovementSkill().get()), nullptr);
}

// A pause pending when its copy is let go of never walks that copy on, even when the mover
// keeps the copy and binds it again for a later state.
TEST_F(MovementSkillTest, APatrolPauseEndsWithItsBindingEvenWhenTheMoverKeepsTheCopy)
{
    Walker* walker = MakeWalker({4.0f, 0.0f, 4.0f});
    walker->Walk();
    PatrolMovementSkill quick;
    quick.randMoveValue = 2;
    quick.moveDelay = {0.3f, 0.3f};
    walker->mover->UpdateMovementSkill(std::make_shared<PatrolMovementSkill>(quick), false);
    auto* patrol = dynamic_cast<PatrolMovementSkill*>(walker->mover->MovementSkill().get());
    ASSERT_NE(patrol, nullptr);
    Engine::Runtime::Run(1);
    EXPECT_TRUE(Move(*patrol, walker, walker->GetTransform()->Position()));
    ASSERT_TRUE(patrol->waiting) << "a pause is pending";

    walker->mover->UpdateMovementSkill(std::make_shared<StayStillMovementSkill>(), false);
    PatrolMovementSkill slow = quick;
    slow.moveDelay = {5.0f, 5.0f};
    walker->mover->UpdateMovementSkill(std::make_shared<PatrolMovementSkill>(slow), false);
    ASSERT_EQ(walker->mover->MovementSkill().get(), patrol) << "the kept copy";
    const Vector3 point = patrol->lastPoint;
    RunSeconds(0.5f); // past the earlier binding's pause, well within this one's
    EXPECT_TRUE(patrol->lastPoint == point);
}

TEST_F(MovementSkillTest, WithoutAMeshTheEnemyIsLeftWhereItIs)
{
    // The mesh has to be gone before the walker is made and the skill is bound, so that both go
    // through their set-up without one.
    Engine::DestroyImmediate(surface_);
    ASSERT_FALSE(Engine::NavMesh::HasMesh());
    Walker* walker = MakeWalker({4.5f, 0.0f, 4.5f});
    NavMeshWalkMovementSkill skill;
    auto copy = Bind(skill, walker, 0.1f);
    EXPECT_EQ(walker->GetTransform()->Position(), Vector3(4.5f, 0.0f, 4.5f));

    walker->Walk();
    // A height far below the floor would show up any attempt to put the walker back on a surface
    // during the physics step.
    walker->GetTransform()->SetPosition({4.5f, -7.0f, 4.5f});
    walker->mover->PhysicsStep(Frame);
    EXPECT_EQ(walker->GetTransform()->Position(), Vector3(4.5f, -7.0f, 4.5f));
}

} // namespace

} // namespace CombatTest
