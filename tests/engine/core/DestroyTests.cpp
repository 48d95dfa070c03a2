#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace Engine;

namespace {

// Kept outside the component, as a count stored in it would go with it; SetUp sets both back to 0
// for each test.
int g_updates = 0;
int g_destroyed = 0;

struct Counter : MonoBehaviour {
    void Update() override { ++g_updates; }
    void OnDestroy() override { ++g_destroyed; }
};

// Runs a callback from its Update once.
struct Actor : MonoBehaviour {
    std::function<void()> act;
    void Update() override
    {
        // The callback is taken out of act before it runs, so it runs once and may set a new one
        // for the next frame.
        if (act) std::exchange(act, nullptr)();
    }
};

class Destroying : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_updates = 0;
        g_destroyed = 0;
    }
};

} // namespace

TEST_F(Destroying, DuringAFrameTakesEffectAtItsEnd)
{
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Counter>();
    Handle<GameObject> handle(victim);
    bool aliveRightAfter = false;
    GameObject* killer = GameObject::Create("killer");
    killer->AddComponent<Actor>()->act = [&] {
        Destroy(victim);
        // Has to be read inside the callback, as the object is gone by the time Step returns.
        aliveRightAfter = handle.IsAlive();
    };
    Runtime::Step(0.0);
    EXPECT_TRUE(aliveRightAfter) << "a pending destroy keeps the object until the end of the frame";
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(g_destroyed, 1);
    // Read after the first frame, so it does not matter whether the victim was updated in it.
    const int updates = g_updates;
    Runtime::Step(0.0);
    EXPECT_EQ(g_updates, updates) << "a destroyed object's callbacks never run";
}

TEST_F(Destroying, ChildrenGoWithTheirParent)
{
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    GameObject* grandchild = GameObject::Create("grandchild");
    child->GetTransform()->SetParent(parent->GetTransform());
    grandchild->GetTransform()->SetParent(child->GetTransform());
    // Two levels below the destroyed parent, so the one OnDestroy counted below shows that the
    // destroy reaches the whole tree.
    grandchild->AddComponent<Counter>();
    Handle<GameObject> c(child), g(grandchild);
    Handle<Counter> comp(grandchild->GetComponent<Counter>());
    Destroy(parent);
    EXPECT_FALSE(c.IsAlive());
    EXPECT_FALSE(g.IsAlive());
    EXPECT_FALSE(comp.IsAlive());
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->RootCount(), 0);
}

TEST_F(Destroying, AComponentAloneLeavesItsObject)
{
    GameObject* go = GameObject::Create("a");
    auto* counter = go->AddComponent<Counter>();
    Destroy(counter);
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr);
    EXPECT_TRUE(go->IsAlive());
    LogCapture capture;
    // A transform cannot be destroyed on its own: the call logs an error and the object keeps it.
    Destroy(go->GetTransform());
    EXPECT_TRUE(capture.Contains(LogType::Error, "transform"));
    EXPECT_TRUE(go->GetTransform()->IsAlive());
}

TEST_F(Destroying, AfterADelayOfScaledTime)
{
    GameObject* go = GameObject::Create("a");
    Handle<GameObject> h(go);
    Destroy(go, 0.5f);
    // The delay of 0.5 is used up as 0.25, then 1.0 times a scale of 0, which adds nothing, then
    // 0.25. The sum is exactly 0.5, so an object goes as soon as its delay is reached and not one
    // frame later.
    Runtime::Step(0.25);
    EXPECT_TRUE(h.IsAlive());
    Time::SetTimeScale(0.0f);
    Runtime::Step(1.0);
    EXPECT_TRUE(h.IsAlive()) << "paused time does not run the delay";
    Time::SetTimeScale(1.0f);
    Runtime::Step(0.25);
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(Destroying, AReusedSlotNeverRevivesAnOldHandle)
{
    GameObject* first = GameObject::Create("first");
    Handle<GameObject> old(first);
    Destroy(first);
    // Gives the freed slot several chances to be used again; a handle that knew only the slot
    // would now find one of these objects.
    for (int i = 0; i < 8; ++i) GameObject::Create("later");
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_FALSE(old.IsEmpty()) << "a dead handle is not an unset one";
}

namespace {

// Runs a callback when it is disabled or destroyed, as a holder that hands its pieces back
// to a pool or takes new ones on its way out does.
struct Leaver : MonoBehaviour {
    std::function<void()> onDisable;
    std::function<void()> onDestroy;
    void OnDisable() override
    {
        // Emptied before the call, so a callback that leads to another OnDisable is not run a
        // second time.
        if (onDisable) std::exchange(onDisable, nullptr)();
    }
    void OnDestroy() override
    {
        if (onDestroy) std::exchange(onDestroy, nullptr)();
    }
};

// Compares addresses and never reads through t, so it may be asked about a transform that is
// already destroyed.
bool ListsRoot(const Scene* scene, const Transform* t)
{
    const auto& roots = scene->Roots();
    return std::find(roots.begin(), roots.end(), t) != roots.end();
}

} // namespace

// A destroy walks the tree as it stood when it began; objects its own callbacks move about
// must leave neither a scene's root list nor a parent pointing at a destroyed object.
TEST_F(Destroying, ObjectsMovedByTheDestroysOwnCallbacksLeaveNoStaleLinks)
{
    struct Case {
        const char* name;
        // Moves things about from the holder's callbacks; returns what it moved.
        std::function<GameObject*(GameObject* holder, GameObject* piece, Leaver* leaver)> move;
    };
    const Case cases[] = {
        {"a piece unparented to the scene in OnDisable",
         [](GameObject*, GameObject* piece, Leaver* leaver) {
             // Captured by value, because the callback runs during the destroy, after this
             // function has returned.
             leaver->onDisable = [piece] { piece->GetTransform()->SetParent(nullptr, false); };
             return piece;
         }},
        {"a piece unparented to the scene in OnDestroy",
         [](GameObject*, GameObject* piece, Leaver* leaver) {
             leaver->onDestroy = [piece] { piece->GetTransform()->SetParent(nullptr, false); };
             return piece;
         }},
        {"a piece moved under an object that stays",
         [](GameObject*, GameObject* piece, Leaver* leaver) {
             GameObject* keeper = GameObject::Create("keeper");
             // The keeper is outside the destroyed tree and survives. The piece belonged to the
             // tree when the destroy began, so it goes all the same and must vanish from the
             // keeper's children.
             leaver->onDisable = [piece, keeper] { piece->GetTransform()->SetParent(keeper->GetTransform(), false); };
             return piece;
         }},
        {"a newcomer parented to the holder in OnDestroy",
         [](GameObject* holder, GameObject*, Leaver* leaver) {
             GameObject* newcomer = GameObject::Create("newcomer");
             // The newcomer is not in the tree when the destroy begins and joins it only while the
             // holder is on its way out.
             leaver->onDestroy = [holder, newcomer] {
                 newcomer->GetTransform()->SetParent(holder->GetTransform(), false);
             };
             return newcomer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = SceneManager::GetActiveScene();
        GameObject* holder = GameObject::Create("holder");
        GameObject* piece = GameObject::Create("piece");
        piece->GetTransform()->SetParent(holder->GetTransform(), false);
        auto* leaver = holder->AddComponent<Leaver>();
        GameObject* moved = c.move(holder, piece, leaver);
        // The handle and the transform's address are taken now, since moved must not be read
        // through once the holder is destroyed.
        Handle<GameObject> movedHandle(moved);
        Transform* movedTransform = moved->GetTransform();
        // Null except in the case that creates a keeper; that round destroys it again, so the next
        // one does not find it.
        GameObject* keeper = GameObject::Find("keeper");

        DestroyImmediate(holder);
        EXPECT_FALSE(movedHandle.IsAlive()) << "what was in the tree, or joined it, goes with it";
        EXPECT_FALSE(ListsRoot(scene, movedTransform));
        if (keeper) {
            EXPECT_TRUE(keeper->GetTransform()->Children().empty());
            DestroyImmediate(keeper);
        }
        // Reading the roots renumbers every one of them: a stale entry would be read here.
        for (Transform* root : scene->Roots()) EXPECT_TRUE(root->IsAlive());
        // A whole frame must also get through what is left.
        Runtime::Step(0.0);
    }
}

// The shutdown tears down every root of every scene; a root whose teardown destroys other
// roots (a pool parking its objects at the scene's top) must not leave the rest of that
// walk reading them. Under the address sanitizer a stale read fails this test.
TEST_F(Destroying, ShutdownSkipsRootsThatAnEarlierRootsTeardownDestroyed)
{
    GameObject* owner = GameObject::Create("owner");
    std::vector<Handle<GameObject>> parked;
    for (int i = 0; i < 8; ++i) parked.emplace_back(GameObject::Create("parked"));
    owner->AddComponent<Leaver>()->onDestroy = [&parked] {
        for (const Handle<GameObject>& item : parked)
            if (GameObject* object = item.Get()) DestroyImmediate(object);
    };
    Runtime::Shutdown();
    for (const Handle<GameObject>& item : parked) EXPECT_FALSE(item.IsAlive());
}
