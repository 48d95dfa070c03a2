// The bake: rasterise the input shapes into voxels, cut out "Not Walkable"
// footprints, erode by the agent radius, and build a single-tile Detour mesh.
#include "engine/nav/internal/NavMeshData.h"

#include "engine/nav/NavMeshGeometry.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Marks the voxels under and on a "Not Walkable" shape as unwalkable, so that even a
// walkable surface at the same height as its top (which the rasteriser would merge
// with it) is cut out.
void CutFootprint(rcContext& ctx, rcCompactHeightfield& chf, const NavMeshGeometry& geometry,
                  const NavMeshGeometry::Shape& shape, float stepHeight, float cellHeight)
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
    if (hull.size() < 3) return;
    std::vector<float> verts;
    verts.reserve(hull.size() * 3);
    for (const Vector2& p : hull) {
        verts.push_back(p.x);
        verts.push_back(minY);
        verts.push_back(p.y);
    }
    rcMarkConvexPolyArea(&ctx, verts.data(), static_cast<int>(hull.size()), minY - stepHeight,
                         maxY + 2.0f * cellHeight, RC_NULL_AREA, chf);
}

} // namespace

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

dtPolyRef NavMeshData::FindNearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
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

std::shared_ptr<NavMeshData> BakeNavMesh(const NavMeshGeometry& geometry, const BakeConfig& config,
                                         std::string& warning)
{
    auto data = std::make_shared<NavMeshData>();
    data->config = config;

    // Finite triangles with their Recast areas; slopes are judged on either winding,
    // since sources do not agree on one.
    const auto& vertices = geometry.Vertices();
    const auto& indices = geometry.Indices();
    std::vector<float> verts(vertices.size() * 3);
    for (std::size_t i = 0; i < vertices.size(); ++i) ToFloats(vertices[i], &verts[i * 3]);
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(indices.size());
    areas.reserve(indices.size() / 3);
    const float walkableNormalY = std::cos(config.maxSlope * Mathf::Deg2Rad);
    bool hasWalkable = false;
    bool clampedArea = false;
    float bmin[3] = {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    float bmax[3] = {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    for (const NavMeshGeometry::Shape& shape : geometry.Shapes()) {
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
            tris.insert(tris.end(), tri, tri + 3);
            areas.push_back(id);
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
    const bool overBudget = areas.size() > kMaxTriangles || columns > kMaxGridCells * kMaxCoarsening * kMaxCoarsening ||
                            heightCells > kMaxHeightCells;
    if (!areas.empty() && overBudget) {
        data->overBudget = true;
        warning += "the geometry (" + std::to_string(areas.size()) + " triangles in " +
                   std::to_string(static_cast<double>(bmax[0]) - bmin[0]) + " x " +
                   std::to_string(static_cast<double>(bmax[1]) - bmin[1]) + " x " +
                   std::to_string(static_cast<double>(bmax[2]) - bmin[2]) +
                   " m) exceeds the bake's work budget and was not baked";
        return data;
    }
    if (!hasWalkable) {
        warning += "no walkable geometry";
        return data;
    }

    rcConfig cfg{};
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

    rcContext ctx(false);
    RecastBuffers rc;
    rc.solid = rcAllocHeightfield();
    if (!rc.solid || !rcCreateHeightfield(&ctx, *rc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        warning += "could not allocate the voxel grid";
        return data;
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(vertices.size()), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *rc.solid, cfg.walkableClimb)) {
        warning += "rasterisation failed";
        return data;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rc.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rc.solid);

    rc.chf = rcAllocCompactHeightfield();
    if (!rc.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.solid, *rc.chf)) {
        warning += "could not build the compact voxel grid";
        return data;
    }
    rcFreeHeightField(rc.solid);
    rc.solid = nullptr;

    // Cut before eroding, so agents keep their radius clear of the cut-outs too.
    for (const NavMeshGeometry::Shape& shape : geometry.Shapes())
        if (shape.area == kNotWalkableArea) CutFootprint(ctx, *rc.chf, geometry, shape, config.stepHeight, cfg.ch);
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rc.chf) || !rcBuildDistanceField(&ctx, *rc.chf) ||
        !rcBuildRegions(&ctx, *rc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        warning += "could not build the walkable regions";
        return data;
    }
    rc.contours = rcAllocContourSet();
    if (!rc.contours || !rcBuildContours(&ctx, *rc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.contours)) {
        warning += "could not trace the region outlines";
        return data;
    }
    rc.poly = rcAllocPolyMesh();
    if (!rc.poly || !rcBuildPolyMesh(&ctx, *rc.contours, cfg.maxVertsPerPoly, *rc.poly)) {
        warning += "could not build the polygons";
        return data;
    }
    rc.detail = rcAllocPolyMeshDetail();
    if (!rc.detail || !rcBuildPolyMeshDetail(&ctx, *rc.poly, *rc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                                             *rc.detail)) {
        warning += "could not build the height detail";
        return data;
    }
    if (rc.poly->npolys == 0) {
        warning += "no walkable geometry is left after the agent clearance";
        return data;
    }
    if (rc.poly->nverts >= 0xffff) {
        warning += "the mesh has too many vertices";
        return data;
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
    std::memcpy(params.bmin, rc.poly->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, rc.poly->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) {
        warning += "could not create the navigation data";
        return data;
    }
    data->mesh = dtAllocNavMesh();
    if (!data->mesh || dtStatusFailed(data->mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        // A mesh that refused the tile does not own it.
        dtFree(navData);
        dtFreeNavMesh(data->mesh);
        data->mesh = nullptr;
        warning += "could not load the navigation data";
        return data;
    }
    data->query = dtAllocNavMeshQuery();
    if (!data->query || dtStatusFailed(data->query->init(data->mesh, kQueryNodes))) {
        warning += "could not set up the queries";
        return data;
    }
    data->polygonCount = rc.poly->npolys;

    // Bounds of the polygons themselves (the grid is larger).
    Bounds bounds;
    bool first = true;
    for (int i = 0; i < rc.poly->nverts; ++i) {
        const unsigned short* v = &rc.poly->verts[i * 3];
        const Vector3 p(rc.poly->bmin[0] + v[0] * cfg.cs, rc.poly->bmin[1] + v[1] * cfg.ch,
                        rc.poly->bmin[2] + v[2] * cfg.cs);
        if (first) bounds = Bounds(p, Vector3::zero);
        else bounds.Encapsulate(p);
        first = false;
    }
    data->bounds = bounds;
    return data;
}

} // namespace Engine::detail
