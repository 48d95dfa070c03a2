// A baked navigation mesh as Detour holds it, with the settings it was baked with.
// Private to the navigation module: no Recast or Detour type leaves engine/nav.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class NavMeshGeometry;
}

namespace Engine::detail {

// Detour filters by 16 polygon flag bits: a polygon of area a carries flag 1 << a.
constexpr int kMaxAreas = 16;
constexpr int kNotWalkableArea = 1;

struct BakeConfig {
    float agentRadius = 0.3f;
    float agentHeight = 2.0f;
    float maxSlope = 45.0f;
    float stepHeight = 0.4f;
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    float minRegionArea = 0.25f;
    std::array<float, kMaxAreas> areaCosts{};

    friend bool operator==(const BakeConfig&, const BakeConfig&) = default;
};

struct NavMeshData {
    NavMeshData() = default;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;
    ~NavMeshData();

    dtNavMesh* mesh = nullptr;
    // For main-thread queries; the crowd has its own.
    dtNavMeshQuery* query = nullptr;
    BakeConfig config;
    Bounds bounds;
    int polygonCount = 0;
    // The cell size the bake used: the settings' unless the geometry was large.
    float bakedCellSize = 0.0f;
    // The geometry exceeded the bake's work budget and was not baked.
    bool overBudget = false;
    // The highest step of the mesh's tiles: a point above a polygon counts as on it up to
    // that height in the library's nearest search.
    float highestStep = 0.0f;

    bool Usable() const { return mesh && query && polygonCount > 0; }
    void SetupFilter(dtQueryFilter& filter, int areaMask) const;
    // Search box half-size for placing agents and mapping path ends onto the mesh.
    Vector3 PlacementExtents() const;
    // Wider search box for destinations.
    Vector3 DestinationExtents() const;
    // Nearest polygon and point within the box; 0 when none. The library's answer for that
    // box, found by smaller boxes first where they give the same answer (see the definition).
    dtPolyRef FindNearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
                          Vector3& nearest) const;
    // The library's one search over the whole box, which FindNearest answers as.
    dtPolyRef SearchNearest(const Vector3& point, const Vector3& halfExtents, const dtQueryFilter& filter,
                            Vector3& nearest) const;
    // Area number of a polygon (0 for an invalid reference).
    int AreaOf(dtPolyRef ref) const;
};

// Side of the square tiles a grid wider than one tile is baked in, in cells; 0 bakes every
// grid as one tile. Process-wide, read by every bake as it starts; tests compare the two.
int BakeTileCells();
void SetBakeTileCells(int cells);
// How long a thread completing a bake waits for the tiles other threads have begun before
// it bakes copies of them itself (see CompleteBake). Process-wide; tests set 0 to have the
// copies made every time.
std::chrono::microseconds BakeTilePatience();
void SetBakeTilePatience(std::chrono::microseconds patience);

// Bakes the geometry. Always returns data; `warning` says why it is empty when it is.
std::shared_ptr<NavMeshData> BakeNavMesh(const NavMeshGeometry& geometry, const BakeConfig& config,
                                         std::string& warning);

// The same bake in its steps, for a bake whose tiles other threads share. PrepareBake runs
// the first step on the calling thread (the input judged, the triangles and cut-outs the
// tiles read, the grid split into tiles); it keeps no reference to `geometry`.
class BakeJob;
std::shared_ptr<BakeJob> PrepareBake(const NavMeshGeometry& geometry, const BakeConfig& config);
// Hands the tiles to the shared workers, as many as there are tiles (one fewer when the
// caller bakes too); each takes tiles nobody has taken until none is left or the bake is
// cancelled.
void ShareTiles(const std::shared_ptr<BakeJob>& job, bool callerBakesToo);
// Bakes the tiles nobody has taken, waits a while (BakeTilePatience) for those other
// threads still bake, then bakes the ones not done yet as well (the first copy of a tile
// done is kept: a tile's bake depends on its input alone, so every copy is the same bytes),
// and joins them into the mesh once. Any thread, any number of times: every call
// returns the same data, `warning` set as BakeNavMesh sets it.
std::shared_ptr<NavMeshData> CompleteBake(BakeJob& job, std::string& warning);
// Workers take no more of its tiles; CompleteBake still bakes the rest.
void CancelBake(BakeJob& job);
// Whether every tile is baked (CompleteBake then only joins them).
bool BakeTilesDone(BakeJob& job);

// The mesh's tiles as Detour holds them, in tile order: bakes of one input give the same
// bytes, however their tiles were shared out.
std::vector<unsigned char> MeshBytes(const NavMeshData& data);

inline Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }
inline void ToFloats(const Vector3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace Engine::detail
