// Questions about the active navigation mesh that characters ask when they are placed,
// pushed or fall: the nearest point on it, the distance to it, and whether a point lies
// on it.
//
// Nothing checks whether the search found a point: with no mesh within MaxCheckDistance
// the answers are the engine's for a failed search (an infinite position, so an infinite
// distance, so not on the surface).
#pragma once

#include "engine/math/Vector3.h"

#include <optional>

namespace Brimrock::Services {

class NavMeshHelper {
public:
    NavMeshHelper() = delete;

    static constexpr float OnSurfaceDistance = 0.25f; // units
    static constexpr float MaxCheckDistance = 1000.0f; // units

    // World positions; the search covers every area.
    static Engine::Vector3 GetPointOnNavMesh(const Engine::Vector3& point);
    // The same search, none when it finds no point (no mesh near enough): for callers that
    // move a character there and must not send it to infinity.
    static std::optional<Engine::Vector3> FindPointOnNavMesh(const Engine::Vector3& point);
    static float DistanceToNavMesh(const Engine::Vector3& point);
    // Strictly nearer than OnSurfaceDistance.
    static bool OnSurface(const Engine::Vector3& point);
};

} // namespace Brimrock::Services
