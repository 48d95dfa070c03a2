// A navigation agent: moves its object over the active navigation mesh, along paths
// to a destination or by a velocity written every frame, avoiding other agents.
//
// Simulation: the agents of the active mesh form one crowd, stepped once per frame in
// the Update phase after the components' Update (system order 100), on scaled time;
// so a velocity or destination set in Update applies that same frame. With
// updatePosition the agent then moves its object's transform (at the mesh height plus
// baseOffset); with updateRotation it turns the object toward its velocity at
// angularSpeed degrees per second.
//
// Joining the mesh: an enabled agent in an active object joins when a mesh exists and
// its position is near the mesh (on enable, on Warp, when its object is moved by
// anyone else, and when a surface bakes); it leaves when disabled, destroyed, warped
// or moved off the mesh, or when the mesh goes away. Disabling forgets the path.
//
// Objects moved by others (scripts, tweens, bodies): with updatePosition the agent
// follows a move on the ground plane at the start of its next step, sliding along the
// surface for moves up to 1 unit (keeping velocity and path) and placing itself afresh
// for longer ones (keeping the destination). Heights always come from the mesh, so a
// body resting a little above the floor is not taken for a move.
//
// Avoidance priority (0 most important, 99 least): the crowd's avoidance is
// reciprocal, so the priority is mapped onto it in two ways. An agent with no agent of
// equal or higher importance within its avoidance range ignores the others (they
// avoid it and are pushed aside by it, it is not pushed), and the separation weight
// grows with the number, so less important agents keep more clear of the others.
// Agents of equal priority share the avoidance evenly. obstacleAvoidanceType sets how
// many velocities are sampled (None turns avoidance off); an agent with no neighbour in
// range, idle or braking skips the sampling and follows its steering exactly.
//
// Stopping: the agent stops when its remaining path is within stoppingDistance (plus
// 0.01); with autoBraking it slows down beforehand to stop there, without it runs at
// full speed and halts there, never stepping past. On the last two radii of a path it
// neither avoids nor separates, so it settles on its point. A written velocity moves
// the agent by that velocity for the
// frame without avoidance; with a path the agent then steers back onto it, without one
// it brakes to a stop (at `acceleration`) in the frames where no velocity is written.
//
// Calls that need the mesh (SetDestination, ResetPath, SetIsStopped, Move) on an agent
// that is not on it log an error and change nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>

namespace Engine {

namespace detail {
class NavWorld;
}

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

class NavMeshAgent : public Behaviour {
public:
    // Read every frame; change them at any time.
    float speed = 3.5f;          // top speed along a path, units/s
    float angularSpeed = 120.0f; // turning with updateRotation, degrees/s
    float acceleration = 8.0f;   // units/s^2
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f; // the object stands this high above the mesh
    int avoidancePriority = 50;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int areaMask = NavMesh::AllAreas;
    bool updatePosition = true;
    bool updateRotation = true;

    BRIM_FIELDS(speed, angularSpeed, acceleration, stoppingDistance, autoBraking, radius, height, baseOffset,
                avoidancePriority, obstacleAvoidanceType, areaMask, updatePosition, updateRotation)

    bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

    // Velocity of the simulation (zero off the mesh). Writing it moves the agent by
    // it this frame (see the banner).
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    // The velocity the agent steers for before avoidance.
    Vector3 DesiredVelocity() const;

    // Plans a path to the point of the mesh nearest to `target` (searched up to 2 units
    // away on each axis); false when there is none (with an error when the agent is off
    // the mesh).
    bool SetDestination(const Vector3& target);
    // The destination on the mesh (the agent's position when it has none).
    Vector3 Destination() const;
    void ResetPath();
    bool IsStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);
    bool PathPending() const;
    bool HasPath() const;
    // Distance along the path to the destination; 0 without a path, Infinity while
    // the path is pending.
    float RemainingDistance() const;
    // Corners of the current path from the agent's position (empty without a path).
    NavMeshPath Path() const;
    // A path from the agent's position (as NavMesh::CalculatePath, with its areaMask).
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;

    // The simulated position (the transform follows it with updatePosition).
    Vector3 NextPosition() const;
    void SetNextPosition(const Vector3& position);
    // Places the agent at the mesh point near `position` and forgets its path. Off
    // the mesh the object is still moved there, the agent leaves the mesh and the call
    // returns false.
    bool Warp(const Vector3& position);
    // Moves by `offset` along the mesh surface, blocked by its edges; keeps the path.
    void Move(const Vector3& offset);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::NavWorld;

    int crowdIndex_ = -1;
    bool isStopped_ = false;
    bool hasDestination_ = false;
    Vector3 destination_;          // on the mesh
    bool velocityWritten_ = false; // this frame
    Vector3 writtenVelocity_;
    bool velocityMode_ = false;    // moving by velocity with no path
    Vector3 lastPosition_;         // where the simulation last put the object
    bool lastUpdatePosition_ = true;
    float remainingDistance_ = 0.0f;
    bool registered_ = false;
};

} // namespace Engine
