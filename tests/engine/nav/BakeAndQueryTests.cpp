// Bakes and queries: what the mesh covers, nearest points, paths, rays, edges, areas,
// and bakes that find nothing walkable.
#include "tests/engine/nav/NavFixture.h"

#include "engine/core/Objects.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/internal/NavMeshData.h"
#include "engine/nav/internal/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Engine;
using namespace NavTest;

namespace {

// Adds nothing to the fixture: it only gives these tests a suite name of their own. The level
// pointer, NewLevel and BakeRoom come from NavRoomTest.
class BakeTest : public NavRoomTest {};

constexpr float kCell = 0.1f; // the project's cell size: edges are exact to about one cell
// The walkable mesh stops this far short of walls and floor ends, so expected edges below are
// written as a face minus or plus this value: the wall's face at x 4.75 gives a mesh edge at 4.45.
constexpr float kClearance = 0.3f;

// Does the segment a-b pass through the wall's footprint (x 4.75..5.25, z 0..4)?
bool CrossesWall(const Vector3& a, const Vector3& b)
{
    // The 101 samples of a 10 long segment lie 0.1 apart, well under the wall's thickness of 0.5,
    // so a leg straight through it cannot step over it. With a equal to b all samples coincide and
    // the call tests a single point.
    for (int i = 0; i <= 100; ++i) {
        const Vector3 p = Vector3::Lerp(a, b, i / 100.0f);
        // The comparisons are strict, so a point exactly on a face does not count as crossing.
        // Height is ignored, and z has no lower bound because the wall starts at the room's edge.
        if (p.x > 4.75f && p.x < 5.25f && p.z < 4.0f) return true;
    }
    return false;
}

} // namespace

TEST_F(BakeTest, AreaNamesComeFromTheProjectTable)
{
    struct Case {
        const char* name;
        int area;
    };
    // An unknown name, an empty one and one that differs only in case all give -1, so the lookup
    // is an exact match.
    for (const Case& c : {Case{"Walkable", 0}, Case{"Not Walkable", 1}, Case{"Jump", 2}, Case{"Lava", -1},
                          Case{"", -1}, Case{"walkable", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NavMesh::GetAreaFromName(c.name), c.area);
    }
    EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(2), 2.0f);
    EXPECT_FLOAT_EQ(NavMesh::GetAreaCost(9), 1.0f);
}

TEST_F(BakeTest, SamplePositionSnapsToTheNearestWalkablePointWithinTheDistance)
{
    NavMeshSurface* surface = BakeRoom();
    // An assertion rather than an expectation: with an empty mesh every sample below would fail
    // for the same reason.
    ASSERT_GT(surface->PolygonCount(), 0);
    EXPECT_EQ(NavMeshSurface::Active(), surface);

    struct Case {
        const char* what;
        Vector3 source;
        float maxDistance;
        int mask;
        bool found;
        float distance;  // expected distance to the answer (when found)
        // A negative tolerance leaves the distance unchecked, which the two far cases that find a
        // point use. The check against the returned position still applies to them.
        float tolerance;
    };
    // A mask has one bit for each area index, so Jump, index 2, is 4. NavMesh functions take and
    // return such masks, while GetAreaFromName gives the plain index.
    const int walkable = 1 << 0, jump = 1 << 2;
    // From the block's centre the nearest floor is 1 + 0.3 = 1.3 away sideways. The 0.2 of height
    // makes it about 1.32, which the tolerance of 0.12 absorbs, and it is why a reach of 1 finds
    // nothing. The point at x 3.5 is 1 from the pad's edge at 2.5, beyond its reach of 0.5, and
    // the jump mask hides the ordinary floor under it.
    const Case cases[] = {
        {"on the floor", {2, 0, 2}, 1, NavMesh::AllAreas, true, 0, 0.05f},
        {"above the floor", {2, 1, 2}, 2, NavMesh::AllAreas, true, 1, 0.05f},
        {"on the Not Walkable block", {8, 0.2f, 2}, 5, NavMesh::AllAreas, true, 1 + kClearance, 0.12f},
        {"the block with too short a reach", {8, 0.2f, 2}, 1, NavMesh::AllAreas, false, 0, 0},
        {"on the jump pad, jump only", {2, 0, 5}, 1, jump, true, 0, 0.05f},
        {"next to the pad, jump only", {3.5f, 0, 5}, 0.5f, jump, false, 0, 0},
        {"far away, engine-size reach", {50, 0, 50}, 1000, walkable, true, 0, -1},
        {"far away, infinite reach", {50, 0, 50}, Mathf::Infinity, walkable, true, 0, -1},
        {"far away, short reach", {50, 0, 50}, 10, NavMesh::AllAreas, false, 0, 0},
        {"no area allowed", {2, 0, 2}, 5, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        const bool found = NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.mask);
        // Stops at a mismatch, since the checks after it depend on whether a point was found.
        ASSERT_EQ(found, c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) {
            // A miss must still overwrite the whole result. Infinity is compared with EXPECT_EQ
            // because a near comparison would subtract infinity from infinity and get NaN.
            EXPECT_EQ(hit.position.x, Mathf::Infinity);
            EXPECT_EQ(hit.position.y, Mathf::Infinity);
            EXPECT_EQ(hit.position.z, Mathf::Infinity);
            EXPECT_EQ(hit.distance, Mathf::Infinity);
            EXPECT_EQ(hit.mask, 0);
            continue;
        }
        // The distance is measured in three dimensions, height included: the source 1 above the
        // floor reports 1 although it lies straight over its answer.
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.source, hit.position), 1e-4f);
        if (c.tolerance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, c.tolerance);
        }
        EXPECT_NEAR(hit.position.y, 0.0f, 0.06f) << "every walkable floor is at height 0";
        // Never on or next to the block, nor inside the wall.
        const bool onBlock = hit.position.x > 7 - kClearance + kCell && hit.position.x < 9 + kClearance - kCell &&
                             hit.position.z > 1 - kClearance + kCell && hit.position.z < 3 + kClearance - kCell;
        // The forbidden rectangle is the block plus the clearance, less one cell on each side for
        // the rounding of edges: x 6.8 to 9.2 and z 0.8 to 3.2.
        EXPECT_FALSE(onBlock) << hit.position.ToString();
        EXPECT_FALSE(CrossesWall(hit.position, hit.position)) << hit.position.ToString();
    }

    // The far corner answers the island's or the floor's nearest corner, the floor
    // being nearer to (50, 0, 50).
    NavMeshHit far;
    // The floor's corner at (9.7, 5.7) is about 59.9 from the source and the island's at (13.7,
    // 1.7) about 60.4, so the two are close enough that a search taking the first polygon it meets
    // could pick the wrong one.
    ASSERT_TRUE(NavMesh::SamplePosition({50, 0, 50}, far, 1000, NavMesh::AllAreas));
    EXPECT_NEAR(far.position.x, 10 - kClearance, 2 * kCell);
    EXPECT_NEAR(far.position.z, 6 - kClearance, 2 * kCell);
    NavMeshHit pad;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0, 5}, pad, 1, NavMesh::AllAreas));
    // The pad's top is at -0.25 + 0.25 = 0, the same height as the floor's, so both boxes claim
    // this spot and the pad's area has to win.
    EXPECT_EQ(pad.mask, 1 << 2) << "the pad flush with the floor keeps its area";
    NavMeshHit floor;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0, 2}, floor, 1, NavMesh::AllAreas));
    EXPECT_EQ(floor.mask, 1 << 0);
}

// A sample (like every search for the nearest point: placements, path ends, destinations)
// searches a small box round the point before the whole of its reach: whatever it answers
// must be the answer of the whole reach to the bit, wherever the point is (on,
// above, under and beside floors, steps, ledges, walls and tile edges), for every area mask.
TEST_F(BakeTest, ASampleAnswersWhatASearchOfItsWholeReachAnswers)
{
    struct Case {
        const char* what;
        int tileCells; // 0: one tile
        bool terraces;
    };
    const Case cases[] = {
        {"the room, one tile", 0, false},
        {"the room in tiles", 16, false},
        {"terraces, one tile", 0, true},
        {"terraces in tiles", 16, true},
    };
    // The process's tile size comes back however the test ends.
    struct TileCellsKept {
        // Read when the object is made, so it has to be declared before the first SetBakeTileCells
        // call. The destructor also runs when a failed assertion returns from the test early.
        int cells = detail::BakeTileCells();
        ~TileCellsKept() { detail::SetBakeTileCells(cells); }
    } kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the bake, which is what cuts the mesh into tiles.
        detail::SetBakeTileCells(c.tileCells);
        // Removes the previous round's level, so that each round samples a mesh with nothing else
        // in the scene. On the first round the pointer is still null.
        if (level) Engine::DestroyImmediate(level);
        if (c.terraces) {
            // A step within the agent's climb, a ledge above it, a sunken floor and a
            // floor under a roof.
            level = NewLevel("Terraces");
            // The tops are at 0 for the floor, 0.3 for the step, 1.6 for the ledge, -1 for the
            // sunken floor and 2.7 for the roof, whose underside is at 2.5. The sample heights
            // below lie on, just above and between these, so anyone moving a box should move them
            // too.
            AddBox(level, "Floor", {5, -0.5f, 3}, {10, 1, 6});
            AddBox(level, "Step", {2, 0.15f, 2}, {2, 0.3f, 2});
            AddBox(level, "Ledge", {7.5f, 0.8f, 4.5f}, {3, 1.6f, 2});
            AddBox(level, "Sunken", {13, -1.5f, 3}, {3, 1, 4});
            AddBox(level, "Roof", {2, 2.6f, 5}, {2, 0.2f, 1.5f});
            ASSERT_TRUE(level->GetComponent<NavMeshSurface>()->BuildNavMesh());
        } else {
            BakeRoom();
        }
        // The reference search runs on the very data that the public call answers from, so a
        // difference can come only from the way of searching.
        const detail::NavMeshData* data = detail::NavWorld::Get().ActiveData();
        ASSERT_NE(data, nullptr);
        for (const int mask : {NavMesh::AllAreas, 1 << 0, 1 << 2}) {
            dtQueryFilter filter;
            data->SetupFilter(filter, mask);
            // The long reach takes in the whole mesh from any sample. The short one also leaves
            // points with no answer, so that misses are compared as well.
            for (const float reach : {1000.0f, 2.5f}) {
                int compared = 0, differing = 0;
                // The grid runs past both levels on every side. Its step of 0.37 is no multiple of
                // the 0.1 cell, so samples fall at varying offsets within cells and tiles. That
                // makes 53 by 32 by 8 = 13568 samples for each mask and reach.
                for (float x = -2.5f; x < 17.0f; x += 0.37f)
                    for (float z = -2.5f; z < 9.0f; z += 0.37f)
                        for (const float y : {-2.2f, -0.9f, -0.2f, 0.0f, 0.31f, 0.55f, 1.75f, 2.7f}) {
                            const Vector3 point(x, y, z);
                            NavMeshHit hit;
                            const bool found = NavMesh::SamplePosition(point, hit, reach, mask);
                            // Every polygon of these meshes is within 40 of every point.
                            const float box = std::min(reach, 40.0f);
                            Vector3 whole;
                            // A box extends further at its corners than along its axes, so a point
                            // found in a corner may lie beyond the reach. The distance test drops
                            // it, as a sample must.
                            const bool wholeFound = data->SearchNearest(point, Vector3(box, box, box), filter, whole) &&
                                                    Vector3::Distance(point, whole) <= reach;
                            ++compared;
                            // Two misses agree. Two hits must match byte for byte, which is
                            // stricter than comparing floats: 0 and -0 would count as different.
                            if (found == wholeFound &&
                                (!found || std::memcmp(&hit.position, &whole, sizeof whole) == 0))
                                continue;
                            // Only the first five differences are spelled out, since one mistake
                            // could produce thousands. The total is checked after the loops.
                            if (++differing <= 5)
                                ADD_FAILURE() << "mask " << mask << ", reach " << reach << ", from "
                                              << point.ToString() << ": " << (found ? hit.position.ToString() : "none")
                                              << " instead of " << (wholeFound ? whole.ToString() : "none");
                        }
                EXPECT_EQ(differing, 0) << "of " << compared << " samples, mask " << mask << ", reach " << reach;
            }
        }
    }
}

TEST_F(BakeTest, PathsGoRoundTheWallAndEndPartialOrInvalid)
{
    BakeRoom();
    struct Case {
        const char* what;
        Vector3 from, to;
        bool found;
        NavMeshPathStatus status;
    };
    // A partial path counts as found: the call returns true and the status tells it from a
    // complete one. When either end has no mesh close by, the call returns false and the path is
    // invalid.
    const Case cases[] = {
        {"round the wall", {2, 0, 1}, {6.2f, 0, 1}, true, NavMeshPathStatus::PathComplete},
        {"straight across open floor", {1, 0, 1}, {3, 0, 3}, true, NavMeshPathStatus::PathComplete},
        {"to the island", {2, 0, 1}, {13, 0, 1}, true, NavMeshPathStatus::PathPartial},
        {"from off the mesh", {2, 0, 20}, {3, 0, 3}, false, NavMeshPathStatus::PathInvalid},
        {"to off the mesh", {2, 0, 1}, {2, 5, 1}, false, NavMeshPathStatus::PathInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshPath path;
        path.corners.push_back(Vector3::one); // stale content is cleared
        ASSERT_EQ(NavMesh::CalculatePath(c.from, c.to, NavMesh::AllAreas, path), c.found);
        EXPECT_EQ(path.status, c.status);
        if (!c.found) {
            EXPECT_TRUE(path.corners.empty());
            continue;
        }
        // With at least two corners, front and back are distinct entries and the loop below has a
        // leg to test.
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_NEAR(Vector3::Distance(path.corners.front(), c.from), 0, 0.05f);
        // Testing the corners alone would not do: both can be clear of the wall while the straight
        // leg between them cuts through it.
        for (std::size_t i = 1; i < path.corners.size(); ++i)
            EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i])) << i;
        if (c.status == NavMeshPathStatus::PathComplete) {
            EXPECT_NEAR(Vector3::Distance(path.corners.back(), c.to), 0, 0.05f);
        } else {
            // Only x is checked, against the edge at 10 - 0.3 = 9.7, within two cells.
            EXPECT_NEAR(path.corners.back().x, 10 - kClearance, 2 * kCell) << "ends at the floor's edge nearest the island";
        }
    }

    NavMeshPath round;
    ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 1}, {6.2f, 0, 1}, NavMesh::AllAreas, round));
    float highest = 0, length = 0;
    for (std::size_t i = 0; i < round.corners.size(); ++i) {
        highest = std::max(highest, round.corners[i].z);
        if (i > 0) length += Vector3::Distance(round.corners[i - 1], round.corners[i]);
    }
    // The wall ends at z 4, so the path has to turn at about 4.3. One cell of slack makes the
    // bound 4.2.
    EXPECT_GE(highest, 4 + kClearance - kCell) << "through the gap above the wall";
    // By hand: about 4.1 from the start to the turn near (4.45, 4.3), 1.1 along the wall's end and
    // 3.4 down to the goal, or 8.6 in all. The straight line through the wall would be only 4.2.
    EXPECT_GT(length, 7.5f);
    EXPECT_LT(length, 9.5f);
}

TEST_F(BakeTest, RaycastStopsAtEdgesAndFindClosestEdgeFindsTheNearestWall)
{
    BakeRoom();
    struct Case {
        const char* what;
        Vector3 from, to;
        bool blocked;
        Vector3 at;     // where the ray ends
        Vector3 normal; // when blocked
    };
    // Raycast returns true when something stops the ray and false when it arrives. The normal
    // points from the edge back towards the walkable side, so a ray going along +x into the wall
    // gets (-1, 0, 0).
    const Case cases[] = {
        {"into the wall", {2, 0, 1}, {8, 0, 1}, true, {4.75f - kClearance, 0, 1}, {-1, 0, 0}},
        {"through the gap", {2, 0, 5}, {6, 0, 5}, false, {6, 0, 5}, {}},
        {"out of the room", {3, 0, 3}, {3, 0, -4}, true, {3, 0, kClearance}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        ASSERT_EQ(NavMesh::Raycast(c.from, c.to, hit, NavMesh::AllAreas), c.blocked);
        EXPECT_EQ(hit.hit, c.blocked);
        // The tolerance is 0.15, since a mesh edge is only as exact as the cells. Height is left
        // out of the comparison.
        EXPECT_NEAR(hit.position.x, c.at.x, 1.5f * kCell);
        EXPECT_NEAR(hit.position.z, c.at.z, 1.5f * kCell);
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, hit.position), 0.05f);
        if (c.blocked) {
            EXPECT_NEAR(hit.normal.x, c.normal.x, 0.05f);
            EXPECT_NEAR(hit.normal.z, c.normal.z, 0.05f);
        }
    }
    NavMeshHit off;
    // A start with no mesh under it counts as blocked, with a distance of 0, so callers cannot
    // take true alone to mean that a wall was met.
    EXPECT_TRUE(NavMesh::Raycast({2, 0, 30}, {3, 0, 3}, off, NavMesh::AllAreas)) << "blocked at once off the mesh";
    EXPECT_EQ(off.distance, 0.0f);

    NavMeshHit edge;
    // From (1, 3) the left edge at x 0.3 is 0.7 away, while the edges in z are 2.7 away and the
    // wall 3.45, so the answer is unambiguous. Its normal points into the room, along +x.
    ASSERT_TRUE(NavMesh::FindClosestEdge({1, 0, 3}, edge, NavMesh::AllAreas));
    EXPECT_NEAR(edge.position.x, kClearance, 1.5f * kCell);
    EXPECT_NEAR(edge.position.z, 3, 0.05f);
    EXPECT_NEAR(edge.distance, 1 - kClearance, 1.5f * kCell);
    EXPECT_NEAR(edge.normal.x, 1, 0.05f);
    // Reuses the filled result on purpose: the failed call has to replace the old position with
    // infinity.
    EXPECT_FALSE(NavMesh::FindClosestEdge({2, 0, 30}, edge, NavMesh::AllAreas));
    EXPECT_EQ(edge.position.x, Mathf::Infinity);
}

TEST_F(BakeTest, ColliderShapesBlockTheirOwnFootprints)
{
    // On a 10 by 6 floor, one obstacle at (5, 3); a point inside its footprint finds
    // no floor close by, a point just outside it (and the clearance) stands on floor
    // even where a box round the shape would have covered it.
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, which lets them convert to a plain function
        // pointer.
        void (*build)(GameObject* level);
        Vector3 inside, outside;
    };
    // The turned boxes have corners 1.5 times the root of 2, about 2.12, from the centre, so (6.9,
    // 3) is inside. The point (6.4, 4.4) is 1.98 out along the face's normal, 0.48 beyond the face
    // and so past the clearance, yet within the axis-aligned bounds that reach x 7.12 and z 5.12.
    const Case cases[] = {
        {"a tall box turned 45 degrees",
         [](GameObject* level) {
             AddBox(level, "Box", {5, 1, 3}, {3, 2, 3})->GetTransform()->SetRotation(Quaternion::Euler(0, 45, 0));
         },
         {6.9f, 0, 3}, {6.4f, 0, 4.4f}},
        {"a low turned box marked Not Walkable",
         [](GameObject* level) {
             AddBox(level, "Box", {5, 0.1f, 3}, {3, 0.2f, 3}, NavMesh::GetAreaFromName("Not Walkable"))
                 ->GetTransform()
                 ->SetRotation(Quaternion::Euler(0, 45, 0));
         },
         {6.9f, 0.2f, 3}, {6.4f, 0, 4.4f}},
        {"a ball resting on the floor",
         [](GameObject* level) {
             // The ball touches the floor at one point only. At (5.6, 3.6), 0.85 from the centre,
             // its underside is about 0.47 up, too low to stand beneath. The outside point is 1.56
             // away, beyond 1 + 0.3, though a square round the ball with the same clearance would
             // cover it.
             GameObject* ball = GameObject::Create("Ball");
             ball->GetTransform()->SetParent(level->GetTransform());
             ball->GetTransform()->SetPosition({5, 1, 3});
             ball->AddComponent<SphereCollider>()->SetRadius(1);
         },
         {5.6f, 0, 3.6f}, {6.1f, 0, 4.1f}},
        {"a capsule lying along x",
         [](GameObject* level) {
             GameObject* log = GameObject::Create("Log");
             log->GetTransform()->SetParent(level->GetTransform());
             log->GetTransform()->SetPosition({5, 0.5f, 3});
             auto* capsule = log->AddComponent<CapsuleCollider>();
             capsule->SetRadius(0.5f);
             capsule->SetHeight(3);
             // Direction 0 lays the capsule along x. Were it upright, the inside point, 1.2 from
             // the centre, would be clear of its radius of 0.5 plus 0.3, so this case fails if the
             // direction is ignored.
             capsule->SetDirection(0);
         },
         {6.2f, 0, 3.1f}, {5, 0, 4.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = NewLevel();
        AddBox(root, "Floor", {5, -0.5f, 3}, {10, 1, 6});
        // The obstacle has to be in place before the bake, which reads the colliders as they stand
        // at that moment.
        c.build(root);
        ASSERT_TRUE(root->GetComponent<NavMeshSurface>()->BuildNavMesh());
        NavMeshHit hit;
        // The reach of 0.1 is shorter than the clearance, so the search cannot slip out to the
        // floor beside the obstacle and hide a footprint that is too small.
        EXPECT_FALSE(NavMesh::SamplePosition(c.inside, hit, 0.1f, NavMesh::AllAreas)) << hit.position.ToString();
        EXPECT_TRUE(NavMesh::SamplePosition(c.outside, hit, 0.1f, NavMesh::AllAreas));
        EXPECT_NEAR(hit.position.y, 0, 0.01f);
        // Each round destroys its own level, so that no obstacle carries over into the next bake.
        DestroyImmediate(root);
    }

    // A trigger does not block.
    GameObject* root = NewLevel();
    AddBox(root, "Floor", {5, -0.5f, 3}, {10, 1, 6});
    // The trigger stands over (5, 3), the very point sampled below; a solid box there would leave
    // no floor within 0.1.
    AddBox(root, "Trigger", {5, 1, 3}, {2, 2, 2})->GetComponent<BoxCollider>()->SetIsTrigger(true);
    ASSERT_TRUE(root->GetComponent<NavMeshSurface>()->BuildNavMesh());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 3}, hit, 0.1f, NavMesh::AllAreas));
}

TEST_F(BakeTest, BakesWithoutWalkableGeometryGiveAnEmptyMeshAndAWarning)
{
    struct Case {
        const char* what;
        void (*build)(GameObject* level);
    };
    const Case cases[] = {
        {"nothing under the surface", [](GameObject*) {}},
        {"a floor whose parent marks it Not Walkable",
         [](GameObject* level) {
             GameObject* group = GameObject::Create("Group");
             group->GetTransform()->SetParent(level->GetTransform());
             // The modifier sits on the parent and the floor has none of its own, so the area must
             // be inherited for this bake to come out empty.
             auto* modifier = group->AddComponent<NavMeshModifier>();
             modifier->overrideArea = true;
             modifier->area = NavMesh::GetAreaFromName("Not Walkable");
             AddBox(group, "Floor", {5, -0.5f, 3}, {10, 1, 6});
         }},
        {"a trigger floor",
         [](GameObject* level) { AddBox(level, "Floor", {5, -0.5f, 3}, {10, 1, 6})->GetComponent<BoxCollider>()->SetIsTrigger(true); }},
        {"a floor deactivated earlier in the frame",
         [](GameObject* level) { AddBox(level, "Floor", {5, -0.5f, 3}, {10, 1, 6})->SetActive(false); }},
        {"a floor on a layer the surface does not collect",
         [](GameObject* level) {
             // Clears bit 9 alone and leaves the other layers collected, so only the floor's layer
             // keeps it out.
             level->GetComponent<NavMeshSurface>()->layerMask = ~(1 << 9);
             AddBox(level, "Floor", {5, -0.5f, 3}, {10, 1, 6})->SetLayer(9);
         }},
        {"a floor too small for the agent", [](GameObject* level) { AddBox(level, "Floor", {5, -0.5f, 3}, {0.4f, 1, 0.4f}); }},
        {"a floor at an impossible place",
         [](GameObject* level) { AddBox(level, "Floor", {Mathf::Infinity, 0, 0}, {10, 1, 6}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = NewLevel();
        c.build(root);
        GameObject* walker = GameObject::Create("Walker");
        // The agent exists before the bake, so it is there while the surface produces an empty
        // mesh, and it must stay off the mesh and refuse destinations.
        auto* agent = walker->AddComponent<NavMeshAgent>();
        // Has to be alive before BuildNavMesh runs in order to catch its warning.
        LogCapture capture;
        auto* surface = root->GetComponent<NavMeshSurface>();
        EXPECT_FALSE(surface->BuildNavMesh());
        EXPECT_TRUE(capture.Contains(LogType::Warning, "the navigation mesh is empty"));
        // An empty bake still leaves data on the surface, but that data does not count as a mesh:
        // HasMesh is false and no surface is active. Code that needs a usable mesh cannot rely on
        // HasData.
        EXPECT_TRUE(surface->HasData());
        EXPECT_EQ(surface->PolygonCount(), 0);
        EXPECT_FALSE(NavMesh::HasMesh());
        EXPECT_EQ(NavMeshSurface::Active(), nullptr);
        NavMeshHit hit;
        EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 3}, hit, 1000, NavMesh::AllAreas));
        EXPECT_EQ(hit.position.x, Mathf::Infinity);
        NavMeshPath path;
        EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {2, 0, 2}, NavMesh::AllAreas, path));
        EXPECT_FALSE(agent->IsOnNavMesh());
        EXPECT_FALSE(agent->SetDestination({2, 0, 2}));
        // Runs a frame with an agent and no mesh to stand on.
        Runtime::Step();
        DestroyImmediate(root);
        // The walker is not a child of the level, so destroying the level does not remove it.
        DestroyImmediate(walker);
    }
}

// A bake never takes more than its work budget: large geometry is baked with coarser
// cells, geometry far beyond a room is refused, whatever its numbers.
TEST_F(BakeTest, TheBakeCoarsensLargeGeometryAndRefusesGeometryBeyondItsBudget)
{
    struct Case {
        const char* what;
        Vector3 center, size;
        bool baked;
        bool coarser;
    };
    // The project's own cell size is the yardstick: a coarsened bake must report a larger one and
    // the room exactly this one.
    const float cell = NavMeshBuildSettings::Project()->cellSize;
    const Case cases[] = {
        {"a room", {5, -0.5f, 3}, {10, 1, 6}, true, false},
        {"a floor of 200 m", {0, -0.5f, 0}, {200, 1, 200}, true, true},
        {"a floor of 10 km", {0, -0.5f, 0}, {10000, 1, 10000}, false, false},
        {"a wall of 9.2e18 m", {0, -0.5f, 0}, {9.2e18f, 9.2e18f, 4}, false, false},
        {"a floor at 1e30 m and one at the origin", {1e30f, -0.5f, 0}, {4, 1, 4}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* root = NewLevel();
        AddBox(root, "Floor", c.center, c.size);
        // Only the last case passes this test. Both floors are just 4 wide; it is the 1e30 between
        // them that breaks the budget, so the limit has to look at the extent of all the geometry
        // together.
        if (c.center.x > 1e20f) AddBox(root, "Origin", {0, -0.5f, 0}, {4, 1, 4});
        auto* surface = root->GetComponent<NavMeshSurface>();
        LogCapture capture;
        EXPECT_EQ(surface->BuildNavMesh(), c.baked);
        // The flag tells a refused bake from one that found nothing walkable, as both return false
        // with no polygons.
        EXPECT_EQ(surface->LastBakeOverBudget(), !c.baked);
        if (!c.baked) {
            EXPECT_TRUE(capture.Contains(LogType::Warning, "exceeds the bake's work budget"));
            EXPECT_EQ(surface->PolygonCount(), 0);
        } else if (c.coarser) {
            EXPECT_GT(surface->LastBakeCellSize(), cell);
            EXPECT_TRUE(capture.Contains(LogType::Warning, "baked with cells of"));
        } else {
            EXPECT_FLOAT_EQ(surface->LastBakeCellSize(), cell);
            // An ordinary room must bake without any warning, or the coarsening message would lose
            // its meaning.
            EXPECT_EQ(capture.Count(LogType::Warning), 0u);
        }
        DestroyImmediate(root);
    }
}

TEST_F(BakeTest, SourcesAddGeometryAndTheLastBakedEnabledSurfaceAnswers)
{
    // A source that lays a 4 by 4 floor for every object named "Pad" below the surface.
    const int id = NavMeshSurface::AddGeometrySource([](GameObject* root, NavMeshGeometry& geometry) {
        // Visits direct children only. Each box is 1 thick and centred 0.5 below its pad, which
        // puts the floor's top at the pad's own height.
        for (Transform* child : root->GetTransform()->Children()) {
            GameObject* go = child->GetGameObject();
            if (go->Name() == "Pad" && geometry.Includes(go))
                geometry.AddBox(Bounds(go->GetTransform()->Position() + Vector3(0, -0.5f, 0), {4, 1, 4}),
                                geometry.AreaFor(go));
        }
    });
    GameObject* first = NewLevel("First");
    GameObject* pad = GameObject::Create("Pad");
    pad->GetTransform()->SetParent(first->GetTransform());
    pad->GetTransform()->SetPosition({0, 0, 0});
    GameObject* second = NewLevel("Second");
    GameObject* pad2 = GameObject::Create("Pad");
    pad2->GetTransform()->SetParent(second->GetTransform());
    pad2->GetTransform()->SetPosition({20, 0, 0});

    auto* a = first->GetComponent<NavMeshSurface>();
    auto* b = second->GetComponent<NavMeshSurface>();
    ASSERT_TRUE(a->BuildNavMesh());
    ASSERT_TRUE(b->BuildNavMesh());
    NavMeshHit hit;
    // The pads are 20 apart and the reach is 0.5, so a hit at one x shows which surface's mesh is
    // answering.
    auto answersAt = [&](float x) { return NavMesh::SamplePosition({x, 0, 0}, hit, 0.5f, NavMesh::AllAreas); };
    EXPECT_EQ(NavMeshSurface::Active(), b);
    EXPECT_TRUE(answersAt(20));
    EXPECT_FALSE(answersAt(0)) << "one mesh answers: the last baked";

    // Disabling the latest surface falls back to the one baked before it. Enabling it again
    // restores it without a new bake, because the order of bakes is what counts and not the order
    // of enabling.
    b->SetEnabled(false);
    EXPECT_EQ(NavMeshSurface::Active(), a);
    EXPECT_TRUE(answersAt(0));
    b->SetEnabled(true);
    EXPECT_EQ(NavMeshSurface::Active(), b);
    // A new bake moves the first surface to the front although the second is still enabled and has
    // its data.
    a->BuildNavMesh();
    EXPECT_EQ(NavMeshSurface::Active(), a);
    a->RemoveData();
    EXPECT_EQ(NavMeshSurface::Active(), b);
    DestroyImmediate(second);
    // The first surface is still enabled but gave up its data above, so with the second destroyed
    // nothing is left to answer.
    EXPECT_EQ(NavMeshSurface::Active(), nullptr);
    EXPECT_FALSE(answersAt(20));

    // Sources are registered for the class and not for one surface, so this one has to be taken
    // out again. The pad is still under the first level, which shows that its floor came from the
    // source alone.
    NavMeshSurface::RemoveGeometrySource(id);
    LogCapture capture;
    EXPECT_FALSE(a->BuildNavMesh()) << "without the source there is nothing to bake";
}
