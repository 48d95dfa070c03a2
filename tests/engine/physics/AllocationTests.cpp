// Stepping the world must not touch the heap once its lists have grown, also while
// touches start and end every step. The test program counts every allocation (Bullet's
// own blocks come from malloc and are not counted); the count is read around steps.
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

} // namespace
