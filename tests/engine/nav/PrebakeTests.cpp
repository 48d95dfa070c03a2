// Bakes ahead of time: the colliders a copy of an object would bring, told without making
// the copy, prepared meshes taken only for exactly the geometry they were baked from, and
// a bake's tiles shared between the thread that needs the mesh and the workers.
#include "tests/engine/nav/NavFixture.h"

#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/internal/NavMeshData.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/threading/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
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

// ---- a bake's tiles shared between the caller and the workers ----

namespace {

// Holds every shared worker until released, so that work queued after it waits: the
// caller is then alone, as on a machine whose other cores are busy.
class WorkersHeld {
public:
    WorkersHeld()
    {
        ThreadPool& pool = ThreadPool::Shared();
        for (int i = 0; i < pool.WorkerCount(); ++i)
            pool.Run([this] {
                std::unique_lock lock(mutex_);
                ++holding_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
                --holding_;
                changed_.notify_all();
            });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_ == pool.WorkerCount(); });
    }
    ~WorkersHeld() { Release(); }
    // Lets the workers go and waits until they have run what was queued behind them.
    void Release()
    {
        std::unique_lock lock(mutex_);
        released_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return holding_ == 0; });
        lock.unlock();
        for (int i = 0; i < 5000 && ThreadPool::Shared().PendingCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The last job taken may still run: one more round of the queue behind it.
        Drain();
    }

private:
    static void Drain()
    {
        ThreadPool& pool = ThreadPool::Shared();
        auto left = std::make_shared<std::atomic<int>>(pool.WorkerCount());
        for (int i = 0; i < pool.WorkerCount(); ++i) pool.Run([left] { --*left; });
        for (int i = 0; i < 5000 && *left > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool released_ = false;
};

class SharedBakeTest : public NavRoomTest {
protected:
    void SetUp() override
    {
        NavRoomTest::SetUp();
        tileCells_ = detail::BakeTileCells();
        patience = detail::BakeTilePatience();
        detail::SetBakeTileCells(16); // the room of the fixture in 10 x 5 tiles
        NavMeshSurface* surface = BakeRoom();
        geometry = surface->NewGeometry();
        surface->CollectGeometry(geometry);
        config = detail::NavWorld::DataOf(*surface)->config;
        reference = detail::MeshBytes(*detail::NavWorld::DataOf(*surface));
        polygons = surface->PolygonCount();
        ASSERT_FALSE(reference.empty());
    }
    void TearDown() override
    {
        detail::SetBakeTileCells(tileCells_);
        detail::SetBakeTilePatience(patience);
        NavRoomTest::TearDown();
    }

    void ExpectReference(const std::shared_ptr<detail::NavMeshData>& data, const std::string& warning)
    {
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->Usable()) << warning;
        EXPECT_EQ(data->polygonCount, polygons);
        EXPECT_TRUE(detail::MeshBytes(*data) == reference) << "the mesh differs from the bake on one thread";
    }

    NavMeshGeometry geometry;
    detail::BakeConfig config;
    std::vector<unsigned char> reference;
    int polygons = 0;
    std::chrono::microseconds patience{}; // the process's, restored after each test
    int tileCells_ = 0;
};

} // namespace

TEST_F(SharedBakeTest, HoweverItsTilesAreSharedOutTheMeshIsTheSameBytes)
{
    struct Case {
        const char* name;
        bool share;          // tiles handed to the workers
        bool callerBakesToo; // ... leaving one for the caller
        bool hold;           // every worker busy until the caller is done
        bool waitForWorkers; // the caller comes only once the workers have baked every tile
        bool impatient = false; // the caller copies the tiles under way at once
    };
    const Case cases[] = {
        {"the caller alone", false, false, false, false},
        {"the workers alone", true, false, false, true},
        {"caller and workers together", true, true, false, false},
        {"shared, every worker busy: the caller bakes them all", true, false, true, false},
        {"shared, the caller at once, waiting for the tiles under way", true, false, false, false},
        {"shared, the caller at once, copying the tiles under way", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail::SetBakeTilePatience(c.impatient ? std::chrono::microseconds(0) : patience);
        // Several times: which thread finishes a tile first differs from run to run.
        for (int run = 0; run < 10; ++run) {
            std::optional<WorkersHeld> held;
            if (c.hold) held.emplace();
            auto job = detail::PrepareBake(geometry, config);
            if (c.share) detail::ShareTiles(job, c.callerBakesToo);
            if (c.waitForWorkers) {
                for (int i = 0; i < 10000 && !detail::BakeTilesDone(*job); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_TRUE(detail::BakeTilesDone(*job));
            }
            if (c.hold) {
                EXPECT_FALSE(detail::BakeTilesDone(*job));
            }
            std::string warning;
            ExpectReference(detail::CompleteBake(*job, warning), warning);
        }
    }
    // The single-tile grid goes the same way.
    detail::SetBakeTileCells(0);
    std::string warning;
    const auto whole = detail::BakeNavMesh(geometry, config, warning);
    auto job = detail::PrepareBake(geometry, config);
    detail::ShareTiles(job, false);
    const auto shared = detail::CompleteBake(*job, warning);
    EXPECT_TRUE(detail::MeshBytes(*shared) == detail::MeshBytes(*whole));
}

TEST_F(SharedBakeTest, ACancelledBakeLeavesItsTilesToTheCallerWhoStillGetsTheWholeMesh)
{
    // Cancelled before any worker began: the workers take nothing.
    {
        WorkersHeld held;
        auto job = detail::PrepareBake(geometry, config);
        detail::ShareTiles(job, false);
        detail::CancelBake(*job);
        held.Release();
        EXPECT_FALSE(detail::BakeTilesDone(*job)) << "a worker baked a tile of a cancelled bake";
        std::string warning;
        ExpectReference(detail::CompleteBake(*job, warning), warning);
    }
    // Cancelled while a caller bakes its tiles, the workers running: two callers, one
    // of them cancelling half-way, both get the one mesh.
    detail::SetBakeTilePatience(std::chrono::microseconds(0));
    for (int run = 0; run < 10; ++run) {
        auto job = detail::PrepareBake(geometry, config);
        detail::ShareTiles(job, false);
        std::shared_ptr<detail::NavMeshData> other;
        std::string otherWarning;
        std::thread caller([&] { other = detail::CompleteBake(*job, otherWarning); });
        detail::CancelBake(*job);
        std::string warning;
        const auto data = detail::CompleteBake(*job, warning);
        caller.join();
        ExpectReference(data, warning);
        EXPECT_EQ(other, data) << "the mesh is joined once";
    }
}

TEST_F(SharedBakeTest, ABakeStartedHereIsTakenWithTheWorkersBusyAndDroppedUnseen)
{
    NavMeshSurface* surface = level->GetComponent<NavMeshSurface>();
    {
        WorkersHeld held;
        auto prebake = NavMeshPrebake::StartHere(geometry, *surface);
        EXPECT_FALSE(prebake->IsDone());
        EXPECT_TRUE(surface->BuildNavMesh({prebake}));
        EXPECT_TRUE(surface->LastBakePrepared());
        EXPECT_TRUE(prebake->Taken());
        EXPECT_TRUE(detail::MeshBytes(*detail::NavWorld::DataOf(*surface)) == reference);
        // Dropped with its tiles still on the queue: the workers find nothing to do.
        NavMeshPrebake::StartHere(geometry, *surface).reset();
    }
    auto prebake = NavMeshPrebake::StartHere(geometry, *surface);
    for (int i = 0; i < 10000 && !prebake->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(prebake->IsDone());
    EXPECT_TRUE(surface->BuildNavMesh({prebake}));
    EXPECT_TRUE(surface->LastBakePrepared());
    EXPECT_TRUE(detail::MeshBytes(*detail::NavWorld::DataOf(*surface)) == reference);
    EXPECT_TRUE(surface->BuildNavMesh({prebake}));
    EXPECT_FALSE(surface->LastBakePrepared()) << "taken once";
}
