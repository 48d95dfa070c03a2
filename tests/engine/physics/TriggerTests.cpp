// Trigger and collision callbacks over several steps, and what leaving the world sends.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Runtime.h"

#include <functional>

using namespace Engine;
using PhysicsTest::PhysicsTestBase;
using PhysicsTest::Recorder;
using Log = std::vector<std::string>;

namespace {

// Destroys its victim in its first Update.
struct Killer : MonoBehaviour {
    GameObject* victim = nullptr;
    void Update() override
    {
        if (victim) Destroy(victim);
        victim = nullptr;
    }
};

// A static trigger box "Zone" (2 x 2 x 2 at the origin) and a kinematic ball "Runner"
// (r 0.5) that the tests move by its transform; both record their callbacks.
class Triggers : public PhysicsTestBase {
protected:
    void SetUp() override
    {
        PhysicsTestBase::SetUp();
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
        zone->SetIsTrigger(true);
        zoneLog = zone->GetGameObject()->AddComponent<Recorder>();
        runner = Ball("Runner", {-3, 0, 0});
        Body(runner, true);
        runnerLog = runner->GetGameObject()->AddComponent<Recorder>();
    }
    void StepAt(float x)
    {
        runner->GetTransform()->SetPosition({x, 0, 0});
        Physics::Simulate(kStep);
    }

    BoxCollider* zone = nullptr;
    SphereCollider* runner = nullptr;
    Recorder* zoneLog = nullptr;
    Recorder* runnerLog = nullptr;
};

TEST_F(Triggers, EnterStayAndExitFollowTheOverlapStepByStep)
{
    struct StepCase {
        float x;
        Log zone;
        Log runner;
    };
    const StepCase steps[] = {
        {-3.0f, {}, {}},
        {-1.0f, {"TriggerEnter Runner", "TriggerStay Runner"}, {"TriggerEnter Zone", "TriggerStay Zone"}},
        {0.0f, {"TriggerStay Runner"}, {"TriggerStay Zone"}},
        {1.4f, {"TriggerStay Runner"}, {"TriggerStay Zone"}},
        {2.0f, {"TriggerExit Runner"}, {"TriggerExit Zone"}},
        {3.0f, {}, {}},
        {0.0f, {"TriggerEnter Runner", "TriggerStay Runner"}, {"TriggerEnter Zone", "TriggerStay Zone"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        StepAt(s.x);
        EXPECT_EQ(zoneLog->Take(), s.zone);
        EXPECT_EQ(runnerLog->Take(), s.runner);
    }
}

// Stay messages are left out for classes that do not handle them, and only for those: a
// class that handles enter and exit alone still gets them, and a class that inherits its
// stay handler from a base still gets every stay.
TEST_F(Triggers, StayMessagesReachTheClassesThatHandleThemAlsoThroughABase)
{
    struct EnterExit : MonoBehaviour {
        Log log;
        void OnTriggerEnter(Collider* other) override { log.push_back("TriggerEnter " + other->Name()); }
        void OnTriggerExit(Collider* other) override { log.push_back("TriggerExit " + other->Name()); }
    };
    struct InheritedStay : Recorder {};
    auto* edges = zone->GetGameObject()->AddComponent<EnterExit>();
    auto* inherited = runner->GetGameObject()->AddComponent<InheritedStay>();
    StepAt(-1.0f);
    StepAt(0.0f);
    StepAt(3.0f);
    EXPECT_EQ(edges->log, (Log{"TriggerEnter Runner", "TriggerExit Runner"}));
    EXPECT_EQ(inherited->Take(), (Log{"TriggerEnter Zone", "TriggerStay Zone", "TriggerStay Zone", "TriggerExit Zone"}));
}

// Which objects hear stay messages is kept as their components come and go: a handler
// added while its object touches hears the very next step, on the body's object and on
// the collider's child alike (a disabled one too); one of two handlers leaving keeps the
// other; a handler added after the last one left is heard again; a copied object's
// handlers are heard from its first step.
TEST_F(Triggers, StayHandlersAddedOrRemovedWhileTouchingAreHeardFromTheNextStep)
{
    GameObject* walker = Object("Walker", {0, 0, 0.5f});
    Body(walker->GetTransform(), true);
    GameObject* foot = Object("Foot", {0, 0, 0.5f});
    foot->GetTransform()->SetParent(walker->GetTransform());
    foot->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Physics::Simulate(kStep);
    ASSERT_EQ(zoneLog->Take(), (Log{"TriggerEnter Foot", "TriggerStay Foot"}));

    auto* onBody = walker->AddComponent<Recorder>();
    auto* onFoot = foot->AddComponent<Recorder>();
    onFoot->SetEnabled(false);
    Physics::Simulate(kStep);
    EXPECT_EQ(onBody->Take(), Log{"TriggerStay Zone"});
    EXPECT_EQ(onFoot->Take(), Log{"TriggerStay Zone"});

    auto* second = walker->AddComponent<Recorder>();
    DestroyImmediate(onBody);
    Physics::Simulate(kStep);
    EXPECT_EQ(second->Take(), Log{"TriggerStay Zone"});
    EXPECT_EQ(onFoot->Take(), Log{"TriggerStay Zone"});

    DestroyImmediate(second);
    DestroyImmediate(onFoot);
    Physics::Simulate(kStep);
    EXPECT_EQ(zoneLog->Take(), (Log{"TriggerStay Foot", "TriggerStay Foot", "TriggerStay Foot"}));
    auto* again = foot->AddComponent<Recorder>();
    Physics::Simulate(kStep);
    EXPECT_EQ(again->Take(), Log{"TriggerStay Zone"});

    GameObject* copy = Instantiate(walker);
    auto* copied = copy->GetComponentInChildren<Recorder>();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, again);
    Physics::Simulate(kStep);
    EXPECT_EQ(copied->Take(), (Log{"TriggerEnter Zone", "TriggerStay Zone"}));
    EXPECT_EQ(again->Take(), Log{"TriggerStay Zone"});
}

TEST_F(Triggers, LeavingTheWorldSendsExitsAtOnce)
{
    StepAt(0.0f);
    zoneLog->Take();
    runnerLog->Take();

    runner->SetEnabled(false);
    EXPECT_EQ(runnerLog->Take(), Log{"TriggerExit Zone"});
    EXPECT_EQ(zoneLog->Take(), Log{"TriggerExit Runner"});
    StepAt(0.0f);
    EXPECT_TRUE(zoneLog->Take().empty());

    runner->SetEnabled(true);
    StepAt(0.0f);
    EXPECT_EQ(zoneLog->Take(), (Log{"TriggerEnter Runner", "TriggerStay Runner"}));
    runnerLog->Take();

    // The trigger's object is destroyed while the runner is inside.
    Destroy(zone->GetGameObject());
    EXPECT_EQ(runnerLog->Take(), Log{"TriggerExit Zone"});
    StepAt(0.0f);
    StepAt(0.5f);
    EXPECT_TRUE(runnerLog->Take().empty());
}

TEST_F(Triggers, DestroyInsideAFrameSendsTheExitAtTheEndOfThatFrame)
{
    StepAt(0.0f);
    runnerLog->Take();
    const Handle<BoxCollider> zoneHandle(zone);
    auto* killer = GameObject::Create("Killer")->AddComponent<Killer>();
    killer->victim = zone->GetGameObject();
    // Shorter than a fixed step: the frame has no physics step of its own.
    Runtime::Step(0.001);
    EXPECT_EQ(runnerLog->Take(), Log{"TriggerExit Zone"});
    EXPECT_FALSE(zoneHandle.IsAlive());
}

TEST_F(Triggers, ATriggerNeedsABodyOnOneSide)
{
    // Static ball inside the static zone: nothing. Giving it a body starts the pair.
    auto* rock = Ball("Rock", {0, 0.5f, 0}, 0.3f);
    auto* rockLog = rock->GetGameObject()->AddComponent<Recorder>();
    Steps(3);
    EXPECT_TRUE(rockLog->Take().empty());
    Body(rock, true);
    Steps(1);
    EXPECT_EQ(rockLog->Take(), (Log{"TriggerEnter Zone", "TriggerStay Zone"}));
}

TEST_F(Triggers, ChildCollidersReportToTheirObjectAndTheBodyObject)
{
    // A kinematic carrier with a trigger on a child object, over a static crate.
    GameObject* carrier = Object("Carrier", {0, 10, 0});
    Body(carrier->GetTransform(), true);
    auto* carrierLog = carrier->AddComponent<Recorder>();
    carrierLog->SetEnabled(false); // physics messages reach disabled behaviours too
    GameObject* sensor = Object("Sensor", {0, 10, 0});
    sensor->GetTransform()->SetParent(carrier->GetTransform());
    sensor->AddComponent<SphereCollider>()->SetIsTrigger(true);
    auto* sensorLog = sensor->AddComponent<Recorder>();
    auto* crate = Box("Crate", {0, 20, 0});
    auto* crateLog = crate->GetGameObject()->AddComponent<Recorder>();
    Steps(1);
    EXPECT_TRUE(crateLog->Take().empty());

    carrier->GetTransform()->SetPosition({0, 20.5f, 0});
    Steps(1);
    EXPECT_EQ(crateLog->Take(), (Log{"TriggerEnter Sensor", "TriggerStay Sensor"}));
    EXPECT_EQ(sensorLog->Take(), (Log{"TriggerEnter Crate", "TriggerStay Crate"}));
    EXPECT_EQ(carrierLog->Take(), (Log{"TriggerEnter Crate", "TriggerStay Crate"}));
}

// The messages of a step go out pair by pair in the order the pairs began, whatever the
// pairs that ended in between; a pair that begins again counts as beginning then. All
// trigger messages of a step come before its collision messages.
TEST_F(Triggers, MessagesFollowTheOrderInWhichPairsBegan)
{
    std::vector<SphereCollider*> runners;
    for (const char* name : {"R1", "R2", "R3"}) {
        runners.push_back(Ball(name, {-5, 0, 0}, 0.2f));
        Body(runners.back(), true);
    }
    auto place = [&](std::initializer_list<float> xs) {
        std::size_t i = 0;
        for (float x : xs) {
            runners[i]->GetTransform()->SetPosition({x, 0, 0.6f * static_cast<float>(i) - 0.6f});
            ++i;
        }
    };
    runner->GetTransform()->SetPosition({-9, 0, 0});
    struct StepCase {
        std::initializer_list<float> xs; // R1, R2, R3
        Log zone;
    };
    const StepCase steps[] = {
        {{0, -5, -5}, {"TriggerEnter R1", "TriggerStay R1"}},
        {{0, 0, -5}, {"TriggerStay R1", "TriggerEnter R2", "TriggerStay R2"}},
        {{0, 0, 0}, {"TriggerStay R1", "TriggerStay R2", "TriggerEnter R3", "TriggerStay R3"}},
        {{-5, 0, 0}, {"TriggerExit R1", "TriggerStay R2", "TriggerStay R3"}},
        {{0, 0, 0}, {"TriggerStay R2", "TriggerStay R3", "TriggerEnter R1", "TriggerStay R1"}},
        {{0, -5, 0}, {"TriggerExit R2", "TriggerStay R3", "TriggerStay R1"}},
        {{0, 0, 0}, {"TriggerStay R3", "TriggerStay R1", "TriggerEnter R2", "TriggerStay R2"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        place(steps[i].xs);
        Physics::Simulate(kStep);
        EXPECT_EQ(zoneLog->Take(), steps[i].zone);
    }

    // A ball that begins to touch a block before it enters the zone still hears the zone
    // first within a step.
    auto* block = Box("Block", {0, 5, 0});
    auto* ball = Ball("Ball", {1.0f, 5, 0}, 0.55f);
    Body(ball);
    auto* ballLog = ball->GetGameObject()->AddComponent<Recorder>();
    Physics::Simulate(kStep);
    ASSERT_EQ(ballLog->Take(), Log{"CollisionEnter Block"});
    ball->GetTransform()->SetPosition({1.0f, 0.5f, 0});
    block->GetTransform()->SetPosition({0, 0.5f, 0});
    Physics::Simulate(kStep);
    const Log both = ballLog->Take();
    ASSERT_GE(both.size(), 3u);
    EXPECT_EQ(both[0], "TriggerEnter Zone");
    EXPECT_EQ(both[1], "TriggerStay Zone");
    EXPECT_EQ(both[2].rfind("Collision", 0), 0u);
}

class Collisions : public PhysicsTestBase {};

TEST_F(Collisions, AFallingBallLandsWithEnterThenStay)
{
    Physics::gravity = Vector3(0, -9.81f, 0);
    auto* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
    auto* floorLog = floor->GetGameObject()->AddComponent<Recorder>();
    auto* ball = Ball("Ball", {0, 1.5f, 0});
    Rigidbody* rb = Body(ball);
    rb->SetVelocity({0, -5, 0});
    auto* ballLog = ball->GetGameObject()->AddComponent<Recorder>();

    // Driven by the frame loop's fixed steps this time.
    ASSERT_TRUE(Runtime::RunUntil([&] { return !ballLog->log.empty(); }, 60));
    ASSERT_EQ(ballLog->Take(), Log{"CollisionEnter Floor"});
    ASSERT_EQ(floorLog->Take(), Log{"CollisionEnter Ball"});
    const Collision& onBall = ballLog->collisions.front();
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onBall.gameObject, floor->GetGameObject());
    ASSERT_FALSE(onBall.contacts.empty());
    EXPECT_GT(onBall.contacts[0].normal.y, 0.99f);
    EXPECT_EQ(onBall.contacts[0].thisCollider, ball);
    EXPECT_GT(onBall.relativeVelocity.y, 4.0f);
    const Collision& onFloor = floorLog->collisions.front();
    EXPECT_EQ(onFloor.rigidbody, rb);
    EXPECT_LT(onFloor.contacts[0].normal.y, -0.99f);

    Runtime::Run(30);
    const Log later = ballLog->Take();
    ASSERT_FALSE(later.empty());
    for (const auto& entry : later) EXPECT_EQ(entry, "CollisionStay Floor");
    EXPECT_NEAR(ball->GetTransform()->Position().y, 1.0f, 0.05f);

    // A kinematic ball put into the floor touches nothing.
    auto* ghost = Ball("Ghost", {3, 0.5f, 0});
    Body(ghost, true);
    auto* ghostLog = ghost->GetGameObject()->AddComponent<Recorder>();
    Steps(2);
    EXPECT_TRUE(ghostLog->Take().empty());
}

TEST_F(Collisions, EachColliderOfABodyReportsItsOwnContacts)
{
    // A cart: a ball at its root and a box on a child object hanging below one side. It
    // falls onto a second body's box; only the child box touches it.
    Physics::gravity = Vector3(0, -9.81f, 0);
    GameObject* cart = Object("Cart", {0, 3, 0});
    cart->AddComponent<SphereCollider>();
    Rigidbody* cartBody = cart->AddComponent<Rigidbody>();
    cartBody->SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto* cartLog = cart->AddComponent<Recorder>();
    GameObject* hook = Object("Hook", {3, 1.5f, 0});
    hook->GetTransform()->SetParent(cart->GetTransform());
    hook->AddComponent<BoxCollider>();
    auto* hookLog = hook->AddComponent<Recorder>();

    auto* anvil = Box("Anvil", {3, 0, 0}, {2, 1, 2});
    Body(anvil)->SetConstraints(RigidbodyConstraints::FreezeAll);
    auto* anvilLog = anvil->GetGameObject()->AddComponent<Recorder>();

    for (int i = 0; i < 60 && anvilLog->log.empty(); ++i) Steps(1);
    ASSERT_EQ(anvilLog->Take(), std::vector<std::string>{"CollisionEnter Hook"});
    EXPECT_EQ(anvilLog->collisions[0].rigidbody, cartBody);
    EXPECT_EQ(anvilLog->collisions[0].gameObject, cart);
    EXPECT_EQ(hookLog->Take(), std::vector<std::string>{"CollisionEnter Anvil"});
    EXPECT_EQ(cartLog->Take(), std::vector<std::string>{"CollisionEnter Anvil"});
    ASSERT_FALSE(cartLog->collisions[0].contacts.empty());
    EXPECT_EQ(cartLog->collisions[0].contacts[0].thisCollider, hook->GetComponent<Collider>());
    EXPECT_GT(cartLog->collisions[0].contacts[0].normal.y, 0.99f);
}

// While nothing in the scene handles a stay, a trigger's enter adds a handler to a body
// that rests on a block: the step's collision messages come after its trigger messages, so
// the new handler hears its body's stay in that very step.
TEST_F(Collisions, AStayHandlerAddedByAnEarlierMessageOfTheStepHearsThatStep)
{
    struct AddsRecorder : MonoBehaviour {
        GameObject* to = nullptr;
        Recorder* added = nullptr;
        void OnTriggerEnter(Collider*) override
        {
            if (!added) added = to->AddComponent<Recorder>();
        }
    };
    Box("Block", {0, 0, 0});
    auto* ball = Ball("Ball", {0, 0.99f, 0});
    Body(ball)->SetConstraints(RigidbodyConstraints::FreezeAll);
    auto* zone = Box("Zone", {10, 0, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    auto* adder = zone->GetGameObject()->AddComponent<AddsRecorder>();
    adder->to = ball->GetGameObject();
    auto* runner = Ball("Runner", {5, 0, 0});
    Body(runner, true);
    Steps(2);
    ASSERT_EQ(adder->added, nullptr);
    runner->GetTransform()->SetPosition({10, 0, 0});
    Physics::Simulate(kStep);
    ASSERT_NE(adder->added, nullptr);
    EXPECT_EQ(adder->added->Take(), Log{"CollisionStay Block"});
    Physics::Simulate(kStep);
    EXPECT_EQ(adder->added->Take(), Log{"CollisionStay Block"});
}

// Pairs are decided afresh when a body's or a collider's settings change under pairs that
// exist: each change leaves the pairs its rules allow, and undoing it brings them back.
// "Ball" is a frozen dynamic body with a trigger child "Feeler"; "Rock" is a static ball
// both touch, "Zone" a static trigger around the ball alone.
TEST_F(Collisions, SettingsChangedUnderLivePairsDecideThemAfresh)
{
    const int aside = LayerMask::NameToLayer("MapObject");
    Physics::IgnoreLayerCollision(0, aside);
    auto* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody* body = Body(ball);
    body->SetConstraints(RigidbodyConstraints::FreezeAll);
    GameObject* feeler = Object("Feeler", {0.5f, 0, 0});
    feeler->GetTransform()->SetParent(ball->GetTransform());
    auto* feelerBall = feeler->AddComponent<SphereCollider>();
    feelerBall->SetRadius(0.3f);
    feelerBall->SetIsTrigger(true);
    auto* rock = Ball("Rock", {0.8f, 0, 0}, 0.5f);
    auto* rockLog = rock->GetGameObject()->AddComponent<Recorder>();
    auto* zone = Box("Zone", {-0.6f, 0, 0}, {0.6f, 0.6f, 0.6f});
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->GetGameObject()->AddComponent<Recorder>();

    // The stay messages of one step: who is touching whom now (trigger pairs come first).
    auto touching = [&] {
        Steps(1);
        rockLog->Take();
        zoneLog->Take();
        Steps(1);
        std::string out;
        for (const std::string& line : rockLog->Take())
            if (line.find("Stay") != std::string::npos) out += "rock:" + line.substr(line.find(' ') + 1) + " ";
        for (const std::string& line : zoneLog->Take())
            if (line.find("Stay") != std::string::npos) out += "zone:" + line.substr(line.find(' ') + 1) + " ";
        return out;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* expected;
    };
    const Change changes[] = {
        {"as placed", [] {}, "rock:Feeler rock:Ball zone:Ball "},
        {"kinematic: no dynamic side against the rock", [&] { body->SetIsKinematic(true); }, "rock:Feeler zone:Ball "},
        {"dynamic again", [&] { body->SetIsKinematic(false); }, "rock:Feeler rock:Ball zone:Ball "},
        {"detection off, the body's trigger too", [&] { body->SetDetectCollisions(false); }, ""},
        {"detection on", [&] { body->SetDetectCollisions(true); }, "rock:Feeler rock:Ball zone:Ball "},
        {"the rock on a layer the body ignores", [&] { rock->GetGameObject()->SetLayer(aside); }, "zone:Ball "},
        {"the rock back", [&] { rock->GetGameObject()->SetLayer(0); }, "rock:Feeler rock:Ball zone:Ball "},
        {"the ball on that layer", [&] { ball->GetGameObject()->SetLayer(aside); }, "rock:Feeler "},
        {"the ball back", [&] { ball->GetGameObject()->SetLayer(0); }, "rock:Feeler rock:Ball zone:Ball "},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_EQ(touching(), change.expected);
    }

    // Nor does the solver hold up a body that stopped detecting: a ball resting on a
    // floor falls through it.
    Physics::gravity = Vector3(0, -9.81f, 0);
    Box("Floor", {20, 0, 0}, {4, 1, 4});
    Rigidbody* faller = Body(Ball("Faller", {20, 1.0f, 0}));
    Steps(30);
    EXPECT_NEAR(faller->GetTransform()->Position().y, 1.0f, 0.05f) << "resting on the floor";
    faller->SetDetectCollisions(false);
    Steps(30);
    EXPECT_LT(faller->GetTransform()->Position().y, 0.0f);
}

} // namespace
