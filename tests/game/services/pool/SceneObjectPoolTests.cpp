/*
 * Tests the object pool, which is reached through static calls and keeps one list of objects per
 * template path. Get hands out the earliest made object of a path that rests, meaning switched off
 * and without a parent, and makes a new one when none does. The tests follow objects through that
 * loop: taken, put under a parent, then returned singly, by parent, by subtree or by a room
 * change. Since the lists outlive any one test, the fixture empties them before and after each
 * one, and the expected counts rely on that clean start.
 */
#include "engine/core/Handle.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/PoolItem.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"

#include <set>
#include <string>

using namespace Engine;
using Brimrock::Data::DataHub;
using Brimrock::Data::VfxRegulator;
using Brimrock::Services::PoolItem;
using Brimrock::Services::SceneObjectPool;
using Brimrock::Services::ServicesHub;

namespace {

// Templates of the default content kit: an effect (with a regulator of 2 s), a
// projectile, a coin, a floor tile and a floating message.
constexpr const char* kEffect = "Prefabs/Vfx/VFX_Hit";
constexpr const char* kBullet = "Prefabs/Bullets/Bullets_Arrow";
constexpr const char* kCoin = "Prefabs/Loots/Loots_Coin";
constexpr const char* kTile = "Prefabs/Locations/Forest/Forest_Floor";
// With the floor tile this stands for the kinds that a room change leaves in place, while the
// effect and the projectile stand for those it returns.
constexpr const char* kMessage = "Prefabs/Messages/Message_Damage";

// Starts every test with empty pool lists and fresh hubs, and defines what counts as a resting
// object.
class PoolTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ServicesHub::ResetForTests();
        DataHub::ResetForTests();
        // Entries left by an earlier test would be handed out here and would spoil the exact
        // counts, so the lists are emptied even though TearDown does it as well.
        SceneObjectPool::ClearAll();
    }
    // The pool is emptied first and the engine fixture goes last, so objects are forgotten while
    // the engine they belong to is still set up.
    void TearDown() override
    {
        SceneObjectPool::ClearAll();
        ServicesHub::ResetForTests();
        DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
    }

    // Passing false keeps the local placement, so the object moves along with its new parent.
    // Returning the object lets a Get be wrapped in the same expression.
    static GameObject* Under(GameObject* obj, GameObject* parent)
    {
        obj->GetTransform()->SetParent(parent->GetTransform(), false);
        return obj;
    }
    // Looks at the object's own switch, not at whether it is active in the hierarchy: an object
    // hidden only by its parent is still in use. Being switched off is not enough either, as a
    // child of another object does not rest.
    static bool Resting(const GameObject* obj) { return !obj->ActiveSelf() && obj->GetTransform()->Parent() == nullptr; }
};

} // namespace

TEST_F(PoolTest, GetMakesOnDemandAndReusesWhatWasGivenBack)
{
    GameObject* first = SceneObjectPool::Get(kCoin);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 1u);
    // The pool puts a PoolItem on what it makes. It holds the path the object belongs to and an id
    // that differs between two objects of the same path.
    auto* item = first->GetComponent<PoolItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Path(), kCoin);
    // The coin template carries no regulator, so the item has none to refer to.
    EXPECT_EQ(item->VfxRegulator(), nullptr);

    GameObject* second = SceneObjectPool::Get(kCoin);
    EXPECT_NE(second, first) << "the first is still in use";
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 2u);
    EXPECT_NE(second->GetComponent<PoolItem>()->Guid(), item->Guid());

    SceneObjectPool::Deactivate(first);
    EXPECT_TRUE(Resting(first));
    EXPECT_EQ(SceneObjectPool::Get(kCoin), first);
    EXPECT_TRUE(first->ActiveSelf());
    // Still two: the last Get reused the first object instead of adding a third.
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 2u);

    // An effect's regulator is found when the object is made.
    GameObject* effect = SceneObjectPool::Get(kEffect);
    EXPECT_EQ(effect->GetComponent<PoolItem>()->VfxRegulator(), effect->GetComponent<VfxRegulator>());
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(effect->GetComponent<VfxRegulator>(), nullptr);
}

// [destroyed, resting, destroyed]: the resting one is taken; the destroyed entries go when
// the list next grows.
TEST_F(PoolTest, GetDropsDestroyedEntriesWhenTheListGrows)
{
    GameObject* a = SceneObjectPool::Get(kCoin);
    GameObject* b = SceneObjectPool::Get(kCoin);
    GameObject* c = SceneObjectPool::Get(kCoin);
    SceneObjectPool::Deactivate(b);
    DestroyImmediate(a);
    DestroyImmediate(c);

    // Taking b needs no new object, so the list is not tidied and the two destroyed entries still
    // count: 3 in all. Count is therefore the length of the list, not the number of living
    // objects.
    EXPECT_EQ(SceneObjectPool::Get(kCoin), b);
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 3u);
    // Now nothing rests, so the list must grow. The entries of a and c are dropped first, which
    // leaves b plus the new object.
    GameObject* fresh = SceneObjectPool::Get(kCoin);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 2u) << "b and the new one";
}

// The pool follows its objects' active state, so it finds the one a walk of its list in
// making order would: given back or switched off directly, switched on and off again
// behind its back any number of times; never one only hidden by its parent, never one it
// forgot.
TEST_F(PoolTest, GetTakesTheEarliestMadeRestingObjectHoweverItCameToRest)
{
    GameObject* a = SceneObjectPool::Get(kCoin);
    GameObject* b = SceneObjectPool::Get(kCoin);
    GameObject* c = SceneObjectPool::Get(kCoin);
    GameObject* d = SceneObjectPool::Get(kCoin);
    GameObject* holder = GameObject::Create("Holder");
    Under(b, holder);
    // Only the parent is switched off, so b keeps its own active state and must not be handed out.
    holder->SetActive(false);
    // d comes to rest before c does, yet c is expected first below: making order decides, not the
    // order of return.
    SceneObjectPool::Deactivate(d);
    c->SetActive(false);

    EXPECT_EQ(SceneObjectPool::Get(kCoin), c) << "made before d";
    EXPECT_EQ(SceneObjectPool::Get(kCoin), d);
    // a is active, b is hidden by its parent, c and d were just taken, so a fifth object has to be
    // made.
    GameObject* e = SceneObjectPool::Get(kCoin);
    EXPECT_TRUE(e != a && e != b && e != c && e != d) << "b is in use under an inactive parent";
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 5u);

    // Each round reports a as resting and then as in use again. Repeating it 200 times shows that
    // stale reports neither pile up into duplicates nor hand out an active object.
    for (int i = 0; i < 200; ++i) {
        a->SetActive(false);
        a->SetActive(true);
    }
    // e is returned before a, but a was made earlier and so comes out first. The count stays at 5
    // because both Gets reuse.
    SceneObjectPool::Deactivate(e);
    a->SetActive(false);
    EXPECT_EQ(SceneObjectPool::Get(kCoin), a);
    EXPECT_EQ(SceneObjectPool::Get(kCoin), e);
    EXPECT_EQ(SceneObjectPool::Count(kCoin), 5u);

    GameObject* tile = SceneObjectPool::Get(kTile);
    SceneObjectPool::Clear(kTile);
    // The tile is switched off after its list was cleared. This change of state must not bring it
    // back into the pool.
    tile->SetActive(false);
    EXPECT_NE(SceneObjectPool::Get(kTile), tile) << "a forgotten object is never handed out again";
}

TEST_F(PoolTest, DeactivateDetachesCancelsTheTimedReturnAndIgnoresMissingObjects)
{
    GameObject* level = GameObject::Create("Level");
    // The offset separates local from world placement: at local (1, 2, 3) the effect stands at
    // world (11, 2, 3). Detaching keeps the local values, so it ends at world (1, 2, 3).
    level->GetTransform()->SetPosition({10, 0, 0});
    GameObject* effect = Under(SceneObjectPool::Get(kEffect), level);
    effect->GetTransform()->SetLocalPosition({1, 2, 3});
    int stops = 0;
    // The callback counts the regulator's timed ends. It must stay at 0, because a timer that
    // outlived the return could later act on an object already handed to someone else.
    effect->GetComponent<VfxRegulator>()->Initialize([&] { ++stops; });

    SceneObjectPool::Deactivate(effect);
    EXPECT_TRUE(Resting(effect));
    EXPECT_EQ(effect->GetTransform()->Position(), Vector3(1, 2, 3)) << "the world pose is not kept";
    // At 60 frames a second this is 3 s, one second more than the regulator needs.
    Runtime::Run(180); // past the regulator's 2 s
    EXPECT_EQ(stops, 0);

    // A missing object, and one the pool did not make.
    SceneObjectPool::Deactivate(nullptr);
    // The handle is asked again after the destruction, so the test does not keep using a raw
    // pointer to an object that is gone.
    const Engine::Handle<GameObject> gone(SceneObjectPool::Get(kCoin));
    DestroyImmediate(gone.Get());
    SceneObjectPool::Deactivate(gone.Get());
    GameObject* foreign = Under(GameObject::Create("Foreign"), level);
    SceneObjectPool::Deactivate(foreign);
    // An object without a PoolItem is still switched off and detached; the pool just has no list
    // to take it from.
    EXPECT_TRUE(Resting(foreign));
}

// "First" is the first in the pool's list (the earliest made), whatever the order in
// which the objects were put under the parent.
TEST_F(PoolTest, DeactivateByTransformReturnsTheFirstChildOrAllChildren)
{
    // The two flags give four combinations. Without shouldDestroyAll only the earlier made coin
    // comes to rest, even when the second coin was put under the parent before it.
    struct Case {
        bool shouldDestroyAll;
        bool secondPutUnderFirst;
        bool firstResting, secondResting;
    };
    for (const Case c : {Case{false, false, true, false}, Case{true, false, true, true}, Case{false, true, true, false},
                         Case{true, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.shouldDestroyAll << c.secondPutUnderFirst);
        SceneObjectPool::ClearAll();
        GameObject* parent = GameObject::Create("Parent");
        // Made before the other two, so it is the first coin in the list. It must be passed over
        // because its parent is a different one.
        GameObject* elsewhere = Under(SceneObjectPool::Get(kCoin), GameObject::Create("Other"));
        GameObject* first = SceneObjectPool::Get(kCoin);
        GameObject* second = SceneObjectPool::Get(kCoin);
        Under(c.secondPutUnderFirst ? second : first, parent);
        Under(c.secondPutUnderFirst ? first : second, parent);
        // Shares the parent but not the path, so it has to stay even when all children are
        // returned.
        GameObject* otherPath = Under(SceneObjectPool::Get(kTile), parent);

        SceneObjectPool::DeactivateByTransform(kCoin, parent->GetTransform(), c.shouldDestroyAll);
        EXPECT_EQ(Resting(first), c.firstResting);
        EXPECT_EQ(Resting(second), c.secondResting);
        EXPECT_FALSE(Resting(elsewhere));
        EXPECT_FALSE(Resting(otherPath));
    }
    SceneObjectPool::DeactivateByTransform("Prefabs/Unknown", nullptr, true); // no list: nothing
}

TEST_F(PoolTest, DeactivatePoolItemsByTransformReturnsActivePooledObjectsBelow)
{
    GameObject* enemy = GameObject::Create("Enemy");
    GameObject* skin = Under(GameObject::Create("Skin"), enemy);
    GameObject* hidden = Under(GameObject::Create("Hidden"), enemy);
    GameObject* onRoot = Under(SceneObjectPool::Get(kEffect), enemy);
    GameObject* deep = Under(SceneObjectPool::Get(kEffect), skin);
    GameObject* inHidden = Under(SceneObjectPool::Get(kEffect), hidden);
    // Done after the effect was placed inside, so that effect is still switched on itself and only
    // hidden by its parent.
    hidden->SetActive(false);
    GameObject* plainChild = Under(GameObject::Create("Plain"), skin);

    SceneObjectPool::DeactivatePoolItemsByTransform(enemy->GetTransform());
    EXPECT_TRUE(Resting(onRoot));
    EXPECT_TRUE(Resting(deep));
    EXPECT_EQ(inHidden->GetTransform()->Parent(), hidden->GetTransform()) << "inactive parts are not searched";
    // The search below the enemy touches pooled objects only; a plain child keeps its place.
    EXPECT_EQ(plainChild->GetTransform()->Parent(), skin->GetTransform());
}

TEST_F(PoolTest, ClearForgetsWithoutTouchingTheObjects)
{
    GameObject* resting = SceneObjectPool::Get(kCoin);
    GameObject* parked = SceneObjectPool::Get(kCoin); // inactive later, but under an object: not resting
    SceneObjectPool::Deactivate(resting);
    GameObject* tile = SceneObjectPool::Get(kTile);

    SceneObjectPool::Clear(kTile);
    // Clearing one path keeps its entry with an empty list, whereas ClearAll below removes the
    // paths themselves.
    EXPECT_TRUE(SceneObjectPool::HasPath(kTile));
    EXPECT_EQ(SceneObjectPool::Count(kTile), 0u);
    EXPECT_TRUE(tile->ActiveSelf());

    // Taken before ClearAll, since afterwards the object may be destroyed. Handles are compared
    // below because a raw address could be used again by a new object.
    const Engine::Handle<GameObject> restingHandle(resting);
    GameObject* holder = GameObject::Create("Holder");
    parked->GetTransform()->SetParent(holder->GetTransform(), false);
    // Switched off but still held by another object, so ClearAll must leave it alive for its
    // holder.
    parked->SetActive(false);
    SceneObjectPool::ClearAll();
    EXPECT_FALSE(SceneObjectPool::HasPath(kCoin));
    GameObject* made = SceneObjectPool::Get(kCoin);
    EXPECT_FALSE(Engine::Handle<GameObject>(made) == restingHandle) << "a forgotten object is never handed out again";
    // The forgotten resting object is checked after a frame has run, by which time it must be
    // gone.
    Engine::Runtime::Step();
    EXPECT_FALSE(restingHandle.IsAlive()) << "a forgotten resting object is reachable by nobody: it goes";
    EXPECT_TRUE(tile->ActiveSelf()) << "objects in use stay";
    EXPECT_TRUE(Engine::IsAlive(parked));
    EXPECT_TRUE(Engine::IsAlive(made));
}

TEST_F(PoolTest, AMissingTemplateGivesNothingAndKeepsItsEmptyList)
{
    LogCapture capture;
    EXPECT_EQ(SceneObjectPool::Get("Prefabs/NoSuchThing"), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "The object you want to instantiate is null."));
    // A failed Get still registers the path, with nothing in its list.
    EXPECT_TRUE(SceneObjectPool::HasPath("Prefabs/NoSuchThing"));
    EXPECT_EQ(SceneObjectPool::Count("Prefabs/NoSuchThing"), 0u);
}

// Loading fills the effect and projectile pools ahead; a room change returns effects and
// projectiles only; the end of a level forgets everything; the root's end stops the returns.
TEST_F(PoolTest, LoadingRoomChangesAndLevelEndDriveThePool)
{
    auto vfx = DataHub::Instance().Vfx();
    auto bullets = DataHub::Instance().Bullets();
    ASSERT_TRUE(vfx && bullets);
    LogCapture capture;
    GameObject* root = GameObject::Create("Loading");
    // Fills the pools and ties the pool to the level events for as long as this root exists. The
    // log capture has to be in place by now to see the messages.
    SceneObjectPool::InitWithParent(root);

    EXPECT_TRUE(capture.Contains(LogType::Log, "InitPools count = " + std::to_string(vfx->poolCount) +
                                                   "; pool name : " + vfx->PoolName()));
    EXPECT_TRUE(capture.Contains(LogType::Log, "InitPools count = " + std::to_string(bullets->poolCount) +
                                                   "; pool name : " + bullets->PoolName()));
    // Both data sets are viewed through their common interface so that one loop can check them.
    // Each id must have as many objects as its own data set asks for.
    for (const Brimrock::Services::IPoolData* data :
         {static_cast<const Brimrock::Services::IPoolData*>(vfx.get()), static_cast<const Brimrock::Services::IPoolData*>(bullets.get())})
        for (const std::string& id : data->GetTypes())
            EXPECT_EQ(SceneObjectPool::Count(data->GetPath(id)), static_cast<std::size_t>(data->PoolCount())) << id;

    GameObject* level = GameObject::Create("Level");
    GameObject* effect = Under(SceneObjectPool::Get(kEffect), level);
    GameObject* bullet = Under(SceneObjectPool::Get(kBullet), level);
    GameObject* coin = Under(SceneObjectPool::Get(kCoin), level);
    GameObject* tile = Under(SceneObjectPool::Get(kTile), level);
    GameObject* message = Under(SceneObjectPool::Get(kMessage), level);
    EXPECT_EQ(SceneObjectPool::Count(kEffect), static_cast<std::size_t>(vfx->poolCount)) << "a prefilled one was taken";

    auto events = ServicesHub::Instance().EventsService();
    // The test does not call the pool here; the returns come from the pool's own reaction to the
    // event.
    events->LevelEvents().ChangeRoom(nullptr);
    EXPECT_TRUE(Resting(effect));
    EXPECT_TRUE(Resting(bullet));
    // The pool keeps the coin too; its own loot item credits it and gives it back.
    EXPECT_TRUE(Resting(coin));
    for (GameObject* kept : {tile, message}) {
        EXPECT_TRUE(kept->ActiveSelf()) << kept->Name();
        EXPECT_EQ(kept->GetTransform()->Parent(), level->GetTransform()) << kept->Name();
    }

    events->LevelEvents().FinishLevel(nullptr);
    EXPECT_FALSE(SceneObjectPool::HasPath(kEffect));
    EXPECT_FALSE(SceneObjectPool::HasPath(kCoin));

    // The list was dropped with the level, so this is a newly made object and not the effect that
    // rested before.
    GameObject* later = Under(SceneObjectPool::Get(kEffect), level);
    EXPECT_NE(later, effect);
    // With the root destroyed, the next room change must leave the active effect under its level.
    DestroyImmediate(root);
    events->LevelEvents().ChangeRoom(nullptr);
    EXPECT_TRUE(later->ActiveSelf()) << "no returns once the loading root is gone";
}

TEST_F(PoolTest, EachLevelStartsWithItsEffectPoolsFilledAndAPoolGrowsPastItOnDemand)
{
    auto vfx = DataHub::Instance().Vfx();
    ASSERT_TRUE(vfx);
    // A small fixed size makes the sums below easy to follow: 2 warm objects, then 4 once two more
    // are needed.
    vfx->poolCount = 2;
    const std::size_t warm = 2;

    // The end of a level forgot everything; the next one fills the pools again.
    SceneObjectPool::WarmForLevel();
    EXPECT_EQ(SceneObjectPool::Count(kEffect), warm);
    EXPECT_EQ(SceneObjectPool::Count(kBullet), static_cast<std::size_t>(DataHub::Instance().Bullets()->poolCount));

    // Past the warm size the pool grows, the warm objects first and then new ones.
    GameObject* level = GameObject::Create("Level");
    std::vector<GameObject*> taken;
    // Four Gets against two warm objects: the first two are reused and the other two are made, so
    // the count becomes 4.
    for (std::size_t i = 0; i < warm + 2; ++i) taken.push_back(Under(SceneObjectPool::Get(kEffect), level));
    EXPECT_EQ(SceneObjectPool::Count(kEffect), warm + 2);
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t j = i + 1; j < taken.size(); ++j) EXPECT_NE(taken[i], taken[j]) << "one object handed out twice";

    // A warm-up while objects are in use makes only the resting ones up to the count.
    SceneObjectPool::Deactivate(taken[0]);
    // Four objects exist and one of them rests. The warm-up wants two resting, so it makes one
    // more, giving 5, which is warm + 3.
    SceneObjectPool::WarmForLevel();
    EXPECT_EQ(SceneObjectPool::Count(kEffect), warm + 3);
    // All given back: a second warm-up makes nothing.
    for (GameObject* obj : taken) SceneObjectPool::Deactivate(obj);
    // All five rest now, more than the two wanted, so the count does not change.
    SceneObjectPool::WarmForLevel();
    EXPECT_EQ(SceneObjectPool::Count(kEffect), warm + 3);
    EXPECT_EQ(SceneObjectPool::Get(kEffect), taken[0]) << "the earliest made comes first";
}

// Grown objects rest until asked for: the next Gets hand them out before anything is made,
// and a path without a template grows nothing.
TEST_F(PoolTest, GrowMakesRestingObjectsThatGetHandsOutFirst)
{
    GameObject* inUse = SceneObjectPool::Get(kEffect);
    // Adds two resting objects beside the one in use, giving 3.
    SceneObjectPool::Grow(kEffect, 2);
    ASSERT_EQ(SceneObjectPool::Count(kEffect), 3u);
    EXPECT_TRUE(inUse->ActiveSelf());
    // A set drops duplicates, so a size of 2 proves that the two Gets returned different objects.
    std::set<GameObject*> taken;
    for (int i = 0; i < 2; ++i) {
        GameObject* obj = SceneObjectPool::Get(kEffect);
        EXPECT_NE(obj, inUse);
        taken.insert(obj);
    }
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(SceneObjectPool::Count(kEffect), 3u) << "nothing was made on demand";

    LogCapture capture;
    SceneObjectPool::Grow("Prefabs/NoSuchThing", 3);
    EXPECT_EQ(SceneObjectPool::Count("Prefabs/NoSuchThing"), 0u);
    const std::vector<std::string> paths = SceneObjectPool::Paths();
    // Unlike Get, Grow leaves no empty list behind for a path without a template, and asking for
    // its count does not add one either.
    EXPECT_EQ(paths, (std::vector<std::string>{kEffect}));
}
