// Navigation queries: nearest point, paths, rays and edges over the active
// navigation mesh, and the area table.
//
// One navigation mesh answers queries at a time: the one of the enabled surface that
// baked last (rooms bake one at a time; see NavMeshSurface). With no mesh, or from a
// point too far from it, every query answers failure the way the engine does: false,
// a hit whose position is (Infinity, Infinity, Infinity), distance Infinity, mask 0.
//
// Areas are numbers 0..15 (the bake keeps the first 16); an area mask has bit
// (1 << area) set for each area a query may use, AllAreas (-1) allowing all.
#pragma once

#include "engine/math/Vector3.h"

#include <string_view>
#include <vector>

namespace Engine {

struct NavMeshHit {
    Vector3 position;
    // The wall's outward normal for Raycast and FindClosestEdge; zero otherwise.
    Vector3 normal;
    float distance = 0.0f;
    // Area bit of the polygon the answer lies on (1 << area).
    int mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
public:
    // Start, turning points and end, in order.
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    void ClearCorners()
    {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The area number of a name from the project's area table ("Walkable" 0,
    // "Not Walkable" 1, "Jump" 2, then the project's own); -1 when unknown.
    static int GetAreaFromName(std::string_view name);
    // Cost multiplier of an area for path searches (1 when unknown).
    static float GetAreaCost(int area);

    // The nearest point of the mesh within maxDistance of sourcePosition (any
    // distance, also Infinity). hit.distance is the distance to it.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // A path between two points near the mesh. Complete when it reaches the target,
    // Partial when it ends at the reachable point nearest to it (true either way);
    // Invalid with no corners (false) when either end is off the mesh.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);
    // Walks a straight line along the mesh surface from source towards target. True
    // when it is stopped by an edge before the target: hit is then the stop point with
    // the edge's normal. False when it arrives: hit is the target on the mesh. A source
    // off the mesh is stopped at once (true, distance 0, hit at the source).
    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask);
    // The nearest boundary of the mesh to a point on it.
    static bool FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask);

    // True when an active mesh with at least one polygon exists.
    static bool HasMesh();

    // Room in the agent crowd for an eighth (and two) more agents than it has held at once,
    // as a warm-up's pools get for a later moment that needs a few more: a crowd that fills
    // up is rebuilt at twice its size, every agent placed anew, in the middle of a frame.
    static void AddAgentHeadroom();
};

} // namespace Engine
