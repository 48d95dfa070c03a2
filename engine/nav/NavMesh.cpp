/*
 * Answers navigation questions about the active mesh by running Detour queries on it. The position
 * queries share one route: fetch the active data, build a filter from the area mask, snap the
 * input to a polygon with FindNearest, then query and convert the result back to vectors. Raycast
 * and FindClosestEdge measure distance from the snapped point, SamplePosition from the caller's
 * own. Area names and costs come from the project's settings and need no mesh.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/internal/NavWorld.h"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Engine {

namespace {

// Caps the polygons of a path or ray and also the corners returned. A path that needs more is cut
// off here, short of the target polygon, and so counts as partial.
constexpr int kMaxPathPolys = 256;

using detail::NavMeshData;
using detail::ToFloats;
using detail::ToVector;

const NavMeshData* Active() { return detail::NavWorld::Get().ActiveData(); }

// Writes every field, so a reused hit keeps nothing from an earlier query; the false result lets
// callers fail in one statement.
bool Fail(NavMeshHit& hit)
{
    hit.position = Vector3::positiveInfinity;
    hit.normal = Vector3::zero;
    hit.distance = Mathf::Infinity;
    hit.mask = 0;
    hit.hit = false;
    return false;
}

int AreaBit(const NavMeshData& data, dtPolyRef ref) { return 1 << data.AreaOf(ref); }

// Half-size of a box around `point` that reaches all of the mesh.
Vector3 Reach(const NavMeshData& data, const Vector3& point)
{
    // Offset from the centre plus extent gets to the far side, with 1 as margin. Centre 0, extent
    // 10 and point 25 give 36, so the box runs from -11 to 61 and covers -10 to 10.
    const Vector3 c = data.bounds.center, e = data.bounds.extents;
    return {std::fabs(point.x - c.x) + e.x + 1.0f, std::fabs(point.y - c.y) + e.y + 1.0f,
            std::fabs(point.z - c.z) + e.z + 1.0f};
}

} // namespace

int NavMesh::GetAreaFromName(std::string_view name)
{
    const auto settings = NavMeshBuildSettings::Project();
    for (std::size_t i = 0; i < settings->areaNames.size(); ++i)
        if (settings->areaNames[i] == name) return static_cast<int>(i);
    return -1;
}

float NavMesh::GetAreaCost(int area)
{
    const auto settings = NavMeshBuildSettings::Project();
    if (area < 0 || static_cast<std::size_t>(area) >= settings->areaCosts.size()) return 1.0f;
    return settings->areaCosts[static_cast<std::size_t>(area)];
}

bool NavMesh::HasMesh() { return Active() != nullptr; }

void NavMesh::AddAgentHeadroom() { detail::NavWorld::Get().AddAgentHeadroom(); }

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask)
{
    const NavMeshData* data = Active();
    // The negated comparison makes a NaN distance fail along with a negative one.
    if (!data || !detail::IsFinite(sourcePosition) || !(maxDistance >= 0.0f)) return Fail(hit);
    const Vector3 reach = Reach(*data, sourcePosition);
    // An infinite maxDistance is cut to the box that already covers the mesh, which keeps the
    // extents finite.
    const Vector3 extents(std::min(maxDistance, reach.x), std::min(maxDistance, reach.y), std::min(maxDistance, reach.z));
    dtQueryFilter filter;
    data->SetupFilter(filter, areaMask);
    Vector3 nearest;
    const dtPolyRef ref = data->FindNearest(sourcePosition, extents, filter, nearest);
    if (!ref) return Fail(hit);
    const float distance = Vector3::Distance(sourcePosition, nearest);
    // The search volume is a box, so its corners lie beyond maxDistance: with a limit of 1, a
    // point 0.9 away on both x and z is inside it but about 1.27 away.
    if (distance > maxDistance) return Fail(hit);
    hit.position = nearest;
    hit.normal = Vector3::zero;
    hit.distance = distance;
    hit.mask = AreaBit(*data, ref);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path)
{
    // Cleared before anything can fail, so each false return leaves an empty, invalid path.
    path.ClearCorners();
    const NavMeshData* data = Active();
    if (!data) return false;
    dtQueryFilter filter;
    data->SetupFilter(filter, areaMask);
    Vector3 start, end;
    const dtPolyRef startRef = data->FindNearest(sourcePosition, data->PlacementExtents(), filter, start);
    const dtPolyRef endRef = data->FindNearest(targetPosition, data->PlacementExtents(), filter, end);
    if (!startRef || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    float s[3], e[3];
    ToFloats(start, s);
    ToFloats(end, e);
    const dtStatus status = data->query->findPath(startRef, endRef, s, e, &filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // The search also succeeds when the target is out of reach, but then ends on another polygon.
    // The end point is moved onto that polygon so the corners stop there.
    const bool partial = polys[count - 1] != endRef;
    if (partial) data->query->closestPointOnPoly(polys[count - 1], e, e, nullptr);

    float straight[kMaxPathPolys * 3];
    int corners = 0;
    if (dtStatusFailed(data->query->findStraightPath(s, e, polys, count, straight, nullptr, nullptr, &corners,
                                                     kMaxPathPolys, 0)) ||
        corners == 0)
        return false;
    path.corners.reserve(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) path.corners.push_back(ToVector(&straight[i * 3]));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask)
{
    const NavMeshData* data = Active();
    dtQueryFilter filter;
    Vector3 start;
    dtPolyRef startRef = 0;
    if (data && detail::IsFinite(targetPosition)) {
        data->SetupFilter(filter, areaMask);
        startRef = data->FindNearest(sourcePosition, data->PlacementExtents(), filter, start);
    }
    // A missing mesh or a non-finite target also lands here, because startRef stays 0.
    if (!startRef) {
        hit.position = sourcePosition;
        hit.normal = Vector3::zero;
        hit.distance = 0.0f;
        hit.mask = 0;
        hit.hit = true;
        return true;
    }
    float s[3], e[3], normal[3] = {0, 0, 0};
    ToFloats(start, s);
    ToFloats(targetPosition, e);
    float t = 0.0f;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    data->query->raycast(startRef, s, e, &filter, &t, normal, polys, &count, kMaxPathPolys);
    const dtPolyRef last = count > 0 ? polys[count - 1] : startRef;
    float point[3];
    // Detour sets t to FLT_MAX when the ray arrives; otherwise t is the fraction travelled, so
    // 0.25 of a 10 unit line stops at 2.5.
    const bool blocked = t != FLT_MAX;
    if (blocked) {
        dtVlerp(point, s, e, std::clamp(t, 0.0f, 1.0f));
        // The interpolated height lies on the straight line between the ends, so the polygon's own
        // height replaces it where it can be found.
        float height = point[1];
        if (dtStatusSucceed(data->query->getPolyHeight(last, point, &height))) point[1] = height;
    } else {
        data->query->closestPointOnPoly(last, e, point, nullptr);
    }
    hit.position = ToVector(point);
    hit.normal = blocked ? ToVector(normal) : Vector3::zero;
    hit.distance = Vector3::Distance(start, hit.position);
    hit.mask = AreaBit(*data, last);
    hit.hit = blocked;
    return blocked;
}

bool NavMesh::FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask)
{
    const NavMeshData* data = Active();
    if (!data) return Fail(hit);
    dtQueryFilter filter;
    data->SetupFilter(filter, areaMask);
    Vector3 start;
    const dtPolyRef startRef = data->FindNearest(sourcePosition, data->PlacementExtents(), filter, start);
    if (!startRef) return Fail(hit);
    float s[3], point[3], normal[3];
    ToFloats(start, s);
    float distance = 0.0f;
    // Twice the reach from the start, so a wall anywhere on the mesh is within range.
    const float radius = Reach(*data, start).Magnitude() * 2.0f;
    if (dtStatusFailed(data->query->findDistanceToWall(startRef, s, radius, &filter, &distance, point, normal)))
        return Fail(hit);
    hit.position = ToVector(point);
    hit.normal = ToVector(normal);
    hit.distance = distance;
    hit.mask = AreaBit(*data, startRef);
    hit.hit = true;
    return true;
}

} // namespace Engine
