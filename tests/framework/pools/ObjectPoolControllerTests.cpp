// Instantiating through the pools: the marker decides, Destroy gives back or destroys.
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "framework/pools/ObjectPool.h"
#include "framework/pools/ObjectPoolController.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;
using Engine::GameObject;
using Engine::Vector3;

namespace {

// Supplies templates in two kinds, with and without the marker, so that the tests can compare the
// pooled path with plain copying.
class ObjectPoolControllerTest : public BrimTest::EngineTest {
protected:
    // A template under an inactive root, so that it never runs itself.
    static GameObject* MakeTemplate(const char* name, bool marked)
    {
        GameObject* root = GameObject::Create("Templates");
        // Only the root is switched off. The shell keeps its own active flag and is inactive
        // merely through its parent, so an instance placed elsewhere can be active at once.
        root->SetActive(false);
        GameObject* shell = GameObject::Create(name);
        shell->GetTransform()->SetParent(root->GetTransform(), false);
        // Added after the reparenting, so the component joins an object that is already inactive
        // in the hierarchy.
        if (marked) shell->AddComponent<PoolObjectMarker>();
        return shell;
    }
};

TEST_F(ObjectPoolControllerTest, AMarkedTemplateIsServedByItsPoolAndItsInstancesComeBack)
{
    GameObject* shell = MakeTemplate("Shell", true);
    GameObject* first = ObjectPoolController::Instantiate(shell, Vector3(1, 2, 3), Engine::Quaternion::identity);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ObjectPoolController::IsPooledInstance(first));
    EXPECT_TRUE(first->ActiveInHierarchy());
    EXPECT_EQ(first->GetTransform()->Position(), Vector3(1, 2, 3));
    // The handle can be asked whether the object still exists, which the raw pointer can't tell
    // once the object is gone.
    const Engine::Handle<GameObject> kept(first);

    ObjectPoolController::Destroy(first);
    // The step gives a deferred destruction time to happen; without it a wrongly destroyed
    // instance could still look alive in the next check.
    Engine::Runtime::Step();
    ASSERT_TRUE(kept.IsAlive()) << "a pooled instance is given back, not destroyed";
    EXPECT_FALSE(first->ActiveInHierarchy());
    EXPECT_EQ(first->GetTransform()->Parent(), PoolManager::Instance().IdleAnchor());

    GameObject* again = ObjectPoolController::Instantiate(shell, Vector3(4, 5, 6), Engine::Quaternion::identity);
    EXPECT_EQ(again, first) << "the resting instance is reused";
    EXPECT_EQ(again->GetTransform()->Position(), Vector3(4, 5, 6));
    // Two Instantiate calls have been made by now, yet one object was created; a count of 2 would
    // mean that the second call ignored the resting instance.
    EXPECT_EQ(PoolManager::Instance().DefaultPool().CreatedCount(), 1);
}

TEST_F(ObjectPoolControllerTest, AnUnmarkedTemplateIsCopiedPlainlyAndItsInstancesDestroyed)
{
    GameObject* shell = MakeTemplate("Plain", false);
    GameObject* copy = ObjectPoolController::Instantiate(shell, Vector3(0, 1, 0), Engine::Quaternion::identity);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(ObjectPoolController::IsPooledInstance(copy));
    EXPECT_EQ(copy->GetTransform()->Position(), Vector3(0, 1, 0));
    const Engine::Handle<GameObject> kept(copy);
    ObjectPoolController::Destroy(copy);
    ObjectPoolController::Destroy(kept.Get()); // a second destroy of a gone object is harmless
    Engine::Runtime::Step();
    EXPECT_FALSE(kept.IsAlive());
    // A group is looked up by its template, so null shows that the plain path never entered the
    // pool at all.
    EXPECT_EQ(PoolManager::Instance().DefaultPool().FindGroup(shell), nullptr) << "no pool group for a plain template";
}

TEST_F(ObjectPoolControllerTest, AComponentTemplateGivesTheMatchingComponentOfTheInstance)
{
    GameObject* shell = MakeTemplate("Shell", true);
    auto* marker = shell->GetComponent<PoolObjectMarker>();
    // Passing a component copies the whole object that carries it and returns the copy's own
    // marker, hence a pointer different from the template's.
    PoolObjectMarker* copy = ObjectPoolController::Instantiate(marker, Vector3(), Engine::Quaternion::identity);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, marker);
    EXPECT_TRUE(ObjectPoolController::IsPooledInstance(copy->GetGameObject()));
    // The cast selects the GameObject overload; a null template gives a null result instead of an
    // exception.
    EXPECT_EQ(ObjectPoolController::Instantiate(static_cast<GameObject*>(nullptr), Vector3(), Engine::Quaternion::identity),
              nullptr);
}

} // namespace
