// The content kit's rooms: every map a location lists, and the default map, loads without
// a warning, builds with the location's theme and bakes a mesh on which the squad can walk
// from the room's entry to its exit, around the blocks that are not walkable.
#include "tests/support/EngineFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavMeshData.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/level/builder/BlockyLevel.h"
#include "game/level/map/BlockyLevelData.h"
#include "game/level/map/BlocksCatalogue.h"
#include "game/services/data/DataHub.h"

#include <chrono>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

using namespace Brimrock::Level;
using Brimrock::Data::DataHub;
using Engine::LogType;
using Engine::NavMesh;
using Engine::Vector3;

namespace {

// What a mesh covers, measured through queries: the area (from points on a fine grid that
// lie on the mesh) and its islands (the tile centres on the mesh, numbered by which of
// them a complete path joins).
struct MeshCover {
    double area = 0;
    std::vector<int> islandOf; // per tile centre: -1 off the mesh, else its island
    int islands = 0;
};

MeshCover Measure(const Engine::Bounds& region)
{
    MeshCover cover;
    constexpr float kStep = 0.2f;
    const Vector3 min = region.Min(), max = region.Max();
    for (float x = min.x + kStep * 0.5f; x < max.x; x += kStep)
        for (float z = min.z + kStep * 0.5f; z < max.z; z += kStep) {
            Engine::NavMeshHit hit;
            if (NavMesh::SamplePosition(Vector3(x, 0, z), hit, 0.02f, NavMesh::AllAreas)) cover.area += kStep * kStep;
        }
    std::vector<Vector3> heads; // one point of each island
    for (float x = std::floor(min.x) + 0.5f; x < max.x; x += 1.0f)
        for (float z = std::floor(min.z) + 0.5f; z < max.z; z += 1.0f) {
            Engine::NavMeshHit hit;
            if (!NavMesh::SamplePosition(Vector3(x, 0, z), hit, 0.02f, NavMesh::AllAreas)) {
                cover.islandOf.push_back(-1);
                continue;
            }
            int island = -1;
            for (std::size_t i = 0; i < heads.size() && island < 0; ++i) {
                Engine::NavMeshPath path;
                if (NavMesh::CalculatePath(hit.position, heads[i], NavMesh::AllAreas, path) &&
                    path.status == Engine::NavMeshPathStatus::PathComplete)
                    island = static_cast<int>(i);
            }
            if (island < 0) {
                island = static_cast<int>(heads.size());
                heads.push_back(hit.position);
            }
            cover.islandOf.push_back(island);
        }
    cover.islands = static_cast<int>(heads.size());
    return cover;
}

// Where the mesh puts points of a grid over the region (the exact positions, or none): two
// bakes of the same input give the same list.
// The surface's mesh as Detour holds it.
std::vector<unsigned char> MeshBytes(const Engine::NavMeshSurface& surface)
{
    const Engine::detail::NavMeshData* data = Engine::detail::NavWorld::DataOf(surface);
    return data ? Engine::detail::MeshBytes(*data) : std::vector<unsigned char>{};
}

std::vector<Vector3> Fingerprint(const Engine::Bounds& region)
{
    std::vector<Vector3> out;
    const Vector3 min = region.Min(), max = region.Max();
    for (float x = min.x; x <= max.x; x += 0.35f)
        for (float z = min.z; z <= max.z; z += 0.35f) {
            Engine::NavMeshHit hit;
            out.push_back(NavMesh::SamplePosition(Vector3(x, 0, z), hit, 0.3f, NavMesh::AllAreas)
                              ? hit.position
                              : Vector3(-1000, -1000, -1000));
        }
    return out;
}

// The kit's room maps with their location's theme, and the default map.
std::vector<std::pair<std::string, std::string>> KitRooms()
{
    std::vector<std::pair<std::string, std::string>> rooms;
    auto locations = DataHub::Instance().Locations();
    if (!locations) return rooms;
    for (const auto& location : locations->Locations())
        for (int room = 1; room <= location->LevelsCount(); ++room)
            for (const std::string& path : location->GetPreinstalledMaps(room)) rooms.emplace_back(path, location->Theme());
    rooms.emplace_back(BlockyLevelData::DefaultMapPath, "Forest");
    return rooms;
}

class RoomKitTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        DataHub::ResetForTests();
    }
    void TearDown() override
    {
        DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
    }

    // A level object with a surface made like the level template's.
    static Engine::NavMeshSurface* NewLevelSurface()
    {
        auto* templateSurface = Engine::Resources::Load<Engine::NavMeshSurface>("Prefabs/Levels/Level");
        EXPECT_NE(templateSurface, nullptr) << "the level template carries the navigation surface";
        Engine::GameObject* level = Engine::GameObject::Create("Level");
        auto* surface = level->AddComponent<Engine::NavMeshSurface>();
        if (!templateSurface) return surface;
        surface->layerMask = templateSurface->layerMask;
        surface->defaultArea = templateSurface->defaultArea;
        surface->settings = templateSurface->settings;
        return surface;
    }

    // Builds and bakes one room on a level object made like the level template's.
    void CheckRoom(const std::string& path, const std::string& theme)
    {
        SCOPED_TRACE(path);
        Engine::LogCapture capture;
        auto map = std::make_shared<BlockyLevelData>(path);
        ASSERT_NE(map->GetGridCache(), nullptr);

        auto* surface = NewLevelSurface();
        Engine::GameObject* level = surface->GetGameObject();

        BlockyLevel builder(std::make_shared<Engine::ReactiveProperty<bool>>(false));
        EXPECT_TRUE(builder.BuildRoom(map, theme, level, surface));
        EXPECT_NE(builder.Ocean(), nullptr);
        Engine::Runtime::Step(1.0f / 60); // the room's objects start
        EXPECT_EQ(capture.Count(LogType::Warning) + capture.Count(LogType::Error), 0u);
        for (const auto& entry : capture.Entries()) ADD_FAILURE() << entry.message;

        // From the entry marker to the middle of the exit gate.
        const SerializeTilePtr enter = map->GetFirstTileByName(BlockyLevelData::EnterBlockId);
        const SerializeTilePtr exit = map->GetFirstTileByName(BlockyLevelData::ExitBlockId);
        ASSERT_NE(enter, nullptr);
        ASSERT_NE(exit, nullptr);
        const Engine::Vector3Int exitSize = map->BlockSize(exit->name, exit->rotation);
        Engine::NavMeshHit from, to;
        ASSERT_TRUE(NavMesh::SamplePosition(map->GetAbsolutePlanePosition(enter->x, enter->z), from, 1, NavMesh::AllAreas));
        ASSERT_TRUE(NavMesh::SamplePosition(Vector3(exit->x + exitSize.x * 0.5f, 0.5f, exit->z + exitSize.z * 0.5f), to,
                                            1, NavMesh::AllAreas));
        Engine::NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(from.position, to.position, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, Engine::NavMeshPathStatus::PathComplete);

        // Floors are spawn cells; nothing stands on a block that is not walkable.
        const auto* catalogue = map->BlocksInfo();
        for (const SerializeTilePtr& tile : map->FlushToSerializable().tiles) {
            const auto* info = BlocksCatalogue::GetBlockInfo(catalogue, tile->name);
            ASSERT_NE(info, nullptr) << tile->ToString();
            if (tile->y == -1) {
                EXPECT_TRUE(map->IsForSpawn(tile->Position())) << tile->ToString();
            }
            if (info->isWalkable) continue;
            Engine::NavMeshHit hit;
            const Vector3 centre = map->GetAbsolutePosition(tile->Position());
            EXPECT_FALSE(NavMesh::SamplePosition(centre, hit, 0.45f, NavMesh::AllAreas)) << tile->ToString();
        }
        CompareWithPlainTriangles(surface);
        CompareWithOneTile(surface);
        builder.Dispose();
        Engine::DestroyImmediate(level);
    }

    // The bake takes a room's floor boxes in as merged top faces; the same room given as
    // plain triangles (which the bake takes in as they are) gives the same mesh: the same
    // area within a voxel row along the edges, and the same islands.
    void CompareWithPlainTriangles(Engine::NavMeshSurface* surface)
    {
        Engine::NavMeshGeometry geometry(surface->GetGameObject(), surface->layerMask, surface->defaultArea);
        surface->CollectGeometry(geometry);
        ASSERT_GT(geometry.TriangleCount(), 0);
        const Engine::Bounds region = surface->MeshBounds();
        const MeshCover merged = Measure(region);

        Engine::GameObject* plain = Engine::GameObject::Create("Plain");
        auto* reference = plain->AddComponent<Engine::NavMeshSurface>();
        reference->settings = surface->settings;
        const int source = Engine::NavMeshSurface::AddGeometrySource(
            [&](Engine::GameObject* root, Engine::NavMeshGeometry& out) {
                if (root != plain) return;
                for (const auto& shape : geometry.Shapes()) {
                    std::vector<Vector3> vertices(geometry.Vertices().begin() + shape.firstVertex,
                                                  geometry.Vertices().begin() + shape.firstVertex + shape.vertexCount);
                    std::vector<int> indices;
                    for (int i = 0; i < shape.indexCount; ++i)
                        indices.push_back(geometry.Indices()[static_cast<std::size_t>(shape.firstIndex + i)] -
                                          shape.firstVertex);
                    out.AddTriangles(vertices, indices, shape.area);
                }
            });
        EXPECT_TRUE(reference->BuildNavMesh());
        Engine::NavMeshSurface::RemoveGeometrySource(source);
        const MeshCover full = Measure(region);
        EXPECT_NEAR(merged.area, full.area, 0.02 * full.area);
        EXPECT_EQ(merged.islands, full.islands);
        EXPECT_EQ(merged.islandOf, full.islandOf);
        EXPECT_EQ(surface->PolygonCount(), reference->PolygonCount());
        Engine::DestroyImmediate(plain);
    }

    // A room is wider than a tile of the bake, whose tiles are baked side by side; the
    // same room baked as one tile gives the same mesh: the same area within a voxel row
    // along the edges (and the tile seams), and the same islands.
    void CompareWithOneTile(Engine::NavMeshSurface* surface)
    {
        const Engine::Bounds region = surface->MeshBounds();
        const int tiled = surface->PolygonCount();
        const MeshCover tiles = Measure(region);
        const int tileCells = Engine::detail::BakeTileCells();
        Engine::detail::SetBakeTileCells(0);
        EXPECT_TRUE(surface->BuildNavMesh());
        Engine::detail::SetBakeTileCells(tileCells);
        EXPECT_LT(surface->PolygonCount(), tiled) << "the room was baked as one tile before";
        const float voxel = surface->EffectiveSettings()->cellSize * 1.01f;
        // Within a voxel along each axis (a corner may move one voxel in x and in z).
        const auto withinVoxel = [voxel](const Vector3& a, const Vector3& b) {
            return std::abs(a.x - b.x) < voxel && std::abs(a.y - b.y) < voxel && std::abs(a.z - b.z) < voxel;
        };
        EXPECT_TRUE(withinVoxel(surface->MeshBounds().Min(), region.Min()));
        EXPECT_TRUE(withinVoxel(surface->MeshBounds().Max(), region.Max()));
        const MeshCover whole = Measure(region);
        EXPECT_NEAR(tiles.area, whole.area, 0.02 * whole.area);
        EXPECT_EQ(tiles.islands, whole.islands);
        EXPECT_EQ(tiles.islandOf, whole.islandOf);
    }
};

} // namespace

TEST_F(RoomKitTest, EveryRoomOfEveryLocationBuildsAndBakesAWalkableRoom)
{
    auto locations = DataHub::Instance().Locations();
    ASSERT_NE(locations, nullptr);
    ASSERT_FALSE(locations->Locations().empty());
    std::set<std::string> checked;
    for (const auto& location : locations->Locations()) {
        SCOPED_TRACE(location->Name());
        ASSERT_NE(DataHub::Instance().BlocksInfo()->GetContentPaths(location->Theme()), nullptr);
        for (int room = 1; room <= location->LevelsCount(); ++room) {
            const std::vector<std::string> maps = location->GetPreinstalledMaps(room);
            EXPECT_FALSE(maps.empty()) << "room " << room;
            for (const std::string& path : maps) {
                CheckRoom(path, location->Theme());
                checked.insert(path);
            }
        }
    }
    // Every map file of the kit is some room's map.
    for (const std::string& path : Engine::Resources::ListPaths("Data/RoomsData/Maps"))
        EXPECT_TRUE(checked.count(path)) << path << " is listed by no location";
}

// Each room baked ahead from the geometry its build was predicted to give: the build
// collects exactly that geometry and takes the prepared mesh, which is the mesh of the
// room's own bake; a mesh prepared for other geometry is left.
TEST_F(RoomKitTest, EveryRoomTakesTheMeshBakedAheadForItAndItIsTheMeshOfItsOwnBake)
{
    auto* surface = NewLevelSurface();
    Engine::GameObject* level = surface->GetGameObject();
    BlockyLevel builder(std::make_shared<Engine::ReactiveProperty<bool>>(false));
    // The prediction poses the copies like the current room's container.
    auto anyRoom = std::make_shared<BlockyLevelData>(BlockyLevelData::DefaultMapPath);
    Engine::NavMeshGeometry none = surface->NewGeometry();
    EXPECT_FALSE(builder.PredictRoomGeometry(anyRoom, "Forest", none)) << "no room stands yet";
    ASSERT_TRUE(builder.BuildRoom(anyRoom, "Forest", level, surface));
    const auto rooms = KitRooms();
    ASSERT_GT(rooms.size(), 1u);
    for (const auto& [path, theme] : rooms) {
        SCOPED_TRACE(path);
        Engine::NavMeshGeometry predicted = surface->NewGeometry();
        ASSERT_TRUE(builder.PredictRoomGeometry(std::make_shared<BlockyLevelData>(path), theme, predicted));
        ASSERT_GT(predicted.TriangleCount(), 0);
        auto prebake = Engine::NavMeshPrebake::Start(predicted, *surface);
        Engine::NavMeshGeometry altered = predicted;
        altered.AddBox(Engine::Bounds(Vector3(0, 5, 0), Vector3(1, 1, 1)), 0);
        auto other = Engine::NavMeshPrebake::Start(std::move(altered), *surface);

        // The room's own bake, offered the other mesh.
        Engine::Runtime::Step(1.0f / 60);
        ASSERT_TRUE(builder.BuildRoom(std::make_shared<BlockyLevelData>(path), theme, level, surface, {other}));
        EXPECT_FALSE(surface->LastBakePrepared());
        const int polygons = surface->PolygonCount();
        const Engine::Bounds bounds = surface->MeshBounds();
        const std::vector<Vector3> inline_ = Fingerprint(bounds);
        const std::vector<unsigned char> bytes = MeshBytes(*surface);

        for (int i = 0; i < 20000 && !prebake->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Engine::Runtime::Step(1.0f / 60);
        ASSERT_TRUE(builder.BuildRoom(std::make_shared<BlockyLevelData>(path), theme, level, surface, {other, prebake}));
        EXPECT_TRUE(surface->LastBakePrepared());
        Engine::NavMeshGeometry collected = surface->NewGeometry();
        surface->CollectGeometry(collected);
        EXPECT_TRUE(collected.SameInput(predicted));
        EXPECT_EQ(surface->PolygonCount(), polygons);
        EXPECT_EQ(surface->MeshBounds(), bounds);
        EXPECT_EQ(Fingerprint(bounds), inline_);
        EXPECT_TRUE(MeshBytes(*surface) == bytes) << "the mesh baked ahead differs from the room's own";

        // Built with nothing prepared: the bake split into tiles as the build began, its
        // tiles baked by the workers and the build, is the same mesh byte for byte.
        Engine::Runtime::Step(1.0f / 60);
        ASSERT_TRUE(builder.BuildRoom(std::make_shared<BlockyLevelData>(path), theme, level, surface));
        EXPECT_TRUE(surface->LastBakePrepared()) << "the bake started with the build was not taken";
        EXPECT_TRUE(MeshBytes(*surface) == bytes) << "the bake started with the build differs from the room's own";
    }
    builder.Dispose();
    Engine::DestroyImmediate(level);
}

TEST_F(RoomKitTest, TheDefaultMapIsAWholeRoom)
{
    CheckRoom(BlockyLevelData::DefaultMapPath, "Forest");
}
