// The navigation module's state: the baked surfaces, the active mesh, the crowd of
// agents on it and the frame system that steps them.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavMeshData.h"
#include "engine/nav/internal/NeighbourRanges.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace Engine {
class NavMeshAgent;
class NavMeshPath;
struct Quaternion;
}

namespace Engine::detail {

class NavWorld {
public:
    static NavWorld& Get();
    // Registers the frame system and the shutdown hook, once per process.
    void EnsureSystem();

    // --- surfaces ---
    std::uint64_t NextBakeSerial() { return ++bakeSerial_; }
    void RegisterSurface(NavMeshSurface* surface);
    void UnregisterSurface(NavMeshSurface* surface);
    // Re-decides the active mesh; agents move over when it changes (or when `force`).
    void Refresh(bool force = false);
    // A surface's baked mesh, or nullptr.
    static const NavMeshData* DataOf(const NavMeshSurface& surface) { return surface.data_.get(); }
    NavMeshSurface* ActiveSurface() const { return activeSurface_.Get(); }
    const NavMeshData* ActiveData() const { return activeData_ && activeData_->Usable() ? activeData_.get() : nullptr; }

    std::map<int, NavMeshSurface::GeometrySource>& Sources() { return sources_; }
    int NextSourceId() { return ++sourceSerial_; }

    // --- agents ---
    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    dtCrowdAgent* CrowdAgent(const NavMeshAgent* agent) const;
    // Puts the agent on the mesh at the point near `position` (true), or off it.
    bool Place(NavMeshAgent* agent, const Vector3& position, bool keepDestination);
    void Leave(NavMeshAgent* agent);
    bool RequestDestination(NavMeshAgent* agent, const Vector3& target);
    void StopMoving(NavMeshAgent* agent);
    void MoveAlongSurface(NavMeshAgent* agent, const Vector3& position);
    // The agent's path corners from its position; false without a valid path.
    bool AgentCorners(const NavMeshAgent* agent, NavMeshPath& path) const;
    float RemainingDistance(const NavMeshAgent* agent) const;
    int FilterIndex(int areaMask);
    // See NavMesh::AddAgentHeadroom.
    void AddAgentHeadroom();
    const std::vector<NavMeshAgent*>& Agents() const { return agents_; }

    // One simulation step of `dt` seconds (the frame system calls it).
    void Step(float dt);
    void Clear();

private:
    NavWorld() = default;
    void Reattach(int capacity, NavMeshAgent* skip = nullptr);
    int StraightPath(const dtCrowdAgent& agent, int maxCorners) const;
    float PathLength(const dtCrowdAgent& agent) const;
    float ArrivalSpeed(const NavMeshAgent& agent, dtCrowdAgent& ag, const dtCrowdAgentParams& p, float dt,
                       bool& finalStretch);
    void WriteBack(NavMeshAgent* agent, const Vector3& position);
    // The rotation turning toward `velocity` reaches this step; false when too slow to turn.
    static bool Turn(const NavMeshAgent* agent, const Vector3& velocity, float dt, Quaternion& rotation);
    void DecideRanges();
    // The mesh point a destination maps to (FindNearest over the destination box), 0 when
    // none; kept answers are dropped whenever the crowd is rebuilt or the mesh changes.
    dtPolyRef NearestDestination(const NavMeshData& data, const Vector3& target, int areaMask, Vector3& nearest);
    void ForgetDestinations();

    std::uint64_t bakeSerial_ = 0;
    int sourceSerial_ = 0;
    std::map<int, NavMeshSurface::GeometrySource> sources_;
    // Handles: a surface that baked without ever waking (in a template) dies without
    // OnDestroy.
    std::vector<Handle<NavMeshSurface>> surfaces_;
    Handle<NavMeshSurface> activeSurface_;
    std::shared_ptr<NavMeshData> activeData_;
    dtCrowd* crowd_ = nullptr;
    int capacity_ = 0;
    std::vector<int> filterMasks_;
    std::vector<NavMeshAgent*> agents_;
    int inCrowd_ = 0;
    // The most agents the crowd has held at once.
    int peakInCrowd_ = 0;
    bool systemAdded_ = false;
    bool warnedFilters_ = false;
    // Scratch space of the per-frame step and path queries.
    std::vector<NavMeshAgent*> stepAgents_;
    std::vector<float> ranges_;
    std::vector<char> crowded_;
    std::vector<NeighbourRanges::Agent> nearby_;
    NeighbourRanges neighbourRanges_;
    struct DestinationLookup {
        const NavMeshData* data = nullptr;
        Vector3 target;
        int areaMask = 0;
        dtPolyRef ref = 0;
        Vector3 nearest;
    };
    std::array<DestinationLookup, 8> destinations_{};
    std::size_t nextDestination_ = 0;
    mutable std::vector<float> straight_;
    mutable std::vector<unsigned char> straightFlags_;
};

} // namespace Engine::detail

namespace Engine {
class GameObject;
class NavMeshGeometry;
}

namespace Engine::detail {

// The built-in geometry source: enabled, non-trigger colliders of the physics module.
void AddColliderGeometry(GameObject* root, NavMeshGeometry& geometry);

// Ground outlines of the colliders in the loaded scenes, for the debug picture.
struct ColliderOutline {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
    bool trigger = false;
    Vector3 corners[8]; // box: world corners
    Vector3 a, b;       // sphere centre (a) or capsule segment (a-b)
    float radius = 0.0f;
};
std::vector<ColliderOutline> CollectColliderOutlines();

} // namespace Engine::detail
