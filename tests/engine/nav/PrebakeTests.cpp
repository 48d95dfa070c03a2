// Bakes ahead of time: the colliders a copy of an object would bring, told without making
// the copy, and prepared meshes taken only for exactly the geometry they were baked from.
#include "tests/engine/nav/NavFixture.h"

#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"

#include <chrono>
#include <thread>

using namespace Engine;
using namespace NavTest;

namespace {

class PrebakeTest : public NavRoomTest {
protected:
    // A floor tile with a lid turned and shrunk on top, a trigger, a hidden child, a child
    // on a layer the surface leaves out and a "Not Walkable" pit: of them the copy brings
    // the floor, the lid and the pit.
    GameObject* NewTile()
    {
        GameObject* tile = GameObject::Create("Tile");
        tile->GetTransform()->SetLocalScale({2, 1, 2});
        auto* floor = tile->AddComponent<BoxCollider>();
        floor->SetCenter({0, -0.5f, 0});
        tile->AddComponent<BoxCollider>()->SetIsTrigger(true);
        auto child = [&](const char* name, const Vector3& at) {
            GameObject* go = GameObject::Create(name);
            go->GetTransform()->SetParent(tile->GetTransform(), false);
            go->GetTransform()->SetLocalPosition(at);
            go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.3f, 0.5f});
            return go;
        };
        GameObject* lid = child("Lid", {0.2f, 0.15f, -0.1f});
        lid->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 33, 0));
        lid->GetTransform()->SetLocalScale({0.7f, 1, 1.3f});
        child("Hidden", {0, 1, 0})->SetActive(false);
        child("Elsewhere", {0, 2, 0})->SetLayer(5);
        GameObject* pit = child("Pit", {-0.3f, 0, 0.3f});
        auto* modifier = pit->AddComponent<NavMeshModifier>();
        modifier->overrideArea = true;
        modifier->area = NavMesh::GetAreaFromName("Not Walkable");
        return tile;
    }

    static std::shared_ptr<NavMeshPrebake> Finished(std::shared_ptr<NavMeshPrebake> prebake)
    {
        for (int i = 0; i < 10000 && !prebake->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(prebake->IsDone());
        return prebake;
    }
};

} // namespace

TEST_F(PrebakeTest, CopyCollidersAreTheShapesTheCopiesGiveTheBakeBitForBit)
{
    level = NewLevel();
    level->GetTransform()->SetPositionAndRotation({3.3f, 0.1f, -2.7f}, Quaternion::Euler(0, 17, 0));
    auto* surface = level->GetComponent<NavMeshSurface>();
    surface->layerMask = ~(1 << 5);
    GameObject* container = GameObject::Create("Container");
    container->GetTransform()->SetParent(level->GetTransform(), true);
    GameObject* tile = NewTile(); // outside the surface's objects: a template stand-in
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    const int jump = NavMesh::GetAreaFromName("Jump");

    NavMeshGeometry predicted = surface->NewGeometry();
    ASSERT_TRUE(predicted.AddCopyColliders(tile, container->GetTransform(), {1.5f, 0, 0.5f},
                                           container->GetTransform()->Rotation() * turn, -1));
    ASSERT_TRUE(predicted.AddCopyColliders(tile, container->GetTransform(), {3.5f, 0, 0.5f}, turn, jump));
    EXPECT_EQ(predicted.Shapes().size(), 6u);

    Instantiate(tile, {1.5f, 0, 0.5f}, container->GetTransform()->Rotation() * turn, container->GetTransform());
    GameObject* second = Instantiate(tile, {3.5f, 0, 0.5f}, turn, container->GetTransform());
    auto* modifier = second->AddComponent<NavMeshModifier>();
    modifier->overrideArea = true;
    modifier->area = jump;
    NavMeshGeometry collected = surface->NewGeometry();
    surface->CollectGeometry(collected);
    EXPECT_TRUE(collected.SameInput(predicted));

    // Only boxes can be told without the copy; an inactive parent gives nothing.
    tile->AddComponent<SphereCollider>();
    NavMeshGeometry spheres = surface->NewGeometry();
    EXPECT_FALSE(spheres.AddCopyColliders(tile, container->GetTransform(), {}, Quaternion::identity, -1));
    container->SetActive(false);
    NavMeshGeometry hidden = surface->NewGeometry();
    EXPECT_TRUE(hidden.AddCopyColliders(tile, container->GetTransform(), {}, Quaternion::identity, -1));
    EXPECT_TRUE(hidden.Empty());
}

TEST_F(PrebakeTest, ABakeTakesThePreparedMeshOnlyForTheSameGeometryAndSettings)
{
    NavMeshSurface* surface = BakeRoom();
    const int polygons = surface->PolygonCount();
    const Bounds bounds = surface->MeshBounds();
    NavMeshGeometry geometry = surface->NewGeometry();
    surface->CollectGeometry(geometry);

    auto same = Finished(NavMeshPrebake::Start(geometry, *surface));
    NavMeshGeometry moved = geometry;
    moved.AddBox(Bounds({30, 0, 0}, {1, 1, 1}), 0);
    auto other = Finished(NavMeshPrebake::Start(moved, *surface));
    EXPECT_TRUE(surface->BuildNavMesh({other, same}));
    EXPECT_TRUE(surface->LastBakePrepared());
    EXPECT_EQ(surface->PolygonCount(), polygons);
    EXPECT_EQ(surface->MeshBounds(), bounds);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({1, 0, 1}, hit, 0.2f, NavMesh::AllAreas)) << "the prepared mesh answers";

    // Taken once; another geometry or other settings bake inline.
    EXPECT_TRUE(surface->BuildNavMesh({same, other}));
    EXPECT_FALSE(surface->LastBakePrepared());
    auto before = Finished(NavMeshPrebake::Start(geometry, *surface));
    auto settings = std::make_shared<NavMeshBuildSettings>();
    settings->agentRadius = surface->EffectiveSettings()->agentRadius + 0.1f;
    surface->settings = settings;
    EXPECT_TRUE(surface->BuildNavMesh({before}));
    EXPECT_FALSE(surface->LastBakePrepared());

    // A bake that is dropped before it ran and a handle gone early harm nothing.
    NavMeshPrebake::Start(geometry, *surface).reset();
    auto pending = NavMeshPrebake::Start(geometry, *surface);
    EXPECT_TRUE(surface->BuildNavMesh({pending}));
    EXPECT_GT(surface->PolygonCount(), 0);
}
