// Agents: joining and leaving the mesh, steering by velocity, walking to a destination,
// stopping distance, avoidance priority, re-bakes and the pose their objects take.
#include "tests/engine/nav/NavFixture.h"

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Engine;
using namespace NavTest;

namespace {

// Adds agent helpers to the shared room fixture. Tests bake a floor first and then spawn, since an
// agent joins the mesh when it is enabled.
class AgentTest : public NavRoomTest {
protected:
    // The position is set before the component is added, so the agent joins the mesh at the
    // requested spot rather than wherever a new object starts.
    NavMeshAgent* Spawn(const Vector3& at, const std::string& name = "Walker")
    {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    static Vector3 PositionOf(const NavMeshAgent* agent) { return agent->GetTransform()->Position(); }
    // Compares x and z only, so small differences in height do not count as distance from a goal.
    static float Ground(const Vector3& a, const Vector3& b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }
};

// Writes a velocity in its Update, as the game's steering does.
class Steer : public MonoBehaviour {
public:
    // Needs a NavMeshAgent on the same object, as Update uses the lookup result directly. Clearing
    // active stops the writes without zeroing the agent's velocity, which leaves the braking to
    // the agent.
    Vector3 velocity;
    bool active = true;
    void Update() override
    {
        if (active) GetComponent<NavMeshAgent>()->SetVelocity(velocity);
    }
};

} // namespace

TEST_F(AgentTest, WarpPlacesAgentsOnAndOffTheMesh)
{
    BakeRoom();
    NavMeshAgent* agent = Spawn({2, 0, 2});
    ASSERT_TRUE(agent->IsOnNavMesh()) << "joins when enabled on the mesh";

    struct Case {
        const char* what;
        Vector3 to;
        bool onMesh;
        Vector3 placed;
    };
    // The rows run in order on one agent, so each warp starts from where the previous one left it.
    // A point slightly above the floor snaps down to y = 0. A point with no walkable mesh near it
    // still moves the object there, but Warp returns false.
    const Case cases[] = {
        {"onto the floor", {3, 0, 1}, true, {3, 0, 1}},
        {"just above the floor", {1, 0.5f, 4}, true, {1, 0, 4}},
        {"far off the mesh", {2, 0, 30}, false, {2, 0, 30}},
        {"back onto the floor", {3, 0, 3}, true, {3, 0, 3}},
        {"onto the Not Walkable block", {8, 0.2f, 2}, false, {8, 0.2f, 2}},
        {"onto the island", {13, 0, 1}, true, {13, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(agent->Warp(c.to), c.onMesh);
        EXPECT_EQ(agent->IsOnNavMesh(), c.onMesh);
        EXPECT_NEAR(Vector3::Distance(PositionOf(agent), c.placed), 0, 0.06f) << PositionOf(agent).ToString();
        // A few frames must neither pull an agent that is off the mesh back onto it nor move one
        // that was just placed.
        Runtime::Run(3);
        EXPECT_EQ(agent->IsOnNavMesh(), c.onMesh) << "stays where it was put";
        EXPECT_NEAR(Vector3::Distance(PositionOf(agent), c.placed), 0, 0.06f);
    }

    // Off the mesh, calls that need it fail with the engine's error and change nothing.
    agent->Warp({2, 0, 30});
    // Capturing starts after the warp, so the count of 3 covers just the three calls below, one
    // error each.
    LogCapture capture;
    EXPECT_FALSE(agent->SetDestination({3, 0, 3}));
    agent->ResetPath();
    agent->SetIsStopped(true);
    EXPECT_EQ(capture.Count(LogType::Error), 3u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "\"SetDestination\" needs an active agent placed on a navigation mesh"));
    // The failed SetIsStopped must not be remembered, or the agent would be stuck once it returned
    // to the mesh.
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_EQ(agent->Velocity(), Vector3::zero);

    // Moving the object onto the mesh by other means brings the agent back.
    agent->GetTransform()->SetPosition({4, 0, 5});
    // A transform moved from outside is noticed during a frame, so a step is needed here, whereas
    // Warp answers at once.
    Runtime::Step();
    EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(AgentTest, AWrittenVelocityMovesTheAgentThatFrameAndItBrakesWhenWritingStops)
{
    BakeRoom();
    NavMeshAgent* agent = Spawn({1, 0, 1});
    // If this limit applied to written velocities, the speed would ramp up over several frames and
    // the distances below would fall short.
    agent->acceleration = 8;
    auto* steer = agent->GetGameObject()->AddComponent<Steer>();
    steer->velocity = {3, 0, 1.5f};
    Runtime::Step(); // Start runs; the first written frame

    const Vector3 before = PositionOf(agent);
    Runtime::Step();
    const float dt = Time::DeltaTime();
    const Vector3 moved = PositionOf(agent) - before;
    EXPECT_NEAR(moved.x, 3 * dt, 1e-3f);
    EXPECT_NEAR(moved.z, 1.5f * dt, 1e-3f);
    EXPECT_NEAR(agent->Velocity().x, 3, 1e-3f);

    Runtime::Run(30);
    // 31 frames have passed since before was taken: the single measured step plus these 30.
    EXPECT_NEAR(PositionOf(agent).x, before.x + 3 * 31 * dt, 0.01f) << "not slowed by acceleration or avoidance";
    EXPECT_TRUE(agent->updateRotation);
    EXPECT_GT(agent->GetTransform()->Forward().x, 0.5f) << "turns toward its velocity";

    steer->active = false;
    // With no more writes and no path, the agent slows down over a number of frames, so rest is
    // sampled only after it has stopped.
    Runtime::Run(60);
    EXPECT_LT(agent->Velocity().Magnitude(), 1e-3f) << "brakes to a stop without a path";
    const Vector3 rest = PositionOf(agent);
    Runtime::Run(10);
    EXPECT_NEAR(Vector3::Distance(PositionOf(agent), rest), 0, 1e-4f);

    // Steering into a wall slides along it instead of leaving the mesh.
    steer->active = true;
    steer->velocity = {4, 0, 0};
    Runtime::Run(120);
    // The near face of the wall is at x = 4.75. The agent's centre is expected to stay 0.3 back
    // from it, with 0.11 of leeway, which gives a limit of 4.56.
    EXPECT_LT(PositionOf(agent).x, 4.75f - 0.3f + 0.11f);
    EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(AgentTest, StoppingDistanceHoldsWithAndWithoutBraking)
{
    BakeRoom();
    struct Case {
        float stoppingDistance;
        bool autoBraking;
        float low, high; // where the agent comes to rest (distance to the destination)
    };
    // An agent may rest up to 0.1 inside its stopping distance but only 0.02 outside it. With 1.5
    // the range is 1.4 to 1.52, the same whether it brakes early or runs at full speed to the
    // limit.
    const Case cases[] = {{0, true, 0, 0.05f}, {1.5f, true, 1.4f, 1.52f}, {1.5f, false, 1.4f, 1.52f}, {0.5f, false, 0.4f, 0.52f}};
    const Vector3 start{1, 0, 1}, goal{1, 0, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stoppingDistance << (c.autoBraking ? " braking" : " running"));
        NavMeshAgent* agent = Spawn(start);
        agent->stoppingDistance = c.stoppingDistance;
        agent->autoBraking = c.autoBraking;
        ASSERT_TRUE(agent->SetDestination(goal));
        // The path is computed in the next frame, not inside SetDestination. Until then the
        // remaining distance is infinite, so code that compares it with a stopping distance does
        // not take the agent for arrived.
        EXPECT_TRUE(agent->PathPending());
        EXPECT_EQ(agent->RemainingDistance(), Mathf::Infinity);
        Runtime::Step();
        EXPECT_FALSE(agent->PathPending());
        EXPECT_TRUE(agent->HasPath());
        EXPECT_NEAR(agent->RemainingDistance(), 4, 0.1f);

        Runtime::Run(240);
        const float rest = Ground(PositionOf(agent), goal);
        EXPECT_GE(rest, c.low);
        EXPECT_LE(rest, c.high);
        EXPECT_LT(agent->Velocity().Magnitude(), 1e-3f);
        EXPECT_LE(agent->RemainingDistance(), c.stoppingDistance + 0.02f);
        // Arriving does not drop the path; here it goes only with ResetPath.
        EXPECT_TRUE(agent->HasPath());
        Runtime::Run(30);
        EXPECT_NEAR(Ground(PositionOf(agent), goal), rest, 1e-3f) << "stays put";

        agent->ResetPath();
        EXPECT_FALSE(agent->HasPath());
        // Without a path the remaining distance is 0, so a zero alone does not prove arrival;
        // HasPath and PathPending have to be checked as well.
        EXPECT_EQ(agent->RemainingDistance(), 0.0f);
        // Removes the agent at once, so the next round spawns on the same start point without
        // another agent there to avoid.
        DestroyImmediate(agent->GetGameObject());
    }
}

TEST_F(AgentTest, AnAgentWalksRoundTheWallAndIsStoppedHolds)
{
    BakeRoom();
    NavMeshAgent* agent = Spawn({2, 0, 1});
    ASSERT_TRUE(agent->SetDestination({6.2f, 0, 1}));
    // Tracks the largest z reached. The wall blocks the straight line at z = 1 and ends at z = 4,
    // so a high value shows the agent took the way round.
    float highest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Runtime::Step();
        highest = std::max(highest, PositionOf(agent).z);
    }
    agent->SetIsStopped(true);
    // Gives the agent time to brake before its resting position is sampled.
    Runtime::Run(60);
    const Vector3 held = PositionOf(agent);
    Runtime::Run(30);
    EXPECT_NEAR(Vector3::Distance(PositionOf(agent), held), 0, 1e-3f) << "isStopped keeps it still";
    EXPECT_TRUE(agent->HasPath());
    agent->SetIsStopped(false);
    // Ends on arrival or after 600 frames; the distance check after the loop tells which of the
    // two happened.
    for (int frame = 0; frame < 600 && Ground(PositionOf(agent), {6.2f, 0, 1}) > 0.05f; ++frame) {
        Runtime::Step();
        highest = std::max(highest, PositionOf(agent).z);
        // The forbidden strip is the wall from 4.75 to 5.25 widened by 0.25 on each side, so x
        // between 4.5 and 5.5 is allowed only from z = 4 on.
        ASSERT_FALSE(PositionOf(agent).x > 4.75f - 0.25f && PositionOf(agent).x < 5.25f + 0.25f &&
                     PositionOf(agent).z < 4.0f)
            << "walked through the wall at " << PositionOf(agent).ToString();
    }
    EXPECT_LE(Ground(PositionOf(agent), {6.2f, 0, 1}), 0.05f);
    EXPECT_GE(highest, 4.2f);
}

TEST_F(AgentTest, AgentsWithDifferentPrioritiesPassEachOther)
{
    BakeOpenFloor();
    NavMeshAgent* important = Spawn({1, 0, 2}, "Important");
    // The offset of 0.05 in z keeps the two from meeting exactly head on.
    NavMeshAgent* yielding = Spawn({11, 0, 2.05f}, "Yielding");
    // A lower number means more important, so the agent with 99 is the one expected to step aside.
    important->avoidancePriority = 0;
    yielding->avoidancePriority = 99;
    ASSERT_TRUE(important->SetDestination({11, 0, 2}));
    ASSERT_TRUE(yielding->SetDestination({1, 0, 2.05f}));

    float closest = Mathf::Infinity, importantDrift = 0, yieldingDrift = 0;
    bool passed = false;
    for (int frame = 0; frame < 600; ++frame) {
        Runtime::Step();
        const Vector3 a = PositionOf(important), b = PositionOf(yielding);
        closest = std::min(closest, Ground(a, b));
        importantDrift = std::max(importantDrift, std::fabs(a.z - 2.0f));
        yieldingDrift = std::max(yieldingDrift, std::fabs(b.z - 2.05f));
        // Stays true once set. The agents start at x = 1 and x = 11, so a.x > b.x means they have
        // crossed.
        passed = passed || a.x > b.x;
        if (Ground(a, {11, 0, 2}) < 0.05f && Ground(b, {1, 0, 2.05f}) < 0.05f) break;
    }
    EXPECT_TRUE(passed);
    EXPECT_LT(Ground(PositionOf(important), {11, 0, 2}), 0.05f);
    EXPECT_LT(Ground(PositionOf(yielding), {1, 0, 2.05f}), 0.05f);
    // The radii add up to 1.0, so the bound of 0.8 leaves 0.2 of leeway for a tight pass.
    EXPECT_GT(closest, 0.8f) << "they never ran into each other (radii 0.5 each)";
    // Sideways drift is measured from each agent's own starting line, and the yielding one must
    // leave its line by at least 0.3 more.
    EXPECT_GT(yieldingDrift, importantDrift + 0.3f) << "the less important agent gave way";
}

TEST_F(AgentTest, ReBakingKeepsAgentsWhereTheyStandWithTheirDestinations)
{
    NavMeshSurface* surface = BakeRoom();
    NavMeshAgent* walker = Spawn({1, 0, 1});
    NavMeshAgent* idle = Spawn({3, 0, 3}, "Idle");
    ASSERT_TRUE(walker->SetDestination({1, 0, 5}));
    Runtime::Run(40);
    const Vector3 mid = PositionOf(walker);
    // Makes sure the walker is well away from its start at z = 1, so being put back there by the
    // bake would show.
    ASSERT_GT(mid.z, 1.5f);

    // A new block far from both; the room bakes again.
    AddBox(level, "NewBlock", {8, 0.5f, 5}, {1, 1, 1}, NavMesh::GetAreaFromName("Not Walkable"));
    ASSERT_TRUE(surface->BuildNavMesh());
    // No frame runs between the bake and these checks, so the agents must already be on the new
    // mesh when BuildNavMesh returns.
    EXPECT_TRUE(walker->IsOnNavMesh());
    EXPECT_TRUE(idle->IsOnNavMesh());
    EXPECT_NEAR(Vector3::Distance(PositionOf(walker), mid), 0, 0.06f);
    EXPECT_NEAR(Vector3::Distance(PositionOf(idle), {3, 0, 3}), 0, 0.06f);
    EXPECT_NEAR(Vector3::Distance(walker->Destination(), {1, 0, 5}), 0, 0.06f);
    NavMeshHit hit;
    // The sample point is at the top of the new block, 1 above the floor. Floor directly below
    // would be within the 1.1 radius, but the block's edge is 0.5 away sideways, so the nearest
    // floor beside it is at least sqrt(1.25) = 1.118 away.
    EXPECT_FALSE(NavMesh::SamplePosition({8, 1, 5}, hit, 1.1f, NavMesh::AllAreas)) << "the new mesh answers";

    // The destination is not set again: the walker has to finish its trip on the new mesh with the
    // one it had.
    Runtime::Run(240);
    EXPECT_LT(Ground(PositionOf(walker), {1, 0, 5}), 0.05f);

    // Without the mesh agents are off it; a bake brings them back where they stand.
    surface->RemoveData();
    // Removing the data takes agents off the mesh at once, without waiting for a frame.
    EXPECT_FALSE(walker->IsOnNavMesh());
    Runtime::Run(3);
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(walker->IsOnNavMesh());
    EXPECT_LT(Ground(PositionOf(walker), {1, 0, 5}), 0.05f);
}

TEST_F(AgentTest, ObjectsMovedByOthersCarryTheirAgentsAlong)
{
    BakeOpenFloor();
    NavMeshAgent* agent = Spawn({1, 0, 2});
    ASSERT_TRUE(agent->SetDestination({11, 0, 2}));
    Runtime::Run(30);
    const float speed = agent->Velocity().Magnitude();
    ASSERT_GT(speed, 1.0f);

    // A body resting a collision margin above the floor every frame is no move: the
    // agent keeps its speed and puts the object back on the mesh.
    for (int frame = 0; frame < 10; ++frame) {
        // The lift is added anew each frame. If each one were handled as a placement, the agent
        // would restart from rest ten times and fail the speed check after the loop.
        agent->GetTransform()->SetPosition(PositionOf(agent) + Vector3(0, 0.04f, 0));
        Runtime::Step();
        EXPECT_NEAR(PositionOf(agent).y, 0, 1e-3f);
    }
    EXPECT_GT(agent->Velocity().Magnitude(), speed * 0.9f) << "not started afresh";

    // A nudge sideways is followed along the surface with path and speed kept.
    agent->GetTransform()->SetPosition(PositionOf(agent) + Vector3(0, 0, 0.4f));
    // Taken after the push, so falling back toward the old line by more than 0.1 counts as
    // ignoring the nudge.
    const float nudgedZ = PositionOf(agent).z;
    Runtime::Step();
    EXPECT_GT(PositionOf(agent).z, nudgedZ - 0.1f);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_GT(agent->Velocity().Magnitude(), speed * 0.9f) << "not started afresh";

    // A jump across the floor places it there, still bound for its destination.
    agent->GetTransform()->SetPosition({3, 0, 3});
    Runtime::Step();
    // The 0.1 leaves room for the agent to start walking within the same frame.
    EXPECT_LT(Ground(PositionOf(agent), {3, 0, 3}), 0.1f);
    Runtime::Run(300);
    EXPECT_LT(Ground(PositionOf(agent), {11, 0, 2}), 0.05f);
}

TEST_F(AgentTest, TheObjectTakesThePartsOfThePoseItsFlagsAskFor)
{
    BakeOpenFloor();
    // Under a turned parent, as characters stand under their level, and facing away from
    // where it is steered: a turn shows as the object coming round to face +x.
    GameObject* holder = GameObject::Create("Holder");
    holder->GetTransform()->SetPositionAndRotation({0.5f, 0, 0.25f}, Quaternion::Euler(0, -90, 0));
    struct Case {
        bool updatePosition, updateRotation;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    const Vector3 start{1, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.updatePosition << ", rotation " << c.updateRotation);
        GameObject* go = GameObject::Create("Walker");
        go->GetTransform()->SetParent(holder->GetTransform(), false);
        go->GetTransform()->SetPosition(start);
        ASSERT_LT(go->GetTransform()->Forward().x, -0.99f);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->updatePosition = c.updatePosition;
        agent->updateRotation = c.updateRotation;
        go->AddComponent<Steer>()->velocity = {1.5f, 0, 0};
        Runtime::Run(121); // two seconds of steering: the half turn takes one and a half

        EXPECT_GT(agent->NextPosition().x, start.x + 2.5f) << "the simulation moves either way";
        if (c.updatePosition)
            EXPECT_NEAR(Vector3::Distance(PositionOf(agent), agent->NextPosition()), 0, 1e-4f);
        else
            EXPECT_NEAR(Vector3::Distance(PositionOf(agent), start), 0, 1e-4f);
        const Vector3 forward = go->GetTransform()->Forward();
        if (c.updateRotation)
            EXPECT_GT(forward.x, 0.99f) << forward.ToString();
        else
            EXPECT_LT(forward.x, -0.99f) << forward.ToString();
        DestroyImmediate(go);
    }
}

TEST_F(AgentTest, DisabledAndDestroyedAgentsLeaveTheCrowd)
{
    BakeOpenFloor();
    NavMeshAgent* a = Spawn({2, 0, 2});
    NavMeshAgent* b = Spawn({4, 0, 2});
    ASSERT_TRUE(a->SetDestination({10, 0, 2}));
    // Disabling takes effect at once: the agent is off the mesh and has lost its path before
    // another frame runs.
    a->SetEnabled(false);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_FALSE(a->HasPath());
    Runtime::Run(10);
    EXPECT_NEAR(PositionOf(a).x, 2, 1e-4f) << "a disabled agent does not move its object";
    a->SetEnabled(true);
    // Enabling joins the mesh again immediately at the object's position, but the destination has
    // to be set anew.
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_FALSE(a->HasPath()) << "disabling forgot the path";
    Destroy(b->GetGameObject());
    // Destroy is given two frames to take effect before the walk starts, unlike DestroyImmediate,
    // which needs none.
    Runtime::Run(2);
    ASSERT_TRUE(a->SetDestination({10, 0, 2}));
    Runtime::Run(240);
    // The agent b stood at x = 4 on the straight line from 2 to 10, so a leftover entry for it
    // would be in the way.
    EXPECT_LT(Ground(PositionOf(a), {10, 0, 2}), 0.05f) << "walks through where b stood";
}

TEST_F(AgentTest, MoveIsBlockedByEdgesAndKeepsThePath)
{
    BakeRoom();
    NavMeshAgent* agent = Spawn({2, 0, 2});
    ASSERT_TRUE(agent->SetDestination({2, 0, 5}));
    // Lets the path be computed first, so that the moves below act on an agent that already has
    // one.
    Runtime::Step();
    const Vector3 start = PositionOf(agent);
    // Move takes an offset, not a target, and applies it at once; the position is read back
    // without a frame in between.
    agent->Move({1, 0, 0.5f});
    EXPECT_NEAR(Vector3::Distance(PositionOf(agent), start + Vector3(1, 0, 0.5f)), 0, 0.02f);
    agent->Move({5, 0, 0}); // into the wall, not round it
    // From x = 3 the move asks for x = 8 but ends about 0.3 short of the wall face at 4.75, near
    // 4.45.
    EXPECT_NEAR(PositionOf(agent).x, 4.75f - 0.3f, 0.11f);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->HasPath());
    // The agent walks on to its old destination from where the moves left it, without a new
    // SetDestination.
    Runtime::Run(240);
    EXPECT_LT(Ground(PositionOf(agent), {2, 0, 5}), 0.05f);
}

TEST_F(AgentTest, ADestinationMapsOntoTheMeshForItsOwnMaskAndTheMeshOfTheMoment)
{
    NavMeshSurface* surface = BakeRoom();
    NavMeshAgent* any = Spawn({1, 0, 1}, "AnyArea");
    NavMeshAgent* walkOnly = Spawn({1, 0, 2}, "NoJumps");
    walkOnly->areaMask = NavMesh::AllAreas & ~(1 << NavMesh::GetAreaFromName("Jump"));
    const Vector3 pad{2, 0, 5};
    const Vector3 open{8, 0, 5};

    // One point, asked for by both in one frame: the jump pad is only the first one's.
    ASSERT_TRUE(any->SetDestination(pad));
    ASSERT_TRUE(walkOnly->SetDestination(pad));
    EXPECT_LT(Ground(any->Destination(), pad), 0.05f);
    EXPECT_GT(Ground(walkOnly->Destination(), pad), 0.3f) << "a point off the pad for an agent that never jumps";
    ASSERT_TRUE(any->SetDestination(open));
    EXPECT_LT(Ground(any->Destination(), open), 0.05f);

    // A block baked in over the point: the same point now maps beside it.
    AddBox(level, "NewBlock", {8, 0.5f, 5}, {1, 1, 1}, NavMesh::GetAreaFromName("Not Walkable"));
    ASSERT_TRUE(surface->BuildNavMesh());
    ASSERT_TRUE(any->SetDestination(open));
    EXPECT_GT(Ground(any->Destination(), open), 0.3f) << "the new mesh answers, not the one the point was asked of";
    // And the pad is still the first one's.
    ASSERT_TRUE(any->SetDestination(pad));
    EXPECT_LT(Ground(any->Destination(), pad), 0.05f);
}

// A crowd given headroom takes more agents than it has held at once without being rebuilt
// (a full crowd is made anew at twice its size, its agents placed again, mid-frame).
TEST_F(AgentTest, ACrowdGivenHeadroomTakesMoreAgentsThanItsPeakWithoutRebuilding)
{
    BakeOpenFloor();
    // On the 12 x 4 floor, 16 to a row.
    const auto at = [](int i) { return Vector3(0.5f + 0.7f * static_cast<float>(i % 16), 0, 0.5f + 0.7f * static_cast<float>(i / 16)); };
    // Made first and switched off: they join later, past the peak.
    std::vector<NavMeshAgent*> late;
    for (int i = 0; i < 10; ++i) {
        late.push_back(Spawn(at(i), "Late"));
        late.back()->SetEnabled(false);
    }
    std::vector<NavMeshAgent*> crowd;
    for (int i = 0; i < 64; ++i) crowd.push_back(Spawn(at(i) + Vector3(0.35f, 0, 0.35f)));
    Runtime::Run(2);
    ASSERT_TRUE(crowd[0]->SetDestination({11, 0, 3}));
    Runtime::Run(2);

    NavMesh::AddAgentHeadroom();
    const long before = AllocationCount();
    for (NavMeshAgent* agent : late) agent->SetEnabled(true);
    Runtime::Run(1);
    EXPECT_EQ(AllocationCount() - before, 0) << "the crowd was rebuilt to take them";
    for (NavMeshAgent* agent : late) EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(crowd[0]->HasPath()) << "the headroom kept the destination";
}

// The peak that headroom answers is the running world's own: after a world that once held
// many agents, a quiet one given headroom is not rebuilt at the earlier size (its agents
// placed anew, the walkers' paths planned again, mid-fight).
TEST_F(AgentTest, HeadroomAnswersThePeakOfTheRunningWorldOnly)
{
    BakeOpenFloor();
    for (int i = 0; i < 100; ++i)
        Spawn({0.5f + 0.7f * static_cast<float>(i % 16), 0, 0.5f + 0.55f * static_cast<float>(i / 16)});
    Runtime::Run(2);
    Runtime::Shutdown();
    RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = dataDir_;
    config.seed = 1;
    Runtime::Initialize(config);

    BakeOpenFloor();
    std::vector<NavMeshAgent*> quiet;
    for (int i = 0; i < 10; ++i) quiet.push_back(Spawn({0.5f + 1.1f * static_cast<float>(i), 0, 1}));
    ASSERT_TRUE(quiet[0]->SetDestination({11, 0, 3}));
    Runtime::Run(10);
    ASSERT_FALSE(quiet[0]->PathPending());
    const long before = AllocationCount();
    NavMesh::AddAgentHeadroom();
    EXPECT_EQ(AllocationCount() - before, 0) << "room made for the agents of the world before";
    EXPECT_FALSE(quiet[0]->PathPending()) << "the crowd was rebuilt and the walker plans its path again";
}
