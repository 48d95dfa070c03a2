// Stepping the world must not touch the heap once its lists have grown, also while
// touches start and end every step. The test program counts every allocation, the
// collision library's too (its allocator takes its blocks through operator new); the
// count is read around steps.
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/AllocationCounter.h"

#include <array>
#include <cmath>

using namespace Engine;
using PhysicsTest::PhysicsTestBase;

namespace {

// Counts what it hears, with nothing stored per callback.
struct Tally : MonoBehaviour {
    int triggers = 0;
    int collisions = 0;
    int contacts = 0;
    void OnTriggerEnter(Collider*) override { ++triggers; }
    void OnTriggerStay(Collider*) override { ++triggers; }
    void OnTriggerExit(Collider*) override { ++triggers; }
    void OnCollisionEnter(const Collision& c) override { Note(c); }
    void OnCollisionStay(const Collision& c) override { Note(c); }
    void OnCollisionExit(const Collision& c) override { Note(c); }
    void Note(const Collision& c)
    {
        ++collisions;
        contacts += c.ContactCount();
    }
};

class StepAllocations : public PhysicsTestBase {};

TEST_F(StepAllocations, TouchesThatStartAndEndEveryStepAllocateNothingOnceWarm)
{
    Physics::gravity = Vector3(0, -9.81f, 0);
    auto* floorTally = Box("Floor", {0, 0, 0}, {20, 1, 20})->GetGameObject()->AddComponent<Tally>();
    // Two balls rest on the floor; a third is lifted off it and put back every other step.
    std::vector<SphereCollider*> balls;
    for (float x : {-4.0f, 0.0f, 4.0f}) {
        balls.push_back(Ball("Ball", {x, 1.0f, 0.0f}));
        Body(balls.back());
        balls.back()->GetGameObject()->AddComponent<Tally>();
    }
    Rigidbody* hopper = balls[1]->GetGameObject()->GetComponent<Rigidbody>();
    // A kinematic runner goes in and out of a trigger zone.
    BoxCollider* zone = Box("Zone", {0, 5, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    auto* zoneTally = zone->GetGameObject()->AddComponent<Tally>();
    SphereCollider* runner = Ball("Runner", {-3, 5, 0});
    Body(runner, true);

    auto cycle = [&] {
        for (int i = 0; i < 2; ++i) {
            const bool in = i == 0;
            runner->GetTransform()->SetPosition({in ? 0.0f : -3.0f, 5.0f, 0.0f});
            hopper->GetTransform()->SetPosition({0.0f, in ? 1.0f : 3.0f, 0.0f});
            hopper->SetVelocity(Vector3::zero);
            Steps(1);
        }
    };
    for (int i = 0; i < 3; ++i) cycle();
    const int heardBefore = floorTally->contacts;
    const int triggersBefore = zoneTally->triggers;
    const long before = AllocationCount();
    for (int i = 0; i < 20; ++i) cycle();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_GT(floorTally->contacts, heardBefore) << "the floor kept hearing its contacts";
    EXPECT_EQ(zoneTally->triggers - triggersBefore, 20 * 3) << "enter, stay and exit in every cycle";
}

// A character's collider object carries many behaviours; each hears every touch, and the
// list they are gathered in is kept from one delivery to the next.
TEST_F(StepAllocations, AnObjectWithManyReceiversHearsEveryTouchWithoutAllocatingOnceWarm)
{
    BoxCollider* zone = Box("Zone", {0, 5, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    std::vector<Tally*> tallies;
    for (int i = 0; i < 40; ++i) tallies.push_back(zone->GetGameObject()->AddComponent<Tally>());
    SphereCollider* runner = Ball("Runner", {-3, 5, 0});
    Body(runner, true);
    auto cycle = [&] {
        for (float x : {0.0f, -3.0f}) {
            runner->GetTransform()->SetPosition({x, 5.0f, 0.0f});
            Steps(1);
        }
    };
    for (int i = 0; i < 3; ++i) cycle();
    const int before = tallies.back()->triggers;
    const long allocations = AllocationCount();
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_EQ(AllocationCount() - allocations, 0);
    for (Tally* tally : tallies) EXPECT_EQ(tally->triggers, tallies.front()->triggers);
    EXPECT_EQ(tallies.back()->triggers - before, 10 * 3) << "enter, stay and exit in every cycle";
}

// Bodies of two colliders each meet as two compounds: the library makes the algorithm of
// such a pair, with its child-pair cache and manifolds, when they start touching and
// drops it when they part. Once those blocks exist they serve every later meeting.
TEST_F(StepAllocations, CompoundBodiesThatMeetAndPartEveryStepAllocateNothingOnceWarm)
{
    auto twoPartBody = [&](const std::string& name, const Vector3& at, bool kinematic) {
        GameObject* root = Object(name, at);
        for (float z : {-0.6f, 0.6f}) {
            GameObject* part = Object(name + "Part", at + Vector3(0, 0, z));
            part->GetTransform()->SetParent(root->GetTransform());
            part->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        }
        auto* rb = root->AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    };
    std::vector<Rigidbody*> standing;
    std::vector<Tally*> tallies;
    for (float x : {-6.0f, 0.0f, 6.0f}) {
        standing.push_back(twoPartBody("Standing", {x, 0, 0}, false));
        tallies.push_back(standing.back()->GetGameObject()->AddComponent<Tally>());
    }
    std::vector<Rigidbody*> visitors;
    for (float x : {-6.0f, 0.0f, 6.0f}) visitors.push_back(twoPartBody("Visitor", {x + 0.9f, 0, 5}, true));

    auto cycle = [&] {
        for (int i = 0; i < 2; ++i) {
            const bool in = i == 0;
            for (std::size_t k = 0; k < visitors.size(); ++k) {
                const Vector3 home = standing[k]->GetTransform()->Position();
                visitors[k]->GetTransform()->SetPosition(home + Vector3(0.9f, 0, in ? 0.0f : 5.0f));
                standing[k]->SetVelocity(Vector3::zero);
            }
            Steps(1);
        }
    };
    for (int i = 0; i < 3; ++i) cycle();
    const int before = tallies[1]->collisions;
    const long allocations = AllocationCount();
    for (int i = 0; i < 20; ++i) cycle();
    EXPECT_EQ(AllocationCount() - allocations, 0);
    EXPECT_GE(tallies[1]->collisions - before, 20 * 2) << "every meeting was heard, enter and exit at least";
}

// A pair's slot serves pair after pair, and a touch of many points (a crate resting flat
// on its face) may come to the slot of one of fewer (a crate on an edge).
TEST_F(StepAllocations, ATouchOfMorePointsThanTheSlotsLastPairAllocatesNothing)
{
    Box("Floor", {0, 0, 0}, {40, 1, 20});
    enum class Pose { Flat, Edge, Off };
    struct Crate {
        BoxCollider* box;
        Rigidbody* body;
        Tally* tally;
        Pose pose = Pose::Off;
    };
    std::vector<Crate> crates;
    for (float x : {-4.0f, 4.0f}) {
        BoxCollider* box = Box("Crate", {x, 5, 0});
        crates.push_back({box, Body(box), box->GetGameObject()->AddComponent<Tally>()});
    }
    // Each crate just into the floor (its top is at 0.5), flat or on an edge, or lifted
    // off, at every step; the points heard by each in the step.
    const float edgeDepth = 0.5f * std::sqrt(2.0f);
    auto step = [&] {
        std::array<int, 2> heard{};
        for (std::size_t i = 0; i < crates.size(); ++i) {
            Crate& crate = crates[i];
            const float x = crate.box->GetTransform()->Position().x;
            const float y = crate.pose == Pose::Off ? 5.0f : 0.5f + (crate.pose == Pose::Flat ? 0.5f : edgeDepth) - 0.005f;
            crate.box->GetTransform()->SetPositionAndRotation(
                {x, y, 0}, Quaternion::Euler(0, 0, crate.pose == Pose::Edge ? 45.0f : 0.0f));
            crate.body->SetVelocity(Vector3::zero);
            heard[i] = crate.tally->contacts;
        }
        Steps(1);
        for (std::size_t i = 0; i < crates.size(); ++i) heard[i] = crates[i].tally->contacts - heard[i];
        return heard;
    };
    // The first crate rests flat in its slot; the second touches on an edge again and
    // again, in a slot of its own.
    crates[0].pose = Pose::Flat;
    for (int i = 0; i < 3; ++i) {
        crates[1].pose = Pose::Edge;
        EXPECT_EQ(step(), (std::array<int, 2>{4, 2})) << "a face touches at four points, an edge at two";
        crates[1].pose = Pose::Off;
        step();
        step();
    }
    // The second lands flat in the step the first is lifted: its slot is the edge one's.
    crates[0].pose = Pose::Off;
    crates[1].pose = Pose::Flat;
    const long before = AllocationCount();
    const std::array<int, 2> heard = step();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(heard, (std::array<int, 2>{0, 4}));
}

// A pooled object's body and colliders leave the world while it rests and join again at
// its next use; a character that dies makes its solid collider a trigger of its body.
// Once such objects have come and gone, neither costs a heap call, and each collider is
// where it belongs again.
TEST_F(StepAllocations, ObjectsThatLeaveAndJoinAgainAllocateNothingOnceWarm)
{
    auto pooled = [&](float x) {
        GameObject* root = Object("Pooled", {x, 2, 0});
        GameObject* part = Object("Part", {x, 2, 1});
        part->GetTransform()->SetParent(root->GetTransform());
        Body(root->AddComponent<SphereCollider>(), true);
        part->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        return root;
    };
    std::vector<GameObject*> objects;
    for (float x : {-6.0f, -3.0f, 0.0f}) objects.push_back(pooled(x));
    auto cycle = [&] {
        for (GameObject* o : objects) o->SetActive(false);
        Steps(1);
        for (GameObject* o : objects) o->SetActive(true);
        Steps(1);
    };
    for (int i = 0; i < 3; ++i) cycle();
    GameObject* character = pooled(6.0f);
    auto* dying = character->GetComponent<SphereCollider>();
    Steps(1);

    const long before = AllocationCount();
    for (int i = 0; i < 10; ++i) cycle();
    dying->SetIsTrigger(true);
    Steps(1);
    EXPECT_EQ(AllocationCount() - before, 0);

    std::vector<Collider*> found;
    for (GameObject* o : objects) {
        const Vector3 at = o->GetTransform()->Position();
        EXPECT_EQ(Physics::OverlapSphere(found, at, 0.1f), 1) << "the body's own collider";
        ASSERT_EQ(Physics::OverlapSphere(found, at + Vector3(0, 0, 1), 0.1f), 1) << "the part's";
        EXPECT_EQ(found[0]->AttachedRigidbody(), o->GetComponent<Rigidbody>());
    }
    const Vector3 at = character->GetTransform()->Position();
    EXPECT_EQ(Physics::OverlapSphere(found, at, 0.1f, ~0, QueryTriggerInteraction::Ignore), 0) << "a trigger now";
    ASSERT_EQ(Physics::OverlapSphere(found, at, 0.1f, ~0, QueryTriggerInteraction::Collide), 1);
    EXPECT_EQ(found[0]->AttachedRigidbody(), character->GetComponent<Rigidbody>());
}

} // namespace
