// Stepping the world must not touch the heap once its lists have grown, also while
// touches start and end every step. The test program counts every allocation, the
// collision library's too (its allocator takes its blocks through operator new); the
// count is read around steps.
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/support/AllocationCounter.h"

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

} // namespace
