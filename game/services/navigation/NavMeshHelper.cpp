/*
 * Wraps the engine's nearest-point search on the navigation mesh. The distance and surface tests
 * build on the unchecked search, while the optional variant reports a failed one as empty.
 */
#include "game/services/navigation/NavMeshHelper.h"

#include "engine/nav/NavMesh.h"

namespace Brimrock::Services {

Engine::Vector3 NavMeshHelper::GetPointOnNavMesh(const Engine::Vector3& point)
{
    Engine::NavMeshHit hit;
    Engine::NavMesh::SamplePosition(point, hit, MaxCheckDistance, Engine::NavMesh::AllAreas);
    return hit.position;
}

std::optional<Engine::Vector3> NavMeshHelper::FindPointOnNavMesh(const Engine::Vector3& point)
{
    Engine::NavMeshHit hit;
    if (!Engine::NavMesh::SamplePosition(point, hit, MaxCheckDistance, Engine::NavMesh::AllAreas)) return std::nullopt;
    return hit.position;
}

float NavMeshHelper::DistanceToNavMesh(const Engine::Vector3& point)
{
    return Engine::Vector3::Distance(point, GetPointOnNavMesh(point));
}

// The distance counts in every direction, height included: a point 0.1 above the mesh passes.
bool NavMeshHelper::OnSurface(const Engine::Vector3& point) { return DistanceToNavMesh(point) < OnSurfaceDistance; }

} // namespace Brimrock::Services
