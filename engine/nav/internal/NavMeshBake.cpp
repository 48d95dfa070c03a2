// The bake: rasterise the input shapes into voxels, cut out "Not Walkable"
// footprints, erode by the agent radius, and build a single-tile Detour mesh.
#include "engine/nav/internal/NavMeshData.h"

#include "engine/nav/NavMeshGeometry.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "engine/threading/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace Engine::detail {

namespace {

// The bake's work budget. A voxel grid of more columns than kMaxGridCells is baked with
// coarser cells, at most kMaxCoarsening times the settings' cell size; geometry that would
// need more (or more triangles than kMaxTriangles) is refused: its bake would take far
// longer than a frame and memory a phone cannot spare. The sizes are judged in doubles
// before Recast sees them, so geometry of any extent is refused rather than overflowing.
constexpr double kMaxGridCells = 1024.0 * 1024.0;
constexpr double kMaxCoarsening = 4.0;
constexpr std::size_t kMaxTriangles = 1000000;
// Voxel heights Recast converts to int: far below the largest one.
constexpr double kMaxHeightCells = 1 << 20;
constexpr int kMaxVertsPerPoly = 6;
constexpr int kQueryNodes = 2048;

// Recast area ids: 0 is "no area"; engine area a (walkable) is id a + 1.
unsigned char RecastArea(int area) { return static_cast<unsigned char>(area + 1); }

struct RecastBuffers {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* poly = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastBuffers()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(poly);
        rcFreePolyMeshDetail(detail);
    }
};

// Convex hull of points on the ground plane (x, z), counter-clockwise.
std::vector<Vector2> GroundHull(std::vector<Vector2> points)
{
    std::sort(points.begin(), points.end(), [](const Vector2& a, const Vector2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    if (points.size() < 3) return points;
    auto cross = [](const Vector2& o, const Vector2& a, const Vector2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vector2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vector2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// ---- walkable boxes as their top faces ----
//
// A room reaches the bake as hundreds of unit boxes; rasterising each one's twelve
// triangles costs more than the rest of the bake. A walkable box lower than an agent adds
// nothing to the mesh but its top: its bottom and sides only fill voxels below the top
// that the agent-height filter clears again, and no neighbour's clearance test can see a
// gap lower than an agent. Such boxes go in as their top faces, the tops of neighbouring
// boxes of one area and height merged into few rectangles. A box that another shape
// reaches into keeps all its faces, and "Not Walkable" shapes are never touched, so the
// cut-outs stay as they were. The bounds, the budget and the walkability of the input are
// judged on the full geometry, so the voxel grid is the same.

constexpr float kSnap = 1e-4f; // coordinates closer than this are one (rotated placements)

struct BoxBounds {
    float min[3];
    float max[3];
};

// The shape as the axis-aligned box AddBox writes (corners of their bounds, its faces).
bool AsAxisAlignedBox(const NavMeshGeometry& geometry, const NavMeshGeometry::Shape& shape, BoxBounds& box)
{
    if (shape.vertexCount != 8 || shape.indexCount != 36) return false;
    const int* index = &geometry.Indices()[static_cast<std::size_t>(shape.firstIndex)];
    int k = 0;
    for (const auto& f : NavMeshGeometry::kBoxFaces)
        for (int corner : {f[0], f[1], f[2], f[0], f[2], f[3]})
            if (index[k++] != shape.firstVertex + corner) return false;
    const Vector3* v = &geometry.Vertices()[static_cast<std::size_t>(shape.firstVertex)];
    for (int a = 0; a < 3; ++a) {
        box.min[a] = Mathf::Infinity;
        box.max[a] = Mathf::NegativeInfinity;
    }
    for (int i = 0; i < 8; ++i) {
        if (!IsFinite(v[i])) return false;
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], v[i][a]);
            box.max[a] = std::max(box.max[a], v[i][a]);
        }
    }
    int seen = 0; // the corners met, one bit each: all eight, once
    for (int i = 0; i < 8; ++i) {
        int corner = 0;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(v[i][a] - box.max[a]) <= kSnap) corner |= 1 << a;
            else if (std::fabs(v[i][a] - box.min[a]) > kSnap) return false;
        }
        seen |= 1 << corner;
    }
    for (int a = 0; a < 3; ++a)
        if (box.max[a] - box.min[a] <= 2.0f * kSnap) return false;
    return seen == 0xff;
}

// Per shape: true when it goes in as its top face only.
std::vector<char> FindTopOnlyBoxes(const NavMeshGeometry& geometry, const BakeConfig& config,
                                   std::vector<BoxBounds>& boxes)
{
    const auto& shapes = geometry.Shapes();
    std::vector<char> topOnly(shapes.size(), 0);
    boxes.assign(shapes.size(), BoxBounds{});
    const float maxHeight = config.agentHeight - 2.0f * config.cellHeight;
    // Bounds of every shape, for the test of shapes reaching into a box.
    std::vector<BoxBounds> bounds(shapes.size());
    std::vector<std::size_t> byMinX;
    bool any = false;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto& shape = shapes[i];
        BoxBounds& b = bounds[i];
        for (int a = 0; a < 3; ++a) {
            b.min[a] = Mathf::Infinity;
            b.max[a] = Mathf::NegativeInfinity;
        }
        for (int k = 0; k < shape.vertexCount; ++k) {
            const Vector3& v = geometry.Vertices()[static_cast<std::size_t>(shape.firstVertex + k)];
            if (!IsFinite(v)) continue;
            for (int a = 0; a < 3; ++a) {
                b.min[a] = std::min(b.min[a], v[a]);
                b.max[a] = std::max(b.max[a], v[a]);
            }
        }
        byMinX.push_back(i);
        if (shape.area < 0 || shape.area >= kMaxAreas || shape.area == kNotWalkableArea) continue;
        if (!AsAxisAlignedBox(geometry, shape, boxes[i])) continue;
        if (boxes[i].max[1] - boxes[i].min[1] >= maxHeight) continue;
        topOnly[i] = 1;
        any = true;
    }
    if (!any) return topOnly;
    std::sort(byMinX.begin(), byMinX.end(), [&](std::size_t a, std::size_t b) { return bounds[a].min[0] < bounds[b].min[0]; });
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!topOnly[i]) continue;
        const BoxBounds& box = boxes[i];
        for (std::size_t j : byMinX) {
            const BoxBounds& other = bounds[j];
            if (other.min[0] >= box.max[0] - kSnap) break;
            if (j == i) continue;
            bool inside = true;
            for (int a = 0; a < 3 && inside; ++a)
                inside = other.min[a] < box.max[a] - kSnap && other.max[a] > box.min[a] + kSnap;
            if (inside) {
                topOnly[i] = 0;
                break;
            }
        }
    }
    return topOnly;
}

// Sorted distinct values, those within kSnap of the previous one dropped.
std::vector<float> SnappedCoordinates(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    std::vector<float> out;
    for (float v : values)
        if (out.empty() || v - out.back() > kSnap) out.push_back(v);
    return out;
}

int CoordinateIndex(const std::vector<float>& coordinates, float value)
{
    auto it = std::lower_bound(coordinates.begin(), coordinates.end(), value - kSnap);
    return static_cast<int>(it - coordinates.begin());
}

// The tops of the marked boxes, merged per area and height into rectangles, appended as
// triangles (two per rectangle) with their Recast area.
void AppendMergedTops(const NavMeshGeometry& geometry, const std::vector<char>& topOnly,
                      const std::vector<BoxBounds>& boxes, std::vector<float>& verts, std::vector<int>& tris,
                      std::vector<unsigned char>& areas)
{
    const auto& shapes = geometry.Shapes();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (topOnly[i]) order.push_back(i);
    // Groups of one area, bottom and top, in the order of their first box.
    auto sameGroup = [&](std::size_t a, std::size_t b) {
        return shapes[a].area == shapes[b].area && std::fabs(boxes[a].min[1] - boxes[b].min[1]) <= kSnap &&
               std::fabs(boxes[a].max[1] - boxes[b].max[1]) <= kSnap;
    };
    std::vector<char> taken(shapes.size(), 0);
    for (std::size_t first : order) {
        if (taken[first]) continue;
        std::vector<std::size_t> group;
        for (std::size_t i : order)
            if (!taken[i] && sameGroup(first, i)) {
                group.push_back(i);
                taken[i] = 1;
            }
        std::vector<float> xs, zs;
        for (std::size_t i : group) {
            xs.insert(xs.end(), {boxes[i].min[0], boxes[i].max[0]});
            zs.insert(zs.end(), {boxes[i].min[2], boxes[i].max[2]});
        }
        xs = SnappedCoordinates(std::move(xs));
        zs = SnappedCoordinates(std::move(zs));
        const std::size_t columns = xs.size() - 1, rows = zs.size() - 1;
        const float top = boxes[first].max[1];
        const unsigned char id = RecastArea(shapes[first].area);
        auto emit = [&](float x0, float z0, float x1, float z1) {
            const int base = static_cast<int>(verts.size() / 3);
            verts.insert(verts.end(), {x0, top, z0, x1, top, z0, x1, top, z1, x0, top, z1});
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            areas.insert(areas.end(), {id, id});
        };
        // A grid of the distinct edges; too fine a grid (scattered boxes) is not merged.
        if (columns * rows > 64 * group.size() + 4096) {
            for (std::size_t i : group) emit(boxes[i].min[0], boxes[i].min[2], boxes[i].max[0], boxes[i].max[2]);
            continue;
        }
        std::vector<char> covered(columns * rows, 0);
        for (std::size_t i : group) {
            const int x0 = CoordinateIndex(xs, boxes[i].min[0]), x1 = CoordinateIndex(xs, boxes[i].max[0]);
            const int z0 = CoordinateIndex(zs, boxes[i].min[2]), z1 = CoordinateIndex(zs, boxes[i].max[2]);
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x) covered[static_cast<std::size_t>(z) * columns + static_cast<std::size_t>(x)] = 1;
        }
        // Greedy rectangles: the longest run along x, then as many rows as hold it whole.
        for (std::size_t z = 0; z < rows; ++z) {
            for (std::size_t x = 0; x < columns; ++x) {
                if (!covered[z * columns + x]) continue;
                std::size_t x1 = x;
                while (x1 < columns && covered[z * columns + x1]) ++x1;
                std::size_t z1 = z + 1;
                for (; z1 < rows; ++z1) {
                    bool full = true;
                    for (std::size_t k = x; k < x1 && full; ++k) full = covered[z1 * columns + k] != 0;
                    if (!full) break;
                }
                for (std::size_t r = z; r < z1; ++r)
                    for (std::size_t k = x; k < x1; ++k) covered[r * columns + k] = 0;
                emit(xs[x], zs[z], xs[x1], zs[z1]);
            }
        }
    }
}

// ---- tiles ----

// Tile side in cells. Fixed, so that the mesh does not depend on how many workers the
// machine has; a room of the kit spans two to four tiles a side.
constexpr int kDefaultTileCells = 64;
std::atomic<int> g_tileCells{kDefaultTileCells};
// How long the thread that needs a mesh waits for the tiles workers have begun before it
// bakes them too: about two tiles' bake on a busy machine.
constexpr std::chrono::microseconds kDefaultTilePatience{2000};
std::atomic<std::int64_t> g_tilePatienceMicros{kDefaultTilePatience.count()};

struct TileBake {
    int x = 0, z = 0;
    unsigned char* navData = nullptr; // Detour tile data; null for a tile without polygons
    int navDataSize = 0;
    int polygons = 0;
    Bounds bounds; // of its polygons
    std::string failure;
    TileBake() = default;
    TileBake(const TileBake&) = delete;
    TileBake& operator=(const TileBake&) = delete;
    ~TileBake() { dtFree(navData); }
};

// A "Not Walkable" shape's cut as every tile makes it: its ground hull at its lowest point
// and the heights between which the voxels go.
struct Footprint {
    std::vector<float> verts;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
};

} // namespace

// What the bake's first step leaves for its tiles, and the tiles as they come in. The
// inputs are written before any tile is handed out and only read after; each tile is baked
// into a result of its own and published under the mutex by the first thread to finish it.
class BakeJob {
public:
    BakeConfig config;
    std::shared_ptr<NavMeshData> data;
    std::string warning;

    rcConfig cfg{};
    int tileCells = 0;
    int tilesX = 1;
    int count = 0; // 0: the first step settled the result (empty data and its warning)
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    std::vector<Footprint> footprints;

    std::atomic<int> next{0};
    std::atomic<int> helpersToCome{0};
    std::atomic<bool> cancelled{false};
    std::unique_ptr<std::atomic<char>[]> finished; // per tile: published

    std::mutex mutex;
    std::condition_variable publishedOne;
    std::vector<std::unique_ptr<TileBake>> tiles;
    int published = 0;
    bool assembled = false;
};

namespace {

bool MakeFootprint(const NavMeshGeometry& geometry, const NavMeshGeometry::Shape& shape, float stepHeight,
                   float cellHeight, Footprint& out)
{
    std::vector<Vector2> ground;
    float minY = Mathf::Infinity, maxY = Mathf::NegativeInfinity;
    for (int i = 0; i < shape.vertexCount; ++i) {
        const Vector3& v = geometry.Vertices()[static_cast<std::size_t>(shape.firstVertex + i)];
        if (!IsFinite(v)) continue;
        ground.emplace_back(v.x, v.z);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    std::vector<Vector2> hull = GroundHull(std::move(ground));
    if (hull.size() < 3) return false;
    out.verts.reserve(hull.size() * 3);
    for (const Vector2& p : hull) {
        out.verts.push_back(p.x);
        out.verts.push_back(minY);
        out.verts.push_back(p.y);
    }
    out.minHeight = minY - stepHeight;
    out.maxHeight = maxY + 2.0f * cellHeight;
    return true;
}

// The Recast pipeline over one tile of the grid (`cfg` holds its bounds and border). Stops
// early, leaving `out` unfinished, once `finished` says another thread's copy came first.
void BakeTile(const BakeJob& job, const rcConfig& cfg, TileBake& out, const std::atomic<char>& finished)
{
    const BakeConfig& config = job.config;
    const auto superseded = [&finished] { return finished.load(std::memory_order_acquire) != 0; };
    rcContext ctx(false);
    RecastBuffers rc;
    rc.solid = rcAllocHeightfield();
    if (!rc.solid || !rcCreateHeightfield(&ctx, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.failure = "could not allocate the voxel grid";
        return;
    }
    if (!rcRasterizeTriangles(&ctx, job.verts.data(), static_cast<int>(job.verts.size() / 3), job.tris.data(),
                              job.areas.data(), static_cast<int>(job.areas.size()), *rc.solid, cfg.walkableClimb)) {
        out.failure = "rasterisation failed";
        return;
    }
    if (superseded()) return;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.solid);

    rc.chf = rcAllocCompactHeightfield();
    if (!rc.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid, *rc.chf)) {
        out.failure = "could not build the compact voxel grid";
        return;
    }
    rcFreeHeightField(rc.solid);
    rc.solid = nullptr;
    if (superseded()) return;

    // Cut before eroding, so agents keep their radius clear of the cut-outs too.
    for (const Footprint& cut : job.footprints)
        rcMarkConvexPolyArea(&ctx, cut.verts.data(), static_cast<int>(cut.verts.size() / 3), cut.minHeight,
                             cut.maxHeight, RC_NULL_AREA, *rc.chf);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.chf) || !rcBuildDistanceField(&ctx, *rc.chf) ||
        !rcBuildRegions(&ctx, *rc.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.failure = "could not build the walkable regions";
        return;
    }
    if (superseded()) return;
    rc.contours = rcAllocContourSet();
    if (!rc.contours || !rcBuildContours(&ctx, *rc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.contours)) {
        out.failure = "could not trace the region outlines";
        return;
    }
    rc.poly = rcAllocPolyMesh();
    if (!rc.poly || !rcBuildPolyMesh(&ctx, *rc.contours, cfg.maxVertsPerPoly, *rc.poly)) {
        out.failure = "could not build the polygons";
        return;
    }
    if (superseded()) return;
    rc.detail = rcAllocPolyMeshDetail();
    if (!rc.detail || !rcBuildPolyMeshDetail(&ctx, *rc.poly, *rc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                             *rc.detail)) {
        out.failure = "could not build the height detail";
        return;
    }
    if (rc.poly->npolys == 0) return;
    if (rc.poly->nverts >= 0xffff) {
        out.failure = "the mesh has too many vertices";
        return;
    }
    for (int i = 0; i < rc.poly->npolys; ++i) {
        const int area = rc.poly->areas[i] == RC_NULL_AREA ? 0 : rc.poly->areas[i] - 1;
        rc.poly->areas[i] = static_cast<unsigned char>(area);
        rc.poly->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams params{};
    params.verts = rc.poly->verts;
    params.vertCount = rc.poly->nverts;
    params.polys = rc.poly->polys;
    params.polyAreas = rc.poly->areas;
    params.polyFlags = rc.poly->flags;
    params.polyCount = rc.poly->npolys;
    params.nvp = rc.poly->nvp;
    params.detailMeshes = rc.detail->meshes;
    params.detailVerts = rc.detail->verts;
    params.detailVertsCount = rc.detail->nverts;
    params.detailTris = rc.detail->tris;
    params.detailTriCount = rc.detail->ntris;
    params.walkableHeight = config.agentHeight;
    params.walkableRadius = config.agentRadius;
    params.walkableClimb = config.stepHeight;
    params.tileX = out.x;
    params.tileY = out.z;
    std::memcpy(params.bmin, rc.poly->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, rc.poly->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.navData, &out.navDataSize)) {
        out.failure = "could not create the navigation data";
        return;
    }
    out.polygons = rc.poly->npolys;
    for (int i = 0; i < rc.poly->nverts; ++i) {
        const unsigned short* v = &rc.poly->verts[i * 3];
        const Vector3 p(rc.poly->bmin[0] + v[0] * cfg.cs, rc.poly->bmin[1] + v[1] * cfg.ch,
                        rc.poly->bmin[2] + v[2] * cfg.cs);
        if (i == 0) out.bounds = Bounds(p, Vector3::zero);
        else out.bounds.Encapsulate(p);
    }
}

rcConfig TileConfig(const BakeJob& job, int index)
{
    if (job.count == 1) return job.cfg;
    const rcConfig& cfg = job.cfg;
    const int tx = index % job.tilesX, tz = index / job.tilesX;
    // Each tile sees a border of the agent's radius and a few cells more of its
    // neighbours, so the erosion and the walls near its edges are those of one whole bake.
    const int border = cfg.walkableRadius + 3;
    rcConfig tileCfg = cfg;
    tileCfg.borderSize = border;
    tileCfg.width = std::min(job.tileCells, cfg.width - tx * job.tileCells) + 2 * border;
    tileCfg.height = std::min(job.tileCells, cfg.height - tz * job.tileCells) + 2 * border;
    tileCfg.bmin[0] = cfg.bmin[0] + static_cast<float>(tx * job.tileCells - border) * cfg.cs;
    tileCfg.bmin[2] = cfg.bmin[2] + static_cast<float>(tz * job.tileCells - border) * cfg.cs;
    tileCfg.bmax[0] = tileCfg.bmin[0] + static_cast<float>(tileCfg.width) * cfg.cs;
    tileCfg.bmax[2] = tileCfg.bmin[2] + static_cast<float>(tileCfg.height) * cfg.cs;
    return tileCfg;
}

// Bakes tile `index` and publishes it, unless another thread's copy of it came first. On
// return the tile is published, by this thread or another.
void RunTile(BakeJob& job, int index)
{
    std::atomic<char>& finished = job.finished[static_cast<std::size_t>(index)];
    if (finished.load(std::memory_order_acquire)) return;
    auto tile = std::make_unique<TileBake>();
    tile->x = index % job.tilesX;
    tile->z = index / job.tilesX;
    try {
        BakeTile(job, TileConfig(job, index), *tile, finished);
    } catch (const std::exception& e) {
        tile->failure = std::string("a tile failed: ") + e.what();
    } catch (...) {
        tile->failure = "a tile failed";
    }
    std::lock_guard lock(job.mutex);
    if (finished.load(std::memory_order_relaxed)) return; // ours may have stopped short: dropped
    job.tiles[static_cast<std::size_t>(index)] = std::move(tile);
    ++job.published;
    finished.store(1, std::memory_order_release);
    job.publishedOne.notify_all();
}

// Bakes tiles nobody has taken until none is left (or, for a worker, until the bake is
// cancelled).
void TakeTiles(BakeJob& job, bool untilCancelled)
{
    for (;;) {
        if (untilCancelled && job.cancelled.load(std::memory_order_acquire)) return;
        const int index = job.next.fetch_add(1);
        if (index >= job.count) return;
        RunTile(job, index);
    }
}

// The tiles joined into the Detour mesh; the data's warning says why it is empty when it is.
void Assemble(BakeJob& job)
{
    std::shared_ptr<NavMeshData>& data = job.data;
    std::string& warning = job.warning;
    const rcConfig& cfg = job.cfg;
    int polygons = 0, maxTilePolygons = 0;
    for (const auto& tile : job.tiles) {
        if (!tile->failure.empty()) {
            warning += tile->failure;
            return;
        }
        polygons += tile->polygons;
        maxTilePolygons = std::max(maxTilePolygons, tile->polygons);
    }
    if (polygons == 0) {
        warning += "no walkable geometry is left after the agent clearance";
        return;
    }

    dtNavMeshParams meshParams{};
    std::memcpy(meshParams.orig, cfg.bmin, sizeof(meshParams.orig));
    meshParams.tileWidth = static_cast<float>(std::min(cfg.width, job.tileCells)) * cfg.cs;
    meshParams.tileHeight = static_cast<float>(std::min(cfg.height, job.tileCells)) * cfg.cs;
    meshParams.maxTiles = static_cast<int>(job.tiles.size());
    meshParams.maxPolys = maxTilePolygons;
    data->mesh = dtAllocNavMesh();
    if (!data->mesh || dtStatusFailed(data->mesh->init(&meshParams))) {
        warning += "could not load the navigation data";
        return;
    }
    for (const auto& tile : job.tiles) {
        if (!tile->navData) continue;
        if (dtStatusFailed(data->mesh->addTile(tile->navData, tile->navDataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
            warning += "could not load the navigation data";
            return;
        }
        tile->navData = nullptr; // the mesh owns it now
    }
    for (int i = 0; i < data->mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = std::as_const(*data->mesh).getTile(i); tile && tile->header)
            data->highestStep = std::max(data->highestStep, tile->header->walkableClimb);
    data->query = dtAllocNavMeshQuery();
    if (!data->query || dtStatusFailed(data->query->init(data->mesh, kQueryNodes))) {
        warning += "could not set up the queries";
        return;
    }
    data->polygonCount = polygons;

    // Bounds of the polygons themselves (the grid is larger).
    bool first = true;
    for (const auto& tile : job.tiles) {
        if (!tile->polygons) continue;
        if (first) data->bounds = tile->bounds;
        else data->bounds.Encapsulate(tile->bounds);
        first = false;
    }
}

} // namespace

int BakeTileCells() { return g_tileCells.load(); }

void SetBakeTileCells(int cells) { g_tileCells.store(std::max(0, cells)); }

std::chrono::microseconds BakeTilePatience() { return std::chrono::microseconds(g_tilePatienceMicros.load()); }

void SetBakeTilePatience(std::chrono::microseconds patience)
{
    g_tilePatienceMicros.store(std::max<std::int64_t>(0, patience.count()));
}

NavMeshData::~NavMeshData()
{
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

void NavMeshData::SetupFilter(dtQueryFilter& filter, int areaMask) const
{
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    for (int a = 0; a < kMaxAreas; ++a) filter.setAreaCost(a, config.areaCosts[static_cast<std::size_t>(a)]);
}

Vector3 NavMeshData::PlacementExtents() const
{
    const float horizontal = std::max(config.agentRadius * 2.0f, config.cellSize * 4.0f);
    return {horizontal, config.agentHeight, horizontal};
}

Vector3 NavMeshData::DestinationExtents() const
{
    const float horizontal = std::max(2.0f, config.agentRadius * 4.0f);
    return {horizontal, config.agentHeight, horizontal};
}

// A search weighs every polygon in its box, and the wide boxes (destinations, samples that
// reach across the room) hold many; callers mostly stand on the mesh or just off it. A
// small box first gives the same answer whenever that answer is close enough:
//  - the small box's polygons are the large box's that it overlaps, met in the same order
//    (tiles row by row, each tile's tree in its own order, bounds quantised outward), and
//    the library keeps the first polygon strictly nearer than all before it;
//  - a polygon at least as near as the small box's answer (which lies d away) has its
//    nearest point within d on each axis, or, with the point above it, straight below
//    within d plus the step height; that point is on the polygon, so a box that holds it
//    with room to spare overlaps the polygon and the polygon's tile;
// so every polygon that could win the large search is met in the small one, in the same
// order, and wins there. Otherwise a wider box is tried, and at last the whole one.
dtPolyRef NavMeshData::FindNearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
                                   Vector3& nearest) const
{
    // Rounding in the library's and this distance, and polygons that meet a tile's edge.
    constexpr float kSlack = 0.01f;
    for (const float size : {1.0f, 4.0f}) {
        const Vector3 near(std::min(halfExtents.x, size), std::min(halfExtents.y, size + highestStep),
                           std::min(halfExtents.z, size));
        if (near.x == halfExtents.x && near.y == halfExtents.y && near.z == halfExtents.z) break;
        const dtPolyRef ref = SearchNearest(point, near, filter, nearest);
        if (!ref) continue;
        const float reach = Vector3::Distance(point, nearest) * 1.001f + kSlack;
        // An axis the small box does not narrow needs no room.
        if ((near.x == halfExtents.x || reach < near.x) && (near.z == halfExtents.z || reach < near.z) &&
            (near.y == halfExtents.y || reach + highestStep < near.y))
            return ref;
    }
    return SearchNearest(point, halfExtents, filter, nearest);
}

dtPolyRef NavMeshData::SearchNearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
                                     Vector3& nearest) const
{
    if (!Usable() || !IsFinite(point)) return 0;
    float center[3], extents[3], out[3];
    ToFloats(point, center);
    ToFloats(halfExtents, extents);
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(center, extents, &filter, &ref, out)) || !ref) return 0;
    nearest = ToVector(out);
    return ref;
}

int NavMeshData::AreaOf(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
    return poly->getArea();
}

std::shared_ptr<BakeJob> PrepareBake(const NavMeshGeometry& geometry, const BakeConfig& config)
{
    auto job = std::make_shared<BakeJob>();
    job->config = config;
    job->data = std::make_shared<NavMeshData>();
    std::shared_ptr<NavMeshData>& data = job->data;
    data->config = config;
    std::string& warning = job->warning;

    // Finite triangles with their Recast areas; slopes are judged on either winding,
    // since sources do not agree on one.
    const auto& vertices = geometry.Vertices();
    const auto& indices = geometry.Indices();
    std::vector<float>& verts = job->verts;
    verts.resize(vertices.size() * 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) ToFloats(vertices[i], &verts[i * 3]);
    std::vector<int>& tris = job->tris;
    std::vector<unsigned char>& areas = job->areas;
    tris.reserve(indices.size());
    areas.reserve(indices.size() / 3);
    const float walkableNormalY = std::cos(config.maxSlope * Mathf::Deg2Rad);
    bool hasWalkable = false;
    bool clampedArea = false;
    float bmin[3] = {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    float bmax[3] = {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    std::vector<BoxBounds> boxes;
    const std::vector<char> topOnly = FindTopOnlyBoxes(geometry, config, boxes);
    std::size_t inputTriangles = 0;
    for (std::size_t shapeIndex = 0; shapeIndex < geometry.Shapes().size(); ++shapeIndex) {
        const NavMeshGeometry::Shape& shape = geometry.Shapes()[shapeIndex];
        int area = shape.area;
        if (area < 0 || area >= kMaxAreas) {
            clampedArea = true;
            area = 0;
        }
        for (int t = 0; t < shape.indexCount; t += 3) {
            const int* tri = &indices[static_cast<std::size_t>(shape.firstIndex + t)];
            const Vector3& a = vertices[static_cast<std::size_t>(tri[0])];
            const Vector3& b = vertices[static_cast<std::size_t>(tri[1])];
            const Vector3& c = vertices[static_cast<std::size_t>(tri[2])];
            if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) continue;
            const Vector3 normal = Vector3::Cross(b - a, c - a);
            const float length = normal.Magnitude();
            unsigned char id = RC_NULL_AREA;
            if (area != kNotWalkableArea && length > 1e-12f && std::fabs(normal.y) / length >= walkableNormalY) {
                id = RecastArea(area);
                hasWalkable = true;
            }
            ++inputTriangles;
            if (!topOnly[shapeIndex]) {
                tris.insert(tris.end(), tri, tri + 3);
                areas.push_back(id);
            }
            for (const Vector3* v : {&a, &b, &c}) {
                for (int k = 0; k < 3; ++k) {
                    bmin[k] = std::min(bmin[k], (*v)[k]);
                    bmax[k] = std::max(bmax[k], (*v)[k]);
                }
            }
        }
    }
    if (clampedArea) warning = "areas outside 0..15 were baked as area 0; ";
    // Judged before anything else: the numbers of geometry this large break even the
    // walkability test (their normals overflow).
    data->bakedCellSize = config.cellSize;
    const double columns = std::ceil((static_cast<double>(bmax[0]) - bmin[0]) / config.cellSize + 0.5) *
                           std::ceil((static_cast<double>(bmax[2]) - bmin[2]) / config.cellSize + 0.5);
    const double heightCells = (static_cast<double>(bmax[1]) - bmin[1] + config.agentHeight) / config.cellHeight;
    const bool overBudget = inputTriangles > kMaxTriangles ||
                            columns > kMaxGridCells * kMaxCoarsening * kMaxCoarsening || heightCells > kMaxHeightCells;
    if (inputTriangles > 0 && overBudget) {
        data->overBudget = true;
        warning += "the geometry (" + std::to_string(inputTriangles) + " triangles in " +
                   std::to_string(static_cast<double>(bmax[0]) - bmin[0]) + " x " +
                   std::to_string(static_cast<double>(bmax[1]) - bmin[1]) + " x " +
                   std::to_string(static_cast<double>(bmax[2]) - bmin[2]) +
                   " m) exceeds the bake's work budget and was not baked";
        return job;
    }
    if (!hasWalkable) {
        warning += "no walkable geometry";
        return job;
    }

    rcConfig& cfg = job->cfg;
    cfg.cs = config.cellSize;
    cfg.ch = config.cellHeight;
    // Head room over the highest surface, so agents standing on it have their height.
    for (int k = 0; k < 3; ++k) {
        cfg.bmin[k] = bmin[k];
        cfg.bmax[k] = bmax[k];
    }
    cfg.bmax[1] += config.agentHeight;
    // Voxel tops are rounded up to whole cells above the grid's floor. With the floor
    // a hair above a whole number of cells, surfaces at whole multiples of the cell
    // height (1-unit tiles) keep their exact height instead of rounding a cell up on
    // float noise.
    cfg.bmin[1] = static_cast<float>((std::floor(static_cast<double>(bmin[1]) / config.cellHeight) - 1.0) *
                                         config.cellHeight +
                                     0.001 * config.cellHeight);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    const double cells = static_cast<double>(cfg.width) * cfg.height;
    if (cells > kMaxGridCells) {
        cfg.cs = static_cast<float>(cfg.cs * std::sqrt(cells / kMaxGridCells) * 1.01);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        data->bakedCellSize = cfg.cs;
        warning += "the geometry is too large for the cell size; baked with cells of " + std::to_string(cfg.cs) + "; ";
    }
    cfg.walkableSlopeAngle = config.maxSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(config.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(config.stepHeight / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(config.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(config.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(4.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    {
        // The merged tops go first, as the floors of a room come before what stands on them.
        std::vector<int> merged;
        std::vector<unsigned char> mergedAreas;
        AppendMergedTops(geometry, topOnly, boxes, verts, merged, mergedAreas);
        tris.insert(tris.begin(), merged.begin(), merged.end());
        areas.insert(areas.begin(), mergedAreas.begin(), mergedAreas.end());
    }
    for (const NavMeshGeometry::Shape& shape : geometry.Shapes()) {
        Footprint cut;
        if (shape.area == kNotWalkableArea && MakeFootprint(geometry, shape, config.stepHeight, cfg.ch, cut))
            job->footprints.push_back(std::move(cut));
    }

    // A grid wider than one tile is baked as square tiles side by side.
    const int tileSetting = BakeTileCells();
    job->tileCells = tileSetting > 0 ? tileSetting : std::max(cfg.width, cfg.height);
    job->tilesX = (cfg.width + job->tileCells - 1) / job->tileCells;
    const int tilesZ = (cfg.height + job->tileCells - 1) / job->tileCells;
    job->count = job->tilesX * tilesZ;
    job->tiles.resize(static_cast<std::size_t>(job->count));
    job->finished = std::make_unique<std::atomic<char>[]>(static_cast<std::size_t>(job->count));
    return job;
}

namespace {

// A worker's share of the tiles. The first helper queues the others: the thread that shares
// the tiles wakes one worker, not all of them (on a busy machine each wake-up it makes can
// cost it its core for a while, as woken workers take the pool's lock from it).
void Help(const std::shared_ptr<BakeJob>& job, bool first)
{
    if (first)
        for (int h = job->helpersToCome.load(); h > 0 && job->next.load() < job->count && !job->cancelled.load(); --h)
            ThreadPool::Shared().Run([job] { Help(job, false); });
    TakeTiles(*job, true);
}

} // namespace

void ShareTiles(const std::shared_ptr<BakeJob>& job, bool callerBakesToo)
{
    const int helpers = std::min(job->count - (callerBakesToo ? 1 : 0), ThreadPool::Shared().WorkerCount());
    if (helpers <= 0) return;
    job->helpersToCome.store(helpers - 1);
    ThreadPool::Shared().Run([job] { Help(job, true); });
}

std::shared_ptr<NavMeshData> CompleteBake(BakeJob& job, std::string& warning)
{
    TakeTiles(job, false);
    std::unique_lock lock(job.mutex);
    // The tiles still under way on other threads are waited for a while; those not done by
    // then are baked here as well, the first copy done kept: the caller never waits long for
    // a worker the system has stopped scheduling.
    const std::chrono::microseconds patience{g_tilePatienceMicros.load()};
    if (!job.publishedOne.wait_for(lock, patience, [&] { return job.published == job.count; })) {
        lock.unlock();
        for (int index = 0; index < job.count; ++index) RunTile(job, index);
        lock.lock();
    }
    if (!job.assembled && job.count > 0) Assemble(job);
    job.assembled = true;
    warning = job.warning;
    return job.data;
}

void CancelBake(BakeJob& job) { job.cancelled.store(true, std::memory_order_release); }

bool BakeTilesDone(BakeJob& job)
{
    std::lock_guard lock(job.mutex);
    return job.published == job.count;
}

std::vector<unsigned char> MeshBytes(const NavMeshData& data)
{
    std::vector<unsigned char> bytes;
    if (!data.mesh) return bytes;
    const dtNavMesh& mesh = *data.mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header && tile->data) bytes.insert(bytes.end(), tile->data, tile->data + tile->dataSize);
    }
    return bytes;
}

std::shared_ptr<NavMeshData> BakeNavMesh(const NavMeshGeometry& geometry, const BakeConfig& config,
                                         std::string& warning)
{
    const std::shared_ptr<BakeJob> job = PrepareBake(geometry, config);
    ShareTiles(job, true);
    return CompleteBake(*job, warning);
}

} // namespace Engine::detail
