// Ray, sphere, capsule and overlap queries against a small static room.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/log/LogCapture.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/World.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <limits>

using namespace Engine;
using PhysicsTest::PhysicsTestBase;

namespace {

// Each test gets a fresh room from SetUp, asks it with casts, overlaps and closest points, and
// compares what comes back with distances read off the room's measurements. Queries see the world
// as it was last synced, so tests that move a transform sync before they ask, or turn on automatic
// syncing. Later tests cover order, reuse of the caller's lists and heap use. The last one goes
// below the public queries and compares the engine's own walk through the broadphase trees with
// the library's.
constexpr float kTolerance = 1e-4f;
// A layer number, not a mask; queries take it shifted, as 1 << kEnemy.
constexpr int kEnemy = 8;

// The room, seen from above (z forward):
//   Wall   box 4 x 4 x 1 at (0, 0, 5): front face at z = 4.5, sides at x = +-2
//   Ghost  trigger box 4 x 4 x 0.2 at (0, 0, 3): front face at z = 2.9
//   Enemy  ball r 0.5 at (10, 0, 5) on the Enemy layer
//   Pillar capsule r 0.5, height 2 at (-10, 0, 5)
//   Near   ball r 1 at (20, 0, 0)
class Queries : public PhysicsTestBase {
protected:
    // Wall and Ghost lie one behind the other on the z axis, so whether triggers count decides
    // which is met first. The rest stand far out to the sides, each in a lane of its own.
    void SetUp() override
    {
        PhysicsTestBase::SetUp();
        Box("Wall", {0, 0, 5}, {4, 4, 1});
        Box("Ghost", {0, 0, 3}, {4, 4, 0.2f})->SetIsTrigger(true);
        Ball("Enemy", {10, 0, 5}, 0.5f, kEnemy);
        Object("Pillar", {-10, 0, 5})->AddComponent<CapsuleCollider>();
        Ball("Near", {20, 0, 0}, 1.0f);
    }
};

// The last three fields are read only when a hit is expected. The switch matters only to rows with
// UseGlobal: the Collide row has it off and still expects the trigger.
struct SphereCastCase {
    const char* name;
    Vector3 origin;
    float maxDistance;
    int layerMask;
    QueryTriggerInteraction triggers;
    bool queriesHitTriggers;
    const char* expected; // "" for no hit
    float distance;
    Vector3 point;
    Vector3 normal;
};

// The distance is how far the sphere's centre travels: 4.5 - 0.5 = 4 to the wall. At the rounded
// edge the centre passes 0.3 beside x = 2, so it stops sqrt(0.25 - 0.09) = 0.4 short of the face,
// at 4.1, with the normal (0.3, 0, -0.4) / 0.5 = (0.6, 0, -0.8).
TEST_F(Queries, SphereCastFindsTheNearestSelectedCollider)
{
    using Q = QueryTriggerInteraction;
    const int all = Physics::DefaultRaycastLayers;
    const SphereCastCase cases[] = {
        {"face of the wall", {0, 0, 0}, 10, all, Q::Ignore, true, "Wall", 4.0f, {0, 0, 4.5f}, {0, 0, -1}},
        {"too short", {0, 0, 0}, 3.9f, all, Q::Ignore, true, "", 0, {}, {}},
        {"passes above", {0, 10, 0}, 10, all, Q::Ignore, true, "", 0, {}, {}},
        {"rounded edge of the wall", {2.3f, 0, 0}, 10, all, Q::Ignore, true, "Wall", 4.1f, {2, 0, 4.5f}, {0.6f, 0, -0.8f}},
        {"trigger collided", {0, 0, 0}, 10, all, Q::Collide, false, "Ghost", 2.4f, {0, 0, 2.9f}, {0, 0, -1}},
        {"trigger by the global switch", {0, 0, 0}, 10, all, Q::UseGlobal, true, "Ghost", 2.4f, {0, 0, 2.9f}, {0, 0, -1}},
        {"trigger ignored by the global switch", {0, 0, 0}, 10, all, Q::UseGlobal, false, "Wall", 4.0f, {0, 0, 4.5f},
         {0, 0, -1}},
        {"layer masked out", {10, 0, 0}, 10, 1 << 0, Q::Ignore, true, "", 0, {}, {}},
        {"layer selected", {10, 0, 0}, 10, 1 << kEnemy, Q::Ignore, true, "Enemy", 4.0f, {10, 0, 4.5f}, {0, 0, -1}},
        {"capsule", {-10, 0, 0}, 10, all, Q::Ignore, true, "Pillar", 4.0f, {-10, 0, 4.5f}, {0, 0, -1}},
        {"start overlapping is skipped", {20, 0, 0}, 10, all, Q::Ignore, true, "", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch is global, so it is set for each row and no row inherits the value of the one
        // before.
        Physics::queriesHitTriggers = c.queriesHitTriggers;
        RaycastHit hit;
        const bool found = Physics::SphereCast(c.origin, 0.5f, Vector3::forward, hit, c.maxDistance, c.layerMask, c.triggers);
        // An assertion that ends the test, because the lines below follow hit.collider, which
        // means nothing after a miss.
        ASSERT_EQ(found, *c.expected != '\0');
        if (!found) continue;
        EXPECT_EQ(hit.collider->Name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, kTolerance);
        EXPECT_LT((hit.point - c.point).Magnitude(), kTolerance) << hit.point.ToString();
        EXPECT_LT((hit.normal - c.normal).Magnitude(), kTolerance) << hit.normal.ToString();
        EXPECT_EQ(hit.transform, hit.collider->GetTransform());
        // The room's colliders have no body, so the hit names none and its transform is the
        // collider's own.
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
}

// The single cast skips a collider it starts in, while the All form lists it first, at distance 0
// with a zero point and a normal facing against the cast.
TEST_F(Queries, SphereCastAllReportsStartOverlapsAtZeroAndSortsByDistance)
{
    // From inside Near's reach toward the wall lane: Near overlaps at the start.
    Ball("Far", {20, 0, 6}, 0.5f);
    // Made after Far though it is nearer, so that creation order alone would give the wrong list.
    // The distances leave out both radii: 3 - 1 = 2 for Mid and 6 - 1 = 5 for Far.
    Ball("Mid", {20, 0, 3}, 0.5f);
    const auto hits = Physics::SphereCastAll({20, 0, 0}, 0.5f, Vector3::forward, 10);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->Name(), "Near");
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector3::zero);
    EXPECT_EQ(hits[0].normal, Vector3::back);
    EXPECT_EQ(hits[1].collider->Name(), "Mid");
    EXPECT_NEAR(hits[1].distance, 2.0f, kTolerance);
    EXPECT_EQ(hits[2].collider->Name(), "Far");
    EXPECT_NEAR(hits[2].distance, 5.0f, kTolerance);

    // Triggers are asked for here, so Ghost at 2.4 comes before Wall at 4.
    const auto wall = Physics::SphereCastAll({0, 0, 0}, 0.5f, Vector3::forward, 10, Physics::DefaultRaycastLayers,
                                             QueryTriggerInteraction::Collide);
    ASSERT_EQ(wall.size(), 2u);
    EXPECT_EQ(wall[0].collider->Name(), "Ghost");
    EXPECT_EQ(wall[1].collider->Name(), "Wall");
}

TEST_F(Queries, RaysDoNotHitTheColliderTheyStartIn)
{
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({20, 0, 0}, Vector3::right, hit, 10));
    // From inside the wall the ray leaves it and meets nothing else.
    EXPECT_FALSE(Physics::Raycast({0, 0, 5}, Vector3::forward, hit, 100));
    ASSERT_TRUE(Physics::Raycast({0, 0, 5}, Vector3::back, hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->Name(), "Ghost");
    // The ray leaves the wall unseen and meets Ghost from behind, at z = 3.1: 5 - 3.1 = 1.9.
    EXPECT_NEAR(hit.distance, 1.9f, kTolerance);

    const auto all = Physics::RaycastAll({0, 0, 0}, Vector3::forward, 100, Physics::DefaultRaycastLayers,
                                         QueryTriggerInteraction::Collide);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[0].distance, 2.9f, kTolerance);
    EXPECT_NEAR(all[1].distance, 4.5f, kTolerance);
    // The two ends lie on either side of the wall's face at 4.5. Triggers have to be ignored, or
    // both lines would hit Ghost at 2.9.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 4.6f}, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4.4f}, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
}

TEST_F(Queries, QueriesSeeMovedTransformsAndBodyColliders)
{
    RaycastHit hit;
    // Does not sync by itself, so the first reading after a move can show the old place. With the
    // wall's centre at z the result is z - 0.5 - 0.5: 4 at z = 5 and 7 at z = 8.
    auto wallDistance = [&] {
        EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 20, Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction::Ignore));
        return hit.distance;
    };
    Transform* wall = GameObject::Find("Wall")->GetTransform();
    wall->SetPosition({0, 0, 8});
    EXPECT_NEAR(wallDistance(), 4.0f, kTolerance) << "a hand-moved transform waits for the step";
    Physics::SyncTransforms();
    EXPECT_NEAR(wallDistance(), 7.0f, kTolerance);
    // From here on a query takes in waiting moves itself, and the next reading needs no call to
    // SyncTransforms.
    Physics::autoSyncTransforms = true;
    wall->SetPosition({0, 0, 9});
    EXPECT_NEAR(wallDistance(), 8.0f, kTolerance);
    // Shifts the box and not the object: its face comes to 9 - 1 - 0.5 = 7.5, and the sphere stops
    // at 7.
    GameObject::Find("Wall")->GetComponent<BoxCollider>()->SetCenter({0, 0, -1});
    EXPECT_NEAR(wallDistance(), 7.0f, kTolerance) << "setters apply at once";

    // A body whose collider sits on a child: the hit names the child's collider and the body.
    GameObject* crate = Object("Crate", {0, 0, -20});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    GameObject* lid = Object("Lid", {0, 2, -20});
    lid->GetTransform()->SetParent(crate->GetTransform());
    lid->AddComponent<BoxCollider>();
    crate->AddComponent<SphereCollider>();
    ASSERT_TRUE(Physics::Raycast({0, 10, -20}, Vector3::down, hit, 20));
    EXPECT_EQ(hit.collider->Name(), "Lid");
    EXPECT_EQ(hit.rigidbody, rb);
    // With a body present the hit's transform is the body's, while hit.collider still names the
    // child that was struck.
    EXPECT_EQ(hit.transform, crate->GetTransform());
    // The lid's top is at 2 + 0.5 = 2.5, so the ray from y = 10 travels 7.5.
    EXPECT_NEAR(hit.distance, 7.5f, kTolerance);
    // From below the crate's own sphere is met first, which shows that one body answers with
    // whichever of its colliders was hit.
    ASSERT_TRUE(Physics::Raycast({0, -10, -20}, Vector3::up, hit, 20));
    EXPECT_EQ(hit.collider->Name(), "Crate");
    EXPECT_EQ(lid->GetComponent<Collider>()->AttachedRigidbody(), rb);
}

// The world takes in only the colliders it is told of (moves, layers, setters); these are
// the ways a static collider can change.
TEST_F(Queries, StaticCollidersFollowEveryKindOfChange)
{
    RaycastHit hit;
    // Syncs before it casts, so each reading shows whether the change made just before it was
    // noticed.
    auto wallDistance = [&] {
        Physics::SyncTransforms();
        EXPECT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 30, Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction::Ignore));
        return hit.distance;
    };
    GameObject* wall = GameObject::Find("Wall");
    GameObject* holder = Object("Holder", {0, 0, 0});
    // Puts the wall under a holder at the origin, which leaves it in place; later changes to the
    // holder reach the wall only through its parent.
    wall->GetTransform()->SetParent(holder->GetTransform());
    EXPECT_NEAR(wallDistance(), 4.0f, kTolerance);

    holder->GetTransform()->SetPosition({0, 0, 3});
    // The position is read between the move and the sync on purpose: reading it must not use up
    // the news that the wall has moved.
    EXPECT_NEAR(wall->GetTransform()->Position().z, 8.0f, kTolerance) << "read before the world looks";
    EXPECT_NEAR(wallDistance(), 7.0f, kTolerance) << "a parent's move reaches the child's collider";
    // Two moves with no sync between them end where the world last saw the wall, and the reading
    // has to stay the same.
    holder->GetTransform()->SetPosition({0, 0, 6});
    holder->GetTransform()->SetPosition({0, 0, 3});
    EXPECT_NEAR(wallDistance(), 7.0f, kTolerance) << "moved and back";

    // A depth of 3 brings the face to 8 - 1.5 = 6.5, so the sphere stops at 6.
    wall->GetComponent<BoxCollider>()->SetSize({4, 4, 3});
    EXPECT_NEAR(wallDistance(), 6.0f, kTolerance) << "a size set";
    // The scale works on the wall's offset and on its depth: the centre goes to 3 + 5 * 2 = 13 and
    // the half depth to 3, which puts the face at 10 and the sphere at 9.5.
    holder->GetTransform()->SetLocalScale({1, 1, 2});
    EXPECT_NEAR(wallDistance(), 9.5f, kTolerance) << "a parent's scale";
    wall->SetLayer(kEnemy);
    Physics::SyncTransforms();
    // The first cast leaves out only the new layer and the second takes only it, so a wall kept
    // under its old layer fails both.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 30, ~(1 << kEnemy),
                                     QueryTriggerInteraction::Ignore))
        << "a new layer";
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 30, 1 << kEnemy,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Wall");
}

// The world remembers which colliders each object has, so that a move finds them without
// a look through the object's components: that memory must follow colliders that come
// and go, or a moved object leaves one of them behind.
TEST_F(Queries, AMovedObjectTakesAlongEveryColliderItHasNow)
{
    GameObject* go = Object("Two", {40, 0, 0});
    auto* box = go->AddComponent<BoxCollider>();
    auto* ball = go->AddComponent<SphereCollider>();
    // With the ball one unit along z and a radius of 0.25, there is a gap between it and the box,
    // so a probe of 0.1 at either centre touches just one.
    ball->SetCenter({0, 0, 1});
    ball->SetRadius(0.25f);
    // Names of what is found around `at` (the box) and one unit along z (the ball).
    auto found = [&](const Vector3& at) {
        // The box's place is probed first, so the names come out as box and then ball whatever
        // order the world holds them in.
        Physics::SyncTransforms();
        std::string names;
        for (Collider* c : Physics::OverlapSphere(at, 0.1f)) names += c == box ? "box " : c == ball ? "ball " : "? ";
        for (Collider* c : Physics::OverlapSphere(at + Vector3(0, 0, 1), 0.1f))
            names += c == box ? "box " : c == ball ? "ball " : "? ";
        return names;
    };
    struct Step {
        const char* what;
        void (*change)(BoxCollider*, SphereCollider*);
        Vector3 to;
        const char* expected;
    };
    // Each step starts from what the last one left: "none" switches off only the box because the
    // ball is off already. The object also moves 2 each time, so a collider left behind is missing
    // from the names.
    const Step steps[] = {
        {"both", [](BoxCollider*, SphereCollider*) {}, {40, 0, 2}, "box ball "},
        {"the box left", [](BoxCollider* b, SphereCollider*) { b->SetEnabled(false); }, {40, 0, 4}, "ball "},
        {"the box back", [](BoxCollider* b, SphereCollider*) { b->SetEnabled(true); }, {40, 0, 6}, "box ball "},
        {"the ball left", [](BoxCollider*, SphereCollider* s) { s->SetEnabled(false); }, {40, 0, 8}, "box "},
        {"none", [](BoxCollider* b, SphereCollider*) { b->SetEnabled(false); }, {40, 0, 10}, ""},
        {"the ball alone", [](BoxCollider*, SphereCollider* s) { s->SetEnabled(true); }, {40, 0, 12}, "ball "},
        {"the box again", [](BoxCollider* b, SphereCollider*) { b->SetEnabled(true); }, {40, 0, 14}, "box ball "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(box, ball);
        // The change is taken in on its own before the move, so the move that follows has to work
        // from what the world has remembered and cannot find the change at the same time.
        Physics::SyncTransforms();
        go->GetTransform()->SetPosition(step.to);
        EXPECT_EQ(found(step.to), step.expected);
    }
    // A new object at the address of a destroyed one starts with nothing remembered.
    DestroyImmediate(go);
    // Whether the old address is really used again is up to the heap; the checks below hold in
    // either case.
    GameObject* next = Object("Next", {30, 0, 0});
    auto* single = next->AddComponent<SphereCollider>();
    Physics::SyncTransforms();
    next->GetTransform()->SetPosition({30, 0, 5});
    Physics::SyncTransforms();
    const auto hits = Physics::OverlapSphere({30, 0, 5}, 0.1f);
    ASSERT_EQ(hits.size(), 1u);
    // Exactly one hit, and the new sphere itself: something remembered for the destroyed object
    // would add to the count or keep the new one from moving.
    EXPECT_EQ(hits[0], single);
}

// The names may be written in any order, since both lists are sorted before they are compared.
struct OverlapCase {
    const char* name;
    std::vector<Collider*> (*query)();
    std::vector<std::string> expected;
};

TEST_F(Queries, OverlapsReportEveryTouchedCollider)
{
    const OverlapCase cases[] = {
        {"sphere reaching the wall and the trigger", [] { return Physics::OverlapSphere({0, 0, 3.8f}, 0.75f); },
         {"Wall", "Ghost"}},
        {"triggers left out", [] { return Physics::OverlapSphere({0, 0, 3.8f}, 0.75f, ~0, QueryTriggerInteraction::Ignore); },
         {"Wall"}},
        {"sphere between them", [] { return Physics::OverlapSphere({0, 0, 3.8f}, 0.6f); }, {}},
        {"sphere in the open", [] { return Physics::OverlapSphere({0, 10, 0}, 1.0f); }, {}},
        {"box turned onto the pillar", [] { return Physics::OverlapBox({-11.2f, 0, 5}, {1, 0.1f, 0.1f}, Quaternion::Euler(0, 0, 0)); },
         {"Pillar"}},
        {"box turned away from the pillar",
         [] { return Physics::OverlapBox({-11.2f, 0, 5}, {1, 0.1f, 0.1f}, Quaternion::Euler(0, 90, 0)); }, {}},
        {"capsule across the enemy layer only",
         [] { return Physics::OverlapCapsule({9, 0, 5}, {21, 0, 5}, 0.1f, 1 << kEnemy); }, {"Enemy"}},
        {"capsule along the wall face", [] { return Physics::OverlapCapsule({-3, 0, 4.4f}, {3, 0, 4.4f}, 0.2f); }, {"Wall"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> names;
        for (Collider* found : c.query()) names.push_back(found->Name());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
    // Near's top is at y = 1. The first sphere reaches down to 0.9 and touches it, the second only
    // to 1.1.
    EXPECT_TRUE(Physics::CheckSphere({20, 1.2f, 0}, 0.3f));
    EXPECT_FALSE(Physics::CheckSphere({20, 1.4f, 0}, 0.3f));
    // The box's bottom is at 2.2 - 0.25 = 1.95, just below the wall's top at 2.
    EXPECT_TRUE(Physics::CheckBox({0, 2.2f, 5}, {0.5f, 0.25f, 0.5f}));
}

TEST_F(Queries, CapsuleCastAndClosestPoints)
{
    RaycastHit hit;
    ASSERT_TRUE(Physics::CapsuleCast({0, -1, 0}, {0, 1, 0}, 0.5f, Vector3::forward, hit, 10, Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->Name(), "Wall");
    // Capsule casts are held to 2e-3 instead of the 1e-4 used for spheres.
    EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);
    EXPECT_LT((hit.normal - Vector3::back).Magnitude(), 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 2e-3f);
    // Lying across the enemy ball's lane the capsule meets it; the All form also lists
    // the ball it starts in.
    const auto all = Physics::CapsuleCastAll({9, 0, 0}, {21, 0, 0}, 0.2f, Vector3::forward, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->Name(), "Near");
    EXPECT_EQ(all[0].distance, 0.0f);
    EXPECT_EQ(all[1].collider->Name(), "Enemy");
    // The capsule lies across both lanes and its side leads by 0.2, so it meets the enemy ball at
    // 5 - 0.5 - 0.2 = 4.3.
    EXPECT_NEAR(all[1].distance, 4.3f, 2e-3f);

    auto* wall = GameObject::Find("Wall")->GetComponent<Collider>();
    EXPECT_EQ(wall->ClosestPoint({0, 0, 0}), Vector3(0, 0, 4.5f));
    // A point inside the collider is its own closest point and is not pushed out to the surface.
    EXPECT_EQ(wall->ClosestPoint({0.5f, 0.5f, 5}), Vector3(0.5f, 0.5f, 5)); // inside
    // The place passed in is used in the stead of the wall's own: at z = 10 the face is at 9.5,
    // though the wall still stands at 5.
    const Vector3 placed = Physics::ClosestPoint({0, 0, 0}, wall, {0, 0, 10}, Quaternion::identity);
    EXPECT_LT((placed - Vector3(0, 0, 9.5f)).Magnitude(), kTolerance);
    const Bounds bounds = wall->GetBounds();
    EXPECT_EQ(bounds.Min(), Vector3(-2, -2, 4.5f));
    EXPECT_EQ(bounds.Max(), Vector3(2, 2, 5.5f));
    wall->SetEnabled(false);
    // A collider switched off has empty bounds, and rays go through where it stood.
    EXPECT_EQ(wall->GetBounds().Size(), Vector3::zero);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, 10, Physics::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
}

TEST_F(Queries, BadArgumentsFindNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero, hit, 10));
    EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, Vector3::forward, hit, 10));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, -1));
    // Placed as in the casts that hit the wall, so only the bad radius can be the reason for
    // finding nothing.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, -0.5f, Vector3::forward, hit, 10));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, nan, Vector3::forward, hit, 10));
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.5f, {nan, 0, 1}, 10).empty());
    // Directions are told apart from bad ones by their squares first: an endless term
    // squares to an endless sum, as a finite one too large can.
    const float endless = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, endless}, hit, 10));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {-endless, 0, 1}, hit, 10));
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, endless, nan}, 10).empty());
    // The centre is inside the wall, where even a tiny good radius would find something.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}));
    // An endless ray still finds the wall.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    // 2.9 is the face of Ghost, which stands before the wall: this call names no trigger setting,
    // and triggers count here by default.
    EXPECT_NEAR(hit.distance, 2.9f, kTolerance);

    // A collider whose transform goes bad keeps its last place, with one warning.
    LogCapture capture;
    // A sync and then a step both meet the bad position, yet the count below allows one warning in
    // total, so the same fault must not be reported again each time it is seen.
    GameObject::Find("Near")->GetTransform()->SetPosition({nan, 0, 0});
    Physics::SyncTransforms();
    Physics::Simulate(kStep);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "not finite"));
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    // The old centre still answers, so the collider was neither moved to the bad place nor dropped
    // from the world.
    EXPECT_TRUE(Physics::CheckSphere({20, 0, 0}, 0.1f));
}

// The forms that fill the caller's list: what they leave in it is what the returning forms
// return, in the same order, whatever the list held before; and once the list has grown
// they allocate nothing.
TEST_F(Queries, ListFormsRefillTheCallersListAsTheReturnedListsAre)
{
    // A lane of balls made far ones first, so sorting the hits has to move every one.
    for (int i = 7; i >= 0; --i) Ball("Lane" + std::to_string(i), {30, 0, 2.0f + 1.5f * static_cast<float>(i)}, 0.5f);
    // The same query in its two forms. Both are plain functions without captures, so running a
    // case adds no allocation of its own to the count at the end.
    struct CastCase {
        const char* name;
        std::vector<RaycastHit> (*returned)();
        int (*into)(std::vector<RaycastHit>&);
    };
    const CastCase casts[] = {
        {"sphere cast down the lane", [] { return Physics::SphereCastAll({30, 0, 0}, 0.25f, Vector3::forward, 20); },
         [](std::vector<RaycastHit>& out) { return Physics::SphereCastAll(out, {30, 0, 0}, 0.25f, Vector3::forward, 20); }},
        {"ray through the trigger and the wall",
         [] { return Physics::RaycastAll({0, 0, 0}, Vector3::forward, 10, ~0, QueryTriggerInteraction::Collide); },
         [](std::vector<RaycastHit>& out) {
             return Physics::RaycastAll(out, {0, 0, 0}, Vector3::forward, 10, ~0, QueryTriggerInteraction::Collide);
         }},
        {"capsule cast starting in a ball",
         [] { return Physics::CapsuleCastAll({20, -1, 0}, {20, 1, 0}, 0.5f, Vector3::forward, 10); },
         [](std::vector<RaycastHit>& out) {
             return Physics::CapsuleCastAll(out, {20, -1, 0}, {20, 1, 0}, 0.5f, Vector3::forward, 10);
         }},
        {"a cast into the open", [] { return Physics::SphereCastAll({0, 10, 0}, 0.5f, Vector3::up, 5); },
         [](std::vector<RaycastHit>& out) { return Physics::SphereCastAll(out, {0, 10, 0}, 0.5f, Vector3::up, 5); }},
        {"a direction that is not one",
         [] {
             return Physics::SphereCastAll({0, 0, 0}, 0.5f, {std::numeric_limits<float>::quiet_NaN(), 0, 1}, 10);
         },
         [](std::vector<RaycastHit>& out) {
             return Physics::SphereCastAll(out, {0, 0, 0}, 0.5f, {std::numeric_limits<float>::quiet_NaN(), 0, 1}, 10);
         }},
    };
    struct OverlapListCase {
        const char* name;
        std::vector<Collider*> (*returned)();
        int (*into)(std::vector<Collider*>&);
    };
    const OverlapListCase overlaps[] = {
        {"sphere over the lane", [] { return Physics::OverlapSphere({30, 0, 6}, 3.0f); },
         [](std::vector<Collider*>& out) { return Physics::OverlapSphere(out, {30, 0, 6}, 3.0f); }},
        {"box along the lane", [] { return Physics::OverlapBox({30, 0, 8}, {0.2f, 0.2f, 5}); },
         [](std::vector<Collider*>& out) { return Physics::OverlapBox(out, {30, 0, 8}, {0.2f, 0.2f, 5}); }},
        {"capsule across the enemy layer",
         [] { return Physics::OverlapCapsule({9, 0, 5}, {21, 0, 5}, 0.1f, 1 << kEnemy); },
         [](std::vector<Collider*>& out) { return Physics::OverlapCapsule(out, {9, 0, 5}, {21, 0, 5}, 0.1f, 1 << kEnemy); }},
        {"sphere in the open", [] { return Physics::OverlapSphere({0, 10, 0}, 1.0f); },
         [](std::vector<Collider*>& out) { return Physics::OverlapSphere(out, {0, 10, 0}, 1.0f); }},
        {"a negative radius", [] { return Physics::OverlapSphere({0, 0, 5}, -1.0f); },
         [](std::vector<Collider*>& out) { return Physics::OverlapSphere(out, {0, 0, 5}, -1.0f); }},
    };

    // Both lists start with what an earlier query left: the lane's hits and colliders.
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
    casts[0].into(hits);
    overlaps[0].into(found);
    // Exactly eight, for the loop below reads that many entries.
    ASSERT_EQ(hits.size(), 8u);
    ASSERT_FALSE(found.empty());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hits[static_cast<std::size_t>(i)].collider->Name(), "Lane" + std::to_string(i)) << "nearest first";
    }
    for (const auto& c : casts) {
        SCOPED_TRACE(c.name);
        // The returned form gives the reference, and the other form then writes over a list that
        // still holds the lane's hits. An entry kept from before would show in the size or the
        // order.
        const std::vector<RaycastHit> expected = c.returned();
        const int count = c.into(hits);
        // Sizes first, and as an assertion, because the loop reads both lists by the same index.
        ASSERT_EQ(hits.size(), expected.size());
        EXPECT_EQ(count, static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(hits[i].collider, expected[i].collider) << i;
            EXPECT_EQ(hits[i].distance, expected[i].distance) << i;
            EXPECT_EQ(hits[i].point, expected[i].point) << i;
        }
        casts[0].into(hits); // stale entries again for the next case
    }
    for (const auto& c : overlaps) {
        SCOPED_TRACE(c.name);
        const std::vector<Collider*> expected = c.returned();
        const int count = c.into(found);
        // Compared without sorting: the two forms have to agree on the order of the colliders too.
        EXPECT_EQ(found, expected);
        EXPECT_EQ(count, static_cast<int>(expected.size()));
        overlaps[0].into(found);
    }

    // Each case has run at least once by now, so both lists have the room they need and the rounds
    // below can only count what the queries themselves take from the heap.
    const long before = AllocationCount();
    for (int round = 0; round < 5; ++round) {
        for (const auto& c : casts) c.into(hits);
        for (const auto& c : overlaps) c.into(found);
    }
    EXPECT_EQ(AllocationCount() - before, 0) << "the lists had grown";
}

TEST_F(Queries, ManyHitsAreSortedNearestFirst)
{
    // More hits than a cast usually finds, made in a shuffled order along one lane; the
    // reach takes a few of them, a few runs of them, or all, so that sorted runs are
    // merged once, several times, or not at all.
    constexpr int Count = 100;
    for (int i = 0; i < Count; ++i) {
        // 37 and 100 have no common factor, so the places 0, 37, 74, 11 and so on take in each
        // number below 100 exactly once.
        const int place = (i * 37) % Count;
        Ball("Lane" + std::to_string(place), {40, 0, 2.0f + 1.2f * static_cast<float>(place)}, 0.5f);
    }
    for (const int reached : {5, 40, Count}) {
        // Ends at the centre of the last ball wanted. For 5 that is 6.8; the next ball begins at
        // 7.5, and even the wider cast reaches only 7.05, so no extra hit slips in.
        const float reach = 2.0f + 1.2f * static_cast<float>(reached - 1);
        // Radius 0 stands for a ray and takes the other function below, so both kinds of cast have
        // their sorting checked.
        for (const float radius : {0.25f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << reached << " hits, radius " << radius);
            const auto hits = radius > 0.0f ? Physics::SphereCastAll({40, 0, 0}, radius, Vector3::forward, reach)
                                            : Physics::RaycastAll({40, 0, 0}, Vector3::forward, reach);
            ASSERT_EQ(hits.size(), static_cast<std::size_t>(reached));
            for (int i = 0; i < reached; ++i)
                EXPECT_EQ(hits[static_cast<std::size_t>(i)].collider->Name(), "Lane" + std::to_string(i));
        }
    }
    // Sorting many takes no heap once the caller's list has grown.
    std::vector<RaycastHit> hits;
    // The last ball's centre is at 2 + 1.2 * 99 = 120.8, so a reach of 200 takes all hundred and
    // grows the list to its full size before counting starts.
    Physics::SphereCastAll(hits, {40, 0, 0}, 0.25f, Vector3::forward, 200);
    const long before = AllocationCount();
    for (int round = 0; round < 3; ++round) Physics::SphereCastAll(hits, {40, 0, 0}, 0.25f, Vector3::forward, 200);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(hits.size(), static_cast<std::size_t>(Count));
}

// The casts walk the broadphase trees by their own loop: it must meet the leaves the
// library's own ray walk meets, in its order, or casts would find other colliders or break
// ties otherwise. A line of colliders added one after another makes a deep tree.
struct CollectLeaves : PhysicsInternal::ColliderVisitor {
    std::vector<const PhysicsInternal::ColliderProxy*> met;
    // Keeps the order of the visits, since the order is half of what is compared.
    void Visit(PhysicsInternal::ColliderProxy& p) override { met.push_back(&p); }
};

// Turns the library's leaves into the colliders the engine's walk reports. A leaf leads to its
// collision object, whose user pointer holds a ProxyBase; the kind stored there tells which cast
// is right. A body has one leaf for several colliders, so its solids are listed one by one.
struct LibraryLeaves : btDbvt::ICollide {
    std::vector<const PhysicsInternal::ColliderProxy*> met;
    void Process(const btDbvtNode* leaf) override
    {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* base = static_cast<const PhysicsInternal::ProxyBase*>(object->getUserPointer());
        if (base->kind == PhysicsInternal::ProxyKind::Collider) {
            met.push_back(static_cast<const PhysicsInternal::ColliderProxy*>(base));
            return;
        }
        for (const auto* p : static_cast<const PhysicsInternal::BodyProxy*>(base)->solids) met.push_back(p);
    }
};

std::vector<const PhysicsInternal::ColliderProxy*> LibraryWalk(const Vector3& from, const Vector3& to,
                                                               const Vector3& extent)
{
    // The cast is unchecked and holds only while the world is built with this kind of broadphase,
    // whose trees are needed directly.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*PhysicsInternal::World::Get()->Dynamics().getBroadphase());
    const btVector3 f = PhysicsInternal::ToBt(from), t = PhysicsInternal::ToBt(to);
    btVector3 dir = t - f;
    const btScalar length = dir.length();
    // A ray without length has no direction to divide by, so x stands in for it; the length of 0
    // still keeps the walk at the start point.
    dir = length > 0 ? dir / length : btVector3(1, 0, 0);
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        // An axis the ray does not move along would divide by zero, so a very large number takes
        // the place of the inverse. The sign then picks which side of a node's box the ray enters
        // by on that axis.
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        signs[i] = inverse[i] < 0.0f;
    }
    LibraryLeaves leaves;
    btAlignedObjectArray<const btDbvtNode*> stack;
    // The broadphase keeps its leaves in two trees, and they are walked in the order they are
    // stored, which is part of the order compared. The extent widens each node's box, so a line
    // through the widened box stands for the thick shape passing the real one.
    for (btDbvt& tree : broadphase.m_sets)
        tree.rayTestInternal(tree.m_root, f, t, inverse, signs, length, PhysicsInternal::ToBt(-extent),
                             PhysicsInternal::ToBt(extent), stack, leaves);
    return leaves.met;
}

TEST_F(Queries, CastsMeetTheLeavesOfTheLibrarysRayWalkInItsOrder)
{
    for (int i = 0; i < 300; ++i) Ball("Line" + std::to_string(i), {-60.0f + 0.4f * static_cast<float>(i), 30, 0}, 0.3f);
    for (int i = 0; i < 40; ++i) {
        // Eight to a row and five rows, 3 apart, with kinematic and dynamic bodies in turn, so the
        // trees hold body leaves of both kinds beside the static ones.
        Rigidbody* rb = Body(Box("Crate" + std::to_string(i), {static_cast<float>(i % 8) * 3.0f - 12.0f, 0,
                                                                static_cast<float>(i / 8) * 3.0f - 6.0f}),
                             i % 2 == 0);
        // The crates would otherwise fall during the steps and leave the rays that are meant to
        // cross them.
        rb->SetUseGravity(false);
    }
    std::uint32_t seed = 12345;
    // A small generator of its own, so the rays are the same on each platform, which the standard
    // distributions do not promise. Unsigned overflow wraps by rule. The top 24 bits fit a float
    // exactly, so the fraction lies from 0 up to but not including 1.
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    struct Ray {
        Vector3 from, to;
    };
    std::vector<Ray> rays = {
        {{-70, 30, 0}, {70, 30, 0}},   // along the whole line
        {{70, 30, 0}, {-70, 30, 0}},   // and back
        {{0, -10, 0}, {0, 40, 0}},     // straight up: two axes without a direction
        {{-12, 0, -6}, {-12, 0, -6}},  // no length at all
        {{-20, 0, -20}, {20, 0, 20}},  // across the crates
    };
    // Values in braces are worked out from left to right, so the six calls for a ray fill the same
    // coordinates whatever the compiler.
    for (int i = 0; i < 200; ++i)
        rays.push_back({{next(-70, 70), next(-5, 35), next(-15, 15)}, {next(-70, 70), next(-5, 35), next(-15, 15)}});
    // The pass without steps comes first because stepping cannot be undone; the steps after it let
    // the broadphase rearrange its trees, and the same rays are walked again.
    for (const int steps : {0, 3}) {
        Steps(steps); // the first walks see every leaf still in the tree it joined
        for (const float radius : {0.0f, 0.25f, 2.0f}) {
            for (const Ray& ray : rays) {
                SCOPED_TRACE(testing::Message() << "steps " << steps << ", radius " << radius << ", from "
                                                << ray.from.x << " " << ray.from.y << " " << ray.from.z << " to "
                                                << ray.to.x << " " << ray.to.y << " " << ray.to.z);
                const Vector3 extent(radius, radius, radius);
                CollectLeaves ours;
                PhysicsInternal::World::Get()->ForEachAlongRay(ray.from, ray.to, extent, ours);
                // Comparing the vectors checks the members and their order at once. It stops at
                // the first difference, as one wrong turn in the walk would fail for many rays.
                ASSERT_EQ(ours.met, LibraryWalk(ray.from, ray.to, extent));
            }
        }
    }
}

} // namespace
