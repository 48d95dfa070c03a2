// Rigid bodies: force and torque modes against hand-worked velocities, constraints,
// gravity and drag, kinematic moves and sleep.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/physics/internal/World.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace Engine;
using PhysicsTest::PhysicsTestBase;

namespace {

// Small scenes are built from the fixture's helpers, changed through Rigidbody and collider calls,
// stepped, and compared with figures worked out by hand. A change is made first and a step run
// after it, since forces and kinematic moves take effect in the step; the tests read before the
// step only to show that. Gravity is set by the tests that want it, and the others count on there
// being none. The last groups look deeper: one reads contact ages from the collision library, the
// other finds a moved body through overlap queries and recorded contact events.
constexpr float kTolerance = 1e-5f;

class Bodies : public PhysicsTestBase {
protected:
    // A free ball of radius 0.5 and mass 2 (inertia 2/5 m r^2 = 0.2), no drag.
    Rigidbody* FreeBall(const Vector3& position = Vector3::zero)
    {
        // Linear drag is not set here, so the exact velocities in the tests also rely on a new
        // body having none.
        Rigidbody* rb = Body(Ball("Ball", position));
        rb->SetMass(2.0f);
        // Angular drag would scale the spin within the step, and the torque figures would then
        // miss their tolerance of 1e-5.
        rb->SetAngularDrag(0.0f);
        return rb;
    }
};

// Shared by the force and the torque test; for torque the expected value is the angular speed
// about y in radians per second.
struct ModeCase {
    ForceMode mode;
    float expected; // velocity after one 0.02 s step
};

// Force and Impulse are divided by the mass, while Force and Acceleration are scaled by the step.
// The four rows therefore come to 0.1, 0.2, 5 and 10 units per second along x.
TEST_F(Bodies, ForceModesChangeVelocityAsWorkedOut)
{
    // F = 10 on mass 2 over dt = 0.02.
    const ModeCase cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = FreeBall();
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_EQ(rb->Velocity(), Vector3::zero) << "forces act at the next step";
        Physics::Simulate(kStep);
        EXPECT_NEAR(rb->Velocity().x, c.expected, kTolerance);
        EXPECT_NEAR(rb->Velocity().y, 0.0f, kTolerance);
        // The step moves the body with the velocity it has just worked out, not the one it began
        // with. The Force row gives 0.1 * 0.02 = 0.002; moving by the old velocity would leave it
        // at 0.
        EXPECT_NEAR(rb->GetTransform()->Position().x, c.expected * kStep, kTolerance);
        // The next case puts its ball at the same point. A ball left here would overlap it, and
        // the contact would push both away from the worked velocities.
        DestroyImmediate(rb->GetGameObject());
    }
}

// The same split as for forces, with inertia in the place of mass: the rows come to 0.02, 0.004, 1
// and 0.2 radians per second.
TEST_F(Bodies, TorqueModesChangeAngularVelocityAsWorkedOut)
{
    // Torque 0.2 about y on inertia 0.2 over dt = 0.02.
    const ModeCase cases[] = {
        {ForceMode::Force, 0.2f / 0.2f * 0.02f},
        {ForceMode::Acceleration, 0.2f * 0.02f},
        {ForceMode::Impulse, 0.2f / 0.2f},
        {ForceMode::VelocityChange, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = FreeBall();
        // Checked before any torque, because the Force and Impulse rows divide by this inertia and
        // would fail for an unclear reason if it were wrong.
        EXPECT_LT((rb->InertiaTensor() - Vector3(0.2f, 0.2f, 0.2f)).Magnitude(), kTolerance);
        rb->AddTorque({0, 0.2f, 0}, c.mode);
        Physics::Simulate(kStep);
        EXPECT_NEAR(rb->AngularVelocity().y, c.expected, kTolerance);
        EXPECT_NEAR(rb->AngularVelocity().x, 0.0f, kTolerance);
        // Euler angles are in degrees, hence the conversion and the wider tolerance. The Impulse
        // row turns 1 * 0.02 = 0.02 radians, about 1.146 degrees.
        EXPECT_NEAR(rb->GetTransform()->EulerAngles().y, c.expected * kStep * Mathf::Rad2Deg, 1e-3f);
        DestroyImmediate(rb->GetGameObject());
    }
}

TEST_F(Bodies, InertiaAndCentreOfMassComeFromTheColliders)
{
    // A 1 x 2 x 3 box of mass 12: I = m/12 (b^2 + c^2, ...) = (13, 10, 5).
    GameObject* go = Object("Crate", {0, 0, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 3});
    // Lifting the box by 1 tells the two possible inertias apart. About the centre of mass x stays
    // 13; about the object's pivot it would be 13 + 12 * 1 * 1 = 25.
    box->SetCenter({0, 1, 0});
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(12.0f);
    EXPECT_LT((rb->InertiaTensor() - Vector3(13, 10, 5)).Magnitude(), 1e-4f);
    EXPECT_LT((rb->CenterOfMass() - Vector3(0, 1, 0)).Magnitude(), kTolerance);
    rb->SetAngularDrag(0.0f);
    // An impulse of 13 on an inertia of 13 gives a spin of 1 radian per second about x.
    rb->AddTorque({13, 0, 0}, ForceMode::Impulse);
    Physics::Simulate(kStep);
    EXPECT_NEAR(rb->AngularVelocity().x, 1.0f, 1e-4f);
    // Turning about the centre of mass carries the pivot around it.
    const float angle = 1.0f * kStep;
    // The pivot sits 1 below the centre of mass at (0, 1, 0), which stays where it is. After a
    // turn of 0.02 the pivot is at y = 1 - cos(0.02), about 0.0002, and z = -sin(0.02), about
    // -0.02.
    EXPECT_NEAR(go->GetTransform()->Position().y, 1.0f - std::cos(angle), 1e-4f);
    EXPECT_NEAR(go->GetTransform()->Position().z, -std::sin(angle), 1e-4f);
}

TEST_F(Bodies, ConstraintsFreezeWhatTheySay)
{
    using C = RigidbodyConstraints;
    struct Case {
        RigidbodyConstraints constraints;
        Vector3 frozenAxes;   // 1 where the position must not change
        bool rotationFrozen;  // no rotation at all
        bool onlyYaw;         // rotation only about y
    };
    const Case cases[] = {
        {C::None, {0, 0, 0}, false, false},
        {C::FreezePositionY, {0, 1, 0}, false, false},
        {C::FreezePositionX | C::FreezePositionZ, {1, 0, 1}, false, false},
        {C::FreezeRotation, {0, 0, 0}, true, false},
        {C::FreezeRotationX | C::FreezeRotationZ, {0, 0, 0}, false, true},
        {static_cast<C>(116), {0, 1, 0}, true, false},
        {C::FreezeAll, {1, 1, 1}, true, false},
    };
    // Gravity adds a pull on y, so a frozen y has to hold against it as well as against the
    // velocity and the impulse.
    Physics::gravity = Vector3(0, -9.81f, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraints));
        Rigidbody* rb = FreeBall({1, 2, 3});
        rb->SetConstraints(c.constraints);
        // Motion comes in by two ways, a velocity set outright and an impulse, both after the
        // constraints are in place. On a free axis they add up to 1 + 5 / 2 = 3.5, so five steps
        // cover about 0.35, or about 0.29 on y where gravity works against them.
        rb->SetVelocity({1, 1, 1});
        rb->SetAngularVelocity({1, 1, 1});
        rb->AddForce({5, 5, 5}, ForceMode::Impulse);
        rb->AddTorque({0.5f, 0.5f, 0.5f}, ForceMode::Impulse);
        Steps(5);
        const Vector3 p = rb->GetTransform()->Position();
        const Vector3 start(1, 2, 3);
        for (int axis = 0; axis < 3; ++axis) {
            if (c.frozenAxes[axis] > 0) {
                // Compared exactly: a frozen axis may not drift even by a rounding error, whereas
                // a free one has to pass 0.01 clearly.
                EXPECT_EQ(p[axis], start[axis]) << "axis " << axis;
            } else {
                EXPECT_GT(std::fabs(p[axis] - start[axis]), 0.01f) << "axis " << axis;
            }
        }
        const Quaternion r = rb->GetTransform()->Rotation();
        if (c.rotationFrozen) {
            EXPECT_EQ(r, Quaternion::identity);
            EXPECT_EQ(rb->AngularVelocity(), Vector3::zero);
        } else if (c.onlyYaw) {
            EXPECT_NEAR(r.x, 0.0f, 1e-6f);
            EXPECT_NEAR(r.z, 0.0f, 1e-6f);
            // The spin about y is 1 + 0.5 / 0.2 = 3.5, which over 0.1 s turns the body 0.35
            // radians, so r.y is near sin(0.175) = 0.17.
            EXPECT_GT(std::fabs(r.y), 0.01f);
        } else {
            EXPECT_GT(Quaternion::Angle(r, Quaternion::identity), 1.0f);
        }
        DestroyImmediate(rb->GetGameObject());
    }
}

TEST_F(Bodies, GravityAndDragPerStep)
{
    Physics::gravity = Vector3(0, -10, 0);
    Rigidbody* falling = FreeBall();
    // The bodies stand 5 apart so that none touches another and each shows only its own gravity
    // and drag.
    Rigidbody* floating = FreeBall({5, 0, 0});
    floating->SetUseGravity(false);
    Rigidbody* dragged = FreeBall({10, 0, 0});
    dragged->SetDrag(5.0f);
    // A body of triggers alone moves the same way.
    auto* sensor = Ball("Sensor", {15, 0, 0});
    sensor->SetIsTrigger(true);
    Rigidbody* sensed = Body(sensor);
    Physics::Simulate(kStep);
    EXPECT_NEAR(falling->Velocity().y, -0.2f, kTolerance);
    EXPECT_EQ(floating->Velocity(), Vector3::zero);
    // Drag is applied after gravity, in the same step: -0.2 * (1 - 5 * 0.02) = -0.18. In the other
    // order the body would still have -0.2.
    EXPECT_NEAR(dragged->Velocity().y, -0.2f * (1.0f - 5.0f * kStep), kTolerance);
    EXPECT_NEAR(sensed->Velocity().y, -0.2f, kTolerance);
    EXPECT_NEAR(falling->GetTransform()->Position().y, -0.2f * kStep, kTolerance);
    EXPECT_NEAR(sensor->GetTransform()->Position().y, -0.2f * kStep, kTolerance);
}

TEST_F(Bodies, KinematicBodiesFollowMovesAndPushDynamicOnes)
{
    Rigidbody* mover = Body(Box("Pusher", {0, 0, 0}), true);
    Rigidbody* ball = FreeBall({1.2f, 0, 0});
    // The box's face goes from x = 0.5 to 1.0, while the ball's near side is at 0.7, so the move
    // ends 0.3 deep in the ball.
    mover->MovePosition({0.5f, 0, 0});
    EXPECT_EQ(mover->Position(), Vector3::zero) << "a move happens at the next step";
    Physics::Simulate(kStep);
    EXPECT_EQ(mover->Position(), Vector3(0.5f, 0, 0));
    // The velocity of a moved kinematic body is the distance over the step, 0.5 / 0.02 = 25.
    EXPECT_NEAR(mover->Velocity().x, 0.5f / kStep, 1e-2f);
    Steps(2);
    EXPECT_GT(ball->Velocity().x, 1.0f) << "the ball was pushed";
    EXPECT_EQ(mover->Position(), Vector3(0.5f, 0, 0)) << "contacts never move a kinematic body";

    // Setting a dynamic body's transform puts it there.
    ball->GetTransform()->SetPosition({20, 0, 0});
    // The push left the ball moving; without this the step would carry it on from x = 20 and the
    // exact comparison would fail.
    ball->SetVelocity(Vector3::zero);
    Physics::Simulate(kStep);
    EXPECT_EQ(ball->GetTransform()->Position(), Vector3(20, 0, 0));
}

TEST_F(Bodies, SleepAndWakeUp)
{
    Rigidbody* rb = FreeBall();
    rb->SetVelocity({1, 0, 0});
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->Velocity(), Vector3::zero);
    Steps(3);
    EXPECT_TRUE(rb->IsSleeping());
    // The velocity set before Sleep is dropped, not kept for later: at 1 unit per second three
    // steps would have carried the ball to x = 0.06.
    EXPECT_EQ(rb->GetTransform()->Position(), Vector3::zero);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);
    Physics::Simulate(kStep);
    EXPECT_FALSE(rb->IsSleeping()) << "a force wakes the body";
    EXPECT_NEAR(rb->Velocity().z, 1.0f, kTolerance);
}

TEST_F(Bodies, BodiesGatherAndReleaseTheirColliders)
{
    // The root's collider exists before the body; the child's collider joins it.
    auto* rootBall = Ball("Root", {0, 0, 0});
    GameObject* child = Object("Child", {0, 2, 0});
    child->GetTransform()->SetParent(rootBall->GetTransform());
    auto* childBox = child->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(rootBall, true);
    EXPECT_EQ(rootBall->AttachedRigidbody(), rb);
    EXPECT_EQ(childBox->AttachedRigidbody(), rb);
    // The sphere is centred halfway between the two colliders. The ball's top at y = 0.5 and the
    // box's bottom at y = 1.5 are each 0.5 away, well inside the radius of 1.2.
    auto found = [] { return Physics::OverlapSphere({0, 1, 0}, 1.2f).size(); };
    EXPECT_EQ(found(), 2u);

    // Switching the root off takes the child's collider out of the world too, and switching it on
    // again has to bring both back and join them to the same body.
    rootBall->GetGameObject()->SetActive(false);
    EXPECT_EQ(found(), 0u);
    rootBall->GetGameObject()->SetActive(true);
    EXPECT_EQ(found(), 2u);
    EXPECT_EQ(childBox->AttachedRigidbody(), rb);

    // Without the body the colliders stay, as static ones.
    Destroy(rb);
    // No step runs between the Destroy and these reads, so the links have to be cleared by the
    // destruction itself.
    EXPECT_EQ(rootBall->AttachedRigidbody(), nullptr);
    EXPECT_EQ(childBox->AttachedRigidbody(), nullptr);
    EXPECT_EQ(found(), 2u);
    // Moving the child under another body hands its collider over.
    Rigidbody* other = Body(Ball("Other", {10, 0, 0}), true);
    child->GetTransform()->SetParent(other->GetTransform());
    EXPECT_EQ(childBox->AttachedRigidbody(), other);
}

// The longest life of a contact point in the world, in steps: a body's contacts rebuilt
// start again from nothing.
int LongestContactLife()
{
    btDispatcher* dispatcher = PhysicsInternal::World::Get()->Dynamics().getDispatcher();
    // Stays 0 when there are no contact points, so a contact that was lost altogether also counts
    // as younger than before.
    int longest = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) longest = std::max(longest, m->getContactPoint(j).getLifeTime());
    }
    return longest;
}

TEST_F(Bodies, AShapeSetToWhatItWasKeepsItsBodysContacts)
{
    struct Case {
        const char* name;
        bool movedByHand; // the body's transform moved since the last step
        std::function<void(BoxCollider&)> set;
        bool keeps;
    };
    const Case cases[] = {
        {"size as it was", false, [](BoxCollider& b) { b.SetSize(b.Size()); }, true},
        {"size as it was, body moved by hand", true, [](BoxCollider& b) { b.SetSize(b.Size()); }, true},
        {"centre as it was, body moved by hand", true, [](BoxCollider& b) { b.SetCenter(b.Center()); }, true},
        {"size changed", false, [](BoxCollider& b) { b.SetSize({1, 1.5f, 1}); }, false},
        {"centre moved, body moved by hand", true, [](BoxCollider& b) { b.SetCenter({0, 0.2f, 0}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A kinematic box and a ball that falls sideways against it and rests there.
        Physics::gravity = {-9.81f, 0, 0};
        BoxCollider* wall = Box("Wall", {0, 0, 0});
        Body(wall, true);
        Body(Ball("Ball", {0.99f, 0, 0}));
        Steps(5);
        // The ball starts 0.99 from the box where their reaches add up to 1, so they touch from
        // the first step and the contact has aged to at least 4 after five. One more step makes a
        // kept contact older than this, while a rebuilt one begins again below it.
        const int before = LongestContactLife();
        ASSERT_GE(before, 4);
        // Leaves a move the world has not yet taken in when the setter runs. It is only 0.001,
        // small enough for the old contact points to last through the next step.
        if (c.movedByHand) wall->GetTransform()->SetPosition({0, 0.001f, 0});
        c.set(*wall);
        Steps(1);
        if (c.keeps) EXPECT_GT(LongestContactLife(), before);
        else EXPECT_LT(LongestContactLife(), before);
        // The next case uses both names again: a leftover ball could be found in place of the new
        // one, and old contacts would hide the age of fresh ones.
        Destroy(wall->GetGameObject());
        Destroy(GameObject::Find("Ball"));
        Steps(1);
    }
}

} // namespace

// A kinematic body keeps the broadphase box it was last given while the step spares it a
// fresh one: every way of moving it must give it a new box, or queries and contacts would
// still find it where it was.
TEST_F(Bodies, AMovedKinematicBodyIsMetAtItsNewPlace)
{
    struct Case {
        const char* name;
        void (*move)(Rigidbody& mover, const Vector3& to);
    };
    const Case cases[] = {
        {"its transform set by hand", [](Rigidbody& rb, const Vector3& to) { rb.GetTransform()->SetPosition(to); }},
        {"set through the body", [](Rigidbody& rb, const Vector3& to) { rb.SetPosition(to); }},
        {"moved at the step", [](Rigidbody& rb, const Vector3& to) { rb.MovePosition(to); }},
        {"set by hand, then moved at the step",
         [](Rigidbody& rb, const Vector3& to) {
             // Stops 3 short of the goal, so the step starts from a place set by hand and still
             // has to end at the one asked for.
             rb.GetTransform()->SetPosition(to - Vector3(3, 0, 0));
             rb.MovePosition(to);
         }},
        {"set by hand, then made dynamic",
         [](Rigidbody& rb, const Vector3& to) {
             rb.GetTransform()->SetPosition(to);
             rb.SetIsKinematic(false);
         }},
        {"made kinematic again, then set by hand",
         [](Rigidbody& rb, const Vector3& to) {
             // The case before this one left the mover dynamic. The cases share one mover and
             // depend on their order.
             rb.SetIsKinematic(true);
             rb.GetTransform()->SetPosition(to);
         }},
    };
    // The mover: a box on the body's object and a trigger ball on a child above it.
    Rigidbody* mover = Body(Box("Mover", {0, 0, 0}), true);
    // The trigger's ball spans y from 0.5 to 2.5 and the box from -0.5 to 0.5, so a small probe at
    // the centre of either finds that one alone.
    GameObject* sense = Object("Sense", {0, 1.5f, 0});
    sense->GetTransform()->SetParent(mover->GetTransform());
    auto* senseBall = sense->AddComponent<SphereCollider>();
    senseBall->SetRadius(1.0f);
    senseBall->SetIsTrigger(true);
    Steps(2);
    auto names = [](const Vector3& at) {
        std::string found;
        for (Collider* c : Physics::OverlapSphere(at, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Collide))
            found += c->Name() + " ";
        return found;
    };
    Vector3 from = Vector3::zero;
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each goal is 20 beyond the last, far outside the box of the old place, so a stale box
        // cannot reach the new one by chance.
        x += 20.0f;
        const Vector3 to(x, 0, 0);
        // A free ball waits where the box will press into it and the trigger will reach it.
        Rigidbody* target = FreeBall(to + Vector3(0.9f, 0.5f, 0));
        auto* log = target->GetGameObject()->AddComponent<PhysicsTest::Recorder>();
        Steps(1);
        c.move(*mover, to);
        Physics::Simulate(kStep);
        const std::vector<std::string> heard = log->Take();
        EXPECT_NE(std::find(heard.begin(), heard.end(), "CollisionEnter Mover"), heard.end());
        EXPECT_NE(std::find(heard.begin(), heard.end(), "TriggerEnter Sense"), heard.end());
        const Vector3 at = mover->GetTransform()->Position();
        // Once made dynamic the mover can be pushed back by the contact, so the place is only near
        // the goal and the probes start from where it really is.
        EXPECT_NEAR(at.x, x, 0.1f);
        EXPECT_EQ(names(at), "Mover ");
        EXPECT_EQ(names(at + Vector3(0, 1.5f, 0)), "Sense ");
        EXPECT_EQ(names(from), "") << "nothing is left where it was";
        EXPECT_EQ(names(from + Vector3(0, 1.5f, 0)), "");
        from = at;
        DestroyImmediate(target->GetGameObject());
    }
}
