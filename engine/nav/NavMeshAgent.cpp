/*
 * Gives scripts access to one agent of the crowd that NavWorld simulates. Enabling and disabling
 * register the component there; after that, commands are checked and passed on to NavWorld, while
 * queries read the live dtCrowdAgent and fall back to a default or the transform when there is
 * none. Flags such as hasDestination_ and velocityWritten_ are shared state, since NavWorld is a
 * friend and can change them as well.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/log/Debug.h"
#include "engine/nav/internal/NavWorld.h"

#include <recastnavigation/DetourCrowd.h>

namespace Engine {

BRIM_COMPONENT(NavMeshAgent, "Engine")

namespace {

detail::NavWorld& World() { return detail::NavWorld::Get(); }

bool RequireMesh(const NavMeshAgent& agent, const char* call)
{
    if (agent.IsOnNavMesh()) return true;
    Debug::LogErrorFormat(&agent, "NavMeshAgent \"{0}\" needs an active agent placed on a navigation mesh", call);
    return false;
}

} // namespace

void NavMeshAgent::OnEnable() { World().AddAgent(this); }

void NavMeshAgent::OnDisable() { World().RemoveAgent(this); }

void NavMeshAgent::OnDestroy()
{
    if (registered_) World().RemoveAgent(this);
}

Vector3 NavMeshAgent::Velocity() const
{
    // A velocity written earlier is read back before the simulated one, so changes add up: after
    // writing (1, 0, 0), adding (0, 0, 2) to Velocity() gives (1, 0, 2).
    if (velocityWritten_) return writtenVelocity_;
    const dtCrowdAgent* ag = World().CrowdAgent(this);
    return ag ? detail::ToVector(ag->vel) : Vector3::zero;
}

void NavMeshAgent::SetVelocity(const Vector3& velocity)
{
    if (!IsOnNavMesh() || !detail::IsFinite(velocity)) return;
    velocityWritten_ = true;
    writtenVelocity_ = velocity;
}

Vector3 NavMeshAgent::DesiredVelocity() const
{
    const dtCrowdAgent* ag = World().CrowdAgent(this);
    return ag ? detail::ToVector(ag->dvel) : Vector3::zero;
}

bool NavMeshAgent::SetDestination(const Vector3& target)
{
    if (!RequireMesh(*this, "SetDestination")) return false;
    return World().RequestDestination(this, target);
}

Vector3 NavMeshAgent::Destination() const { return hasDestination_ ? destination_ : NextPosition(); }

void NavMeshAgent::ResetPath()
{
    if (!RequireMesh(*this, "ResetPath")) return;
    World().StopMoving(this);
}

void NavMeshAgent::SetIsStopped(bool stopped)
{
    if (!RequireMesh(*this, "isStopped")) return;
    isStopped_ = stopped;
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* ag = World().CrowdAgent(this);
    // These are the states before a route is ready. HasPath needs a different state, so the two
    // are not true together, and a failed request makes both false.
    return ag && hasDestination_ &&
           (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
            ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
            ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

bool NavMeshAgent::HasPath() const
{
    const dtCrowdAgent* ag = World().CrowdAgent(this);
    return ag && hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

float NavMeshAgent::RemainingDistance() const
{
    if (!IsOnNavMesh()) return Mathf::Infinity;
    return World().RemainingDistance(this);
}

NavMeshPath NavMeshAgent::Path() const
{
    NavMeshPath path;
    World().AgentCorners(this, path);
    return path;
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const
{
    return NavMesh::CalculatePath(NextPosition(), target, areaMask, path);
}

Vector3 NavMeshAgent::NextPosition() const
{
    if (const dtCrowdAgent* ag = World().CrowdAgent(this)) return detail::ToVector(ag->npos);
    // Takes off baseOffset to get the point at mesh level: an object at height 3 with an offset of
    // 1 gives 2.
    return GetTransform()->Position() - Vector3(0.0f, baseOffset, 0.0f);
}

void NavMeshAgent::SetNextPosition(const Vector3& position)
{
    if (!IsOnNavMesh() || !detail::IsFinite(position)) return;
    World().MoveAlongSurface(this, position);
}

bool NavMeshAgent::Warp(const Vector3& position)
{
    // Asks for registered_ rather than IsOnNavMesh, because an agent off the mesh may use Warp to
    // join it. Bad input leaves before the path is forgotten.
    if (!registered_ || !detail::IsFinite(position)) return false;
    hasDestination_ = false;
    velocityWritten_ = false;
    if (World().Place(this, position, false)) return true;
    // Placement failed, so the object is moved here instead, adding back the offset that
    // NextPosition subtracts.
    if (updatePosition) GetTransform()->SetPosition(position + Vector3(0.0f, baseOffset, 0.0f));
    lastPosition_ = position;
    return false;
}

void NavMeshAgent::Move(const Vector3& offset)
{
    // The mesh test comes first, so being off the mesh is logged even when the offset is not
    // finite; a bad offset alone is ignored silently.
    if (!RequireMesh(*this, "Move") || !detail::IsFinite(offset)) return;
    World().MoveAlongSurface(this, NextPosition() + offset);
}

} // namespace Engine
