/*
 * Follows the default pool through the life of its units: taken from a template, given back, taken
 * again and destroyed by clearing. Scene units move between the manager's work and idle anchors on
 * the way. The steps build on each other, so the counts checked at the end depend on which units
 * were given back earlier.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "framework/pools/ObjectPool.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;
using Engine::GameObject;

namespace PoolTest {

// Counts its Restore calls, so that a real return can be told from a repeated one.
struct Resettable : Engine::MonoBehaviour, IPoolRestorable {
    int restored = 0;
    void Restore() override { ++restored; }
};
struct Plain : Engine::Object {};

} // namespace PoolTest

using namespace PoolTest;

namespace {
class ObjectPool : public BrimTest::EngineTest {};
} // namespace

TEST_F(ObjectPool, UnitsAreReusedRestoredAndClearedPerTemplate)
{
    Engine::LogCapture capture;
    GameObject* source = GameObject::Create("Shell");
    source->AddComponent<Resettable>();
    PoolManager& manager = PoolManager::Instance();
    Pool& pool = manager.DefaultPool();
    EXPECT_EQ(manager.GetPool(PoolManager::DefaultPoolName), &pool);
    EXPECT_FALSE(manager.IdleAnchor()->GetGameObject()->ActiveSelf());

    GameObject* first = pool.TakeSceneObject(source);
    // The unit is destroyed by the forced clear near the end, and only the handle can be asked
    // about it after that.
    const Engine::Handle<GameObject> firstHandle(first);
    GameObject* second = pool.TakeSceneObject(source);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "two takes from a fresh group make two units";
    EXPECT_EQ(pool.CreatedCount(), 2);
    EXPECT_EQ(first->GetTransform()->Parent(), manager.WorkAnchor());

    EXPECT_TRUE(pool.Restore(first));
    EXPECT_EQ(first->GetComponent<Resettable>()->restored, 1);
    EXPECT_EQ(first->GetTransform()->Parent(), manager.IdleAnchor());
    EXPECT_FALSE(first->ActiveInHierarchy());
    // The result says whether the object belongs to this pool, not whether the call changed
    // anything, so a second return still gives true.
    EXPECT_TRUE(pool.Restore(first)) << "a unit of this pool";
    EXPECT_EQ(first->GetComponent<Resettable>()->restored, 1) << "an idle unit is left alone";
    EXPECT_FALSE(pool.Restore(source)) << "an object the pool never made";
    EXPECT_EQ(pool.TakeSceneObject(source), first) << "the rested unit comes back";

    // A second template for an existing group is refused.
    UnitGroup* group = pool.FindGroup(source);
    ASSERT_NE(group, nullptr);
    group->SetTemplate(GameObject::Create("Other"));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "You can't reset the template!"));
    EXPECT_EQ(group->Template(), source);

    // Plain objects are made by their parameterless constructor.
    Plain key;
    // Raises the created count to 3: two shells and this object. It is given back at once, so that
    // it is resting when the pool is cleared.
    auto made = pool.TakeObject<Plain>(&key);
    ASSERT_TRUE(made);
    EXPECT_TRUE(pool.Restore(made.get()));

    // A unit at work keeps its group and its pool.
    pool.Restore(second);
    // Without force only resting units are destroyed. `first` is at work while `second` and `made`
    // rest, so 3 - 2 = 1 unit remains and the result is false.
    EXPECT_FALSE(pool.Clear(false)) << "one unit of the shells is still at work";
    manager.ClearPool(PoolManager::DefaultPoolName, false);
    EXPECT_EQ(manager.GetPool(PoolManager::DefaultPoolName), &pool);
    EXPECT_EQ(pool.CreatedCount(), 1) << "the resting shell and the plain object were destroyed";
    // Forcing takes the working unit too, which leaves nothing and gives true.
    EXPECT_TRUE(pool.Clear(true));
    EXPECT_EQ(pool.CreatedCount(), 0);
    Engine::Runtime::Step();
    EXPECT_FALSE(firstHandle.IsAlive());
    EXPECT_TRUE(manager.MakePool("Empty").Clear(false)) << "an empty pool is fully cleared";
    // With no units left to hold it, the pool itself is dropped from the manager, unlike the
    // default pool above.
    manager.ClearPool("Empty", false);
    EXPECT_EQ(manager.GetPool("Empty"), nullptr);
}
