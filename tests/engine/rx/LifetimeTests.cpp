// AddTo: subscriptions end with their object or component, never on deactivation.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/rx/internal/LifetimeTrigger.h"
#include "tests/support/EngineFixture.h"

#include <functional>
#include <string>

using namespace Engine;

namespace {

// Binds disposables to game objects and components with AddTo and checks when they are released.
// Each table row builds a small parent and child scene with one counter per binding, applies one
// action, runs two frames and compares the counters. The single tests cover immediate destruction,
// an inactive object, null targets and the value AddTo returns. The counters live in the scene
// object or the test and are reached by reference, so they must outlive the bindings.
struct Health : MonoBehaviour {};
struct Mover : MonoBehaviour {};

// A parent with a child that holds two components; bindings are counted when released.
struct Room {
    // The members are initialized from top to bottom, so the child exists before its components
    // are added.
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    Health* health = child->AddComponent<Health>();
    Mover* mover = child->AddComponent<Mover>();
    // Plain counts rather than flags, so a binding released twice shows as 2.
    int objectReleased = 0, healthReleased = 0, moverReleased = 0;

    Room()
    {
        // Parenting lets the rows that act on the parent reach the child and its bindings.
        child->GetTransform()->SetParent(parent->GetTransform(), false);
        // The callbacks keep `this`, so a Room must stay where it was built and not be copied or
        // moved.
        AddTo(Disposable::Create([this] { ++objectReleased; }), child);
        AddTo(Disposable::Create([this] { ++healthReleased; }), health);
        AddTo(Disposable::Create([this] { ++moverReleased; }), mover);
    }
    // What is still bound is released before the counters go.
    ~Room()
    {
        // A row may have destroyed the parent already. The handle then gives null, where the raw
        // `parent` pointer would dangle.
        if (GameObject* p = parentHandle.Get()) DestroyImmediate(p);
    }
    // Initialized from `parent`, so it has to be declared after it.
    Handle<GameObject> parentHandle{parent};
};

struct LifetimeCase {
    // Also the suffix of the generated test name, so it must be unique and free of spaces.
    const char* name;
    std::function<void(Room&)> action;
    int objectReleased, healthReleased, moverReleased;
};

class AddToTable : public BrimTest::EngineTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(AddToTable, ReleasesOnDestroyOnly)
{
    const auto& c = GetParam();
    Room room;
    c.action(room);
    // Gives deferred destruction and the row that destroys from an update handler frames to run
    // in.
    Runtime::Run(2);
    EXPECT_EQ(room.objectReleased, c.objectReleased);
    EXPECT_EQ(room.healthReleased, c.healthReleased);
    EXPECT_EQ(room.moverReleased, c.moverReleased);
}

// The three numbers are the releases for the object, for health and for mover. Switching off gives
// 0, 0, 0; destroying the child or its parent gives 1, 1, 1; destroying health alone gives 0, 1,
// 0, since the object and its other component live on.
INSTANTIATE_TEST_SUITE_P(
    Table, AddToTable,
    ::testing::Values(
        LifetimeCase{"NothingHappens", [](Room&) {}, 0, 0, 0},
        LifetimeCase{"DeactivateObject", [](Room& r) { r.child->SetActive(false); }, 0, 0, 0},
        LifetimeCase{"DeactivateParent", [](Room& r) { r.parent->SetActive(false); }, 0, 0, 0},
        LifetimeCase{"DisableComponent", [](Room& r) { r.health->SetEnabled(false); }, 0, 0, 0},
        LifetimeCase{"DestroyObject", [](Room& r) { Destroy(r.child); }, 1, 1, 1},
        LifetimeCase{"DestroyParent", [](Room& r) { Destroy(r.parent); }, 1, 1, 1},
        LifetimeCase{"DestroyInactiveObject",
                     [](Room& r) {
                         r.child->SetActive(false);
                         Destroy(r.child);
                     },
                     1, 1, 1},
        LifetimeCase{"DestroyOneComponent", [](Room& r) { Destroy(r.health); }, 0, 1, 0},
        // Quiet frames first, in which the end-of-frame check finds nothing gone and skips.
        LifetimeCase{"DestroyOneComponentAfterQuietFrames",
                     [](Room& r) {
                         Runtime::Run(3);
                         Destroy(r.health);
                     },
                     0, 1, 0},
        LifetimeCase{"DestroyOtherObjectThenComponent",
                     [](Room& r) {
                         // Another object goes first and a frame passes, so mover's release comes
                         // after an end of frame that had something unrelated to deal with.
                         Destroy(GameObject::Create("bystander"));
                         Runtime::Run(1);
                         Destroy(r.mover);
                     },
                     0, 0, 1},
        LifetimeCase{"DestroyInsideAFrame",
                     [](Room& r) {
                         // The action returns before the frame runs, so the handle is kept on the
                         // heap and shared with the handler, which uses it to end its own
                         // subscription after one call.
                         auto once = std::make_shared<DisposablePtr>();
                         *once = Observable::EveryUpdate()->Subscribe([&r, once](std::int64_t) {
                             Destroy(r.mover);
                             (*once)->Dispose();
                         });
                     },
                     0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class Binding : public BrimTest::EngineTest {};

TEST_F(Binding, ObjectStreamStopsAtTheDestroyItself)
{
    auto hits = std::make_shared<Subject<int>>();
    GameObject* enemy = GameObject::Create("enemy");
    int received = 0;
    AddTo(hits->Subscribe([&](int) { ++received; }), enemy);
    hits->OnNext(1);
    DestroyImmediate(enemy);
    // Checked with no frame run in between: the subscription is gone when DestroyImmediate
    // returns.
    EXPECT_FALSE(hits->HasObservers());
    hits->OnNext(2);
    EXPECT_EQ(received, 1);
}

TEST_F(Binding, ObjectNeverActivatedStillReleases)
{
    GameObject* go = GameObject::Create("dormant");
    go->SetActive(false);
    int released = 0;
    AddTo(Disposable::Create([&] { ++released; }), go);
    Destroy(go);
    // No frame runs here either; the binding on the inactive object is released by the time
    // Destroy returns.
    EXPECT_EQ(released, 1);
}

TEST_F(Binding, MissingTargetsReleaseAtOnceAndOneHelperServesAnObject)
{
    int released = 0;
    // The cast picks the overload, as a bare nullptr would fit both pointer types.
    AddTo(Disposable::Create([&] { ++released; }), static_cast<GameObject*>(nullptr));
    AddTo(Disposable::Create([&] { ++released; }), static_cast<Component*>(nullptr));
    EXPECT_EQ(released, 2);

    GameObject* go = GameObject::Create("busy");
    auto* health = go->AddComponent<Health>();
    for (int i = 0; i < 40; ++i) {
        AddTo(Disposable::Create([] {}), health);
        AddTo(Disposable::Create([] {}), go);
    }
    // 80 bindings, half of them through a component, share one trigger on the object.
    EXPECT_EQ(go->GetComponents<detail::rx::LifetimeTrigger>().size(), 1u);
}

TEST_F(Binding, ReturnsTheDisposableForEveryTarget)
{
    GameObject* go = GameObject::Create("go");
    auto* health = go->AddComponent<Health>();
    CompositeDisposable set;
    auto subject = std::make_shared<Subject<int>>();
    auto sub = subject->Subscribe([](int) {});
    // Handing back the same pointer lets a caller bind and keep a subscription in one expression.
    EXPECT_EQ(AddTo(sub, go), sub);
    EXPECT_EQ(AddTo(sub, health), sub);
    EXPECT_EQ(AddTo(sub, set), sub);
    EXPECT_EQ(AddTo(subject, set), subject); // subjects are disposables too
    // Only two of the four calls name the set, one with `sub` and one with the subject.
    EXPECT_EQ(set.Count(), 2u);
}

} // namespace
