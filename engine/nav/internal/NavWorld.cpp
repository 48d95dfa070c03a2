// The crowd over the active mesh and the per-frame agent step.
#include "engine/nav/internal/NavWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"
#include "engine/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::detail {

namespace {

// After the components' Update, so steering written in Update moves agents this frame.
constexpr int kSystemOrder = 100;
// An agent within stoppingDistance plus this of its destination has arrived.
constexpr float kArrivalSlack = 0.01f;
// A transform further than this (on the ground plane) from where the simulation put it
// was moved by someone else. Heights are the mesh's: a body resting a collision margin
// above the floor does not count as a move.
constexpr float kMovedDistance = 1e-3f;
// Moves up to this far are followed along the surface (the agent keeps its velocity
// and path); longer ones place the agent afresh, like a warp that keeps the destination.
constexpr float kFollowDistance = 1.0f;
constexpr int kMaxCorners = 256;
constexpr float kCrowdMaxAgentRadius = 2.0f;
constexpr int kInitialCapacity = 64;
constexpr int kLowestPriority = 99;

Vector3 Lift(float offset) { return {0.0f, offset, 0.0f}; }

float GroundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vector3 SimulationPositionOf(const NavMeshAgent* agent)
{
    return agent->GetTransform()->Position() - Lift(agent->baseOffset);
}

bool IsPending(const dtCrowdAgent& ag)
{
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void SetAvoidanceQualities(dtCrowd& crowd)
{
    // Velocity samples per quality (divisions, rings, refinement depth): low 6, medium
    // 11, good 22, high 30 per agent and step; the weights are the library's usual ones.
    // Sixty agents at high quality cost about a fifth of a millisecond a step.
    const unsigned char shapes[4][3] = {{5, 1, 1}, {5, 2, 1}, {5, 2, 2}, {7, 2, 2}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
        params.velBias = 0.5f;
        params.adaptiveDivs = shapes[i][0];
        params.adaptiveRings = shapes[i][1];
        params.adaptiveDepth = shapes[i][2];
        crowd.setObstacleAvoidanceParams(i, &params);
    }
}

} // namespace

NavWorld& NavWorld::Get()
{
    static NavWorld world;
    return world;
}

void NavWorld::EnsureSystem()
{
    if (systemAdded_) return;
    systemAdded_ = true;
    Runtime::AddSystem(FramePhase::Update, kSystemOrder, "Navigation agents",
                       [] { NavWorld::Get().Step(Time::DeltaTime()); });
    Runtime::ShuttingDown().Connect([] { NavWorld::Get().Clear(); });
}

void NavWorld::Clear()
{
    for (NavMeshAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->registered_ = false;
    }
    agents_.clear();
    inCrowd_ = 0;
    peakInCrowd_ = 0;
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    capacity_ = 0;
    filterMasks_.clear();
    ForgetDestinations();
    for (const auto& handle : surfaces_)
        if (NavMeshSurface* surface = handle.Get()) surface->data_.reset();
    surfaces_.clear();
    activeSurface_.Reset();
    activeData_.reset();
}

// --- surfaces ---

void NavWorld::RegisterSurface(NavMeshSurface* surface)
{
    EnsureSystem();
    const Handle<NavMeshSurface> handle(surface);
    if (std::find(surfaces_.begin(), surfaces_.end(), handle) == surfaces_.end()) surfaces_.push_back(handle);
}

void NavWorld::UnregisterSurface(NavMeshSurface* surface)
{
    const Handle<NavMeshSurface> handle(surface);
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                   [&](const Handle<NavMeshSurface>& h) { return h == handle || !h.IsAlive(); }),
                    surfaces_.end());
}

void NavWorld::Refresh(bool force)
{
    NavMeshSurface* best = nullptr;
    for (const auto& handle : surfaces_) {
        NavMeshSurface* surface = handle.Get();
        if (surface && surface->data_ && surface->IsActiveAndEnabled() &&
            (!best || surface->bakeSerial_ > best->bakeSerial_))
            best = surface;
    }
    std::shared_ptr<NavMeshData> data = best ? best->data_ : nullptr;
    if (!force && best == activeSurface_.Get() && data == activeData_) return;
    // The old mesh stays alive until its crowd is gone.
    std::shared_ptr<NavMeshData> old = activeData_;
    activeSurface_ = Handle<NavMeshSurface>(best);
    activeData_ = std::move(data);
    Reattach(std::max(capacity_, kInitialCapacity));
}

// Rebuilds the crowd over the active mesh and puts every agent back where it stands,
// keeping destinations and velocities.
void NavWorld::Reattach(int capacity, NavMeshAgent* skip)
{
    struct Saved {
        NavMeshAgent* agent;
        Vector3 position;
        Vector3 velocity;
    };
    std::vector<Saved> saved;
    saved.reserve(agents_.size());
    for (NavMeshAgent* agent : agents_) {
        if (agent == skip) continue;
        Saved s{agent, SimulationPositionOf(agent), Vector3::zero};
        if (const dtCrowdAgent* ag = CrowdAgent(agent)) {
            s.position = ToVector(ag->npos);
            s.velocity = ToVector(ag->vel);
        }
        saved.push_back(s);
        agent->crowdIndex_ = -1;
    }
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    inCrowd_ = 0;
    filterMasks_.clear();
    ForgetDestinations();
    capacity_ = capacity;
    // The step's lists hold at most the crowd: sized to it once, a step never allocates.
    const auto most = static_cast<std::size_t>(capacity_);
    stepAgents_.reserve(most);
    nearby_.reserve(most);
    ranges_.reserve(most);
    crowded_.reserve(most);
    neighbourRanges_.Reserve(most);
    if (const NavMeshData* data = ActiveData()) {
        crowd_ = dtAllocCrowd();
        if (!crowd_ || !crowd_->init(capacity_, kCrowdMaxAgentRadius, data->mesh)) {
            Debug::LogError("Navigation: could not create the agent crowd");
            dtFreeCrowd(crowd_);
            crowd_ = nullptr;
        } else {
            SetAvoidanceQualities(*crowd_);
            FilterIndex(NavMesh::AllAreas);
        }
    }
    for (const Saved& s : saved) {
        if (!Place(s.agent, s.position, true)) continue;
        if (dtCrowdAgent* ag = CrowdAgent(s.agent)) ToFloats(s.velocity, ag->vel);
    }
}

int NavWorld::FilterIndex(int areaMask)
{
    if (!crowd_) return 0;
    for (std::size_t i = 0; i < filterMasks_.size(); ++i)
        if (filterMasks_[i] == areaMask) return static_cast<int>(i);
    if (filterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        if (!warnedFilters_)
            Debug::LogWarning("Navigation: more than 16 different agent area masks; the others use all areas");
        warnedFilters_ = true;
        return 0;
    }
    filterMasks_.push_back(areaMask);
    const int index = static_cast<int>(filterMasks_.size() - 1);
    activeData_->SetupFilter(*crowd_->getEditableFilter(index), areaMask);
    return index;
}

// --- agents ---

void NavWorld::AddAgent(NavMeshAgent* agent)
{
    EnsureSystem();
    if (!agent->registered_) {
        agents_.push_back(agent);
        agent->registered_ = true;
    }
    Place(agent, SimulationPositionOf(agent), false);
}

void NavWorld::RemoveAgent(NavMeshAgent* agent)
{
    Leave(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
    agent->registered_ = false;
    agent->hasDestination_ = false;
    agent->velocityMode_ = false;
    agent->velocityWritten_ = false;
}

dtCrowdAgent* NavWorld::CrowdAgent(const NavMeshAgent* agent) const
{
    if (!crowd_ || agent->crowdIndex_ < 0) return nullptr;
    return crowd_->getEditableAgent(agent->crowdIndex_);
}

void NavWorld::Leave(NavMeshAgent* agent)
{
    if (crowd_ && agent->crowdIndex_ >= 0) {
        crowd_->removeAgent(agent->crowdIndex_);
        --inCrowd_;
    }
    agent->crowdIndex_ = -1;
}

static dtCrowdAgentParams BaseParams(const NavMeshAgent& agent, int filter)
{
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, agent.radius);
    p.height = std::max(0.01f, agent.height);
    p.maxAcceleration = std::max(0.0f, agent.acceleration);
    p.maxSpeed = std::max(0.0f, agent.speed);
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    const int priority = std::clamp(agent.avoidancePriority, 0, kLowestPriority);
    p.separationWeight = 2.0f * static_cast<float>(priority) / kLowestPriority;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (agent.obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance)
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (p.separationWeight > 0.0f) p.updateFlags |= DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::clamp(static_cast<int>(agent.obstacleAvoidanceType) - 1, 0, 3));
    p.queryFilterType = static_cast<unsigned char>(filter);
    return p;
}

bool NavWorld::Place(NavMeshAgent* agent, const Vector3& position, bool keepDestination)
{
    Leave(agent);
    agent->lastPosition_ = position;
    agent->velocityMode_ = false;
    if (!keepDestination) agent->hasDestination_ = false;
    const NavMeshData* data = ActiveData();
    if (!data || !crowd_) return false;
    dtQueryFilter filter;
    data->SetupFilter(filter, agent->areaMask);
    Vector3 nearest;
    if (!data->FindNearest(position, data->PlacementExtents(), filter, nearest)) return false;
    if (inCrowd_ >= capacity_) Reattach(capacity_ * 2, agent);
    if (!crowd_) return false;
    float pos[3];
    ToFloats(nearest, pos);
    const dtCrowdAgentParams params = BaseParams(*agent, FilterIndex(agent->areaMask));
    const int index = crowd_->addAgent(pos, &params);
    if (index < 0) return false;
    ++inCrowd_;
    peakInCrowd_ = std::max(peakInCrowd_, inCrowd_);
    agent->crowdIndex_ = index;
    WriteBack(agent, nearest);
    agent->lastUpdatePosition_ = agent->updatePosition;
    if (!(agent->hasDestination_ && RequestDestination(agent, agent->destination_))) StopMoving(agent);
    return true;
}

void NavWorld::AddAgentHeadroom()
{
    const int wanted = peakInCrowd_ + peakInCrowd_ / 8 + 2;
    agents_.reserve(static_cast<std::size_t>(wanted));
    if (wanted <= capacity_) return;
    // The sizes a crowd that fills up would grow through, so that a warm-up leaves it as
    // a busier moment would have.
    int capacity = std::max(capacity_, kInitialCapacity);
    while (capacity < wanted) capacity *= 2;
    Reattach(capacity);
}

dtPolyRef NavWorld::NearestDestination(const NavMeshData& data, const Vector3& target, int areaMask, Vector3& nearest)
{
    // Every chaser of one character asks for the point it stands on: the answer depends on
    // the mesh, the point and the mask alone, so the last few are kept (for this mesh).
    const auto same = [&](const DestinationLookup& l) {
        return l.data == &data && l.areaMask == areaMask && std::memcmp(&l.target, &target, sizeof target) == 0;
    };
    for (const DestinationLookup& l : destinations_)
        if (same(l)) {
            nearest = l.nearest;
            return l.ref;
        }
    dtQueryFilter filter;
    data.SetupFilter(filter, areaMask);
    DestinationLookup& l = destinations_[nextDestination_];
    nextDestination_ = (nextDestination_ + 1) % destinations_.size();
    l = {&data, target, areaMask, 0, Vector3::zero};
    l.ref = data.FindNearest(target, data.DestinationExtents(), filter, l.nearest);
    nearest = l.nearest;
    return l.ref;
}

void NavWorld::ForgetDestinations()
{
    destinations_.fill({});
    nextDestination_ = 0;
}

bool NavWorld::RequestDestination(NavMeshAgent* agent, const Vector3& target)
{
    const NavMeshData* data = ActiveData();
    if (!data || !crowd_ || agent->crowdIndex_ < 0) return false;
    Vector3 nearest;
    const dtPolyRef ref = NearestDestination(*data, target, agent->areaMask, nearest);
    if (!ref) return false;
    float pos[3];
    ToFloats(nearest, pos);
    if (!crowd_->requestMoveTarget(agent->crowdIndex_, ref, pos)) return false;
    agent->hasDestination_ = true;
    agent->destination_ = nearest;
    agent->velocityMode_ = false;
    return true;
}

void NavWorld::StopMoving(NavMeshAgent* agent)
{
    agent->hasDestination_ = false;
    agent->velocityMode_ = false;
    if (crowd_ && agent->crowdIndex_ >= 0) {
        const float zero[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(agent->crowdIndex_, zero);
    }
}

void NavWorld::MoveAlongSurface(NavMeshAgent* agent, const Vector3& position)
{
    dtCrowdAgent* ag = CrowdAgent(agent);
    const NavMeshData* data = ActiveData();
    if (!ag || !data) return;
    // The surface search behind a corridor move looks round corners within reach of
    // the step; short steps keep a long move on its straight line, blocked by edges.
    const Vector3 from = ToVector(ag->npos);
    const float step = std::max(0.1f, ag->params.radius * 0.5f);
    const int steps = std::clamp(static_cast<int>(std::ceil(Vector3::Distance(from, position) / step)), 1, 256);
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    for (int i = 1; i <= steps; ++i) {
        float target[3];
        ToFloats(Vector3::Lerp(from, position, static_cast<float>(i) / steps), target);
        ag->corridor.movePosition(target, data->query, filter);
    }
    dtVcopy(ag->npos, ag->corridor.getPos());
    WriteBack(agent, ToVector(ag->npos));
}

int NavWorld::StraightPath(const dtCrowdAgent& ag, int maxCorners) const
{
    const NavMeshData* data = ActiveData();
    if (!data || ag.corridor.getPathCount() == 0) return 0;
    straight_.resize(static_cast<std::size_t>(maxCorners) * 3);
    straightFlags_.resize(static_cast<std::size_t>(maxCorners));
    int count = 0;
    const dtStatus status =
        data->query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(),
                                      ag.corridor.getPathCount(), straight_.data(), straightFlags_.data(), nullptr,
                                      &count, maxCorners, 0);
    return dtStatusFailed(status) ? 0 : count;
}

bool NavWorld::AgentCorners(const NavMeshAgent* agent, NavMeshPath& path) const
{
    path.ClearCorners();
    const dtCrowdAgent* ag = CrowdAgent(agent);
    if (!ag || !agent->hasDestination_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    const int count = StraightPath(*ag, kMaxCorners);
    if (count == 0) return false;
    for (int i = 0; i < count; ++i) path.corners.push_back(ToVector(&straight_[static_cast<std::size_t>(i) * 3]));
    path.status = ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// Length of the agent's path from where it stands. The crowd keeps the first few
// corners of each path; when the end is among them they give the length at once,
// otherwise their sum is a lower bound and `exact` is false.
static float CornerDistance(const dtCrowdAgent& ag, bool& exact)
{
    float total = 0.0f;
    const float* previous = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        total += dtVdist(previous, &ag.cornerVerts[i * 3]);
        previous = &ag.cornerVerts[i * 3];
    }
    exact = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    return total;
}

float NavWorld::PathLength(const dtCrowdAgent& ag) const
{
    bool exact = false;
    const float cached = CornerDistance(ag, exact);
    if (exact) return cached;
    const int count = StraightPath(ag, kMaxCorners);
    if (count == 0) return Mathf::Infinity;
    float total = 0.0f;
    const float* previous = ag.npos;
    for (int i = 0; i < count; ++i) {
        const float* corner = &straight_[static_cast<std::size_t>(i) * 3];
        total += dtVdist(previous, corner);
        previous = corner;
    }
    return total;
}

float NavWorld::RemainingDistance(const NavMeshAgent* agent) const
{
    const dtCrowdAgent* ag = CrowdAgent(agent);
    if (!ag) return Mathf::Infinity;
    if (!agent->hasDestination_) return 0.0f;
    if (IsPending(*ag)) return Mathf::Infinity;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0.0f;
    return PathLength(*ag);
}

void NavWorld::WriteBack(NavMeshAgent* agent, const Vector3& position)
{
    agent->lastPosition_ = position;
    if (agent->updatePosition) agent->GetTransform()->SetPosition(position + Lift(agent->baseOffset));
}

bool NavWorld::Turn(const NavMeshAgent* agent, const Vector3& velocity, float dt, Quaternion& rotation)
{
    const Vector3 ground(velocity.x, 0.0f, velocity.z);
    if (ground.SqrMagnitude() < 1e-4f) return false;
    const Quaternion target = Quaternion::LookRotation(ground);
    rotation = Quaternion::RotateTowards(agent->GetTransform()->Rotation(), target, agent->angularSpeed * dt);
    return true;
}

// --- the frame step ---

// The speed an agent on its way may have this frame: it stops at stoppingDistance
// (braking beforehand with autoBraking) and never steps past that point. The crowd
// scales its steering down near the end of a path by its own rule; the speed is raised
// to cancel that, so that the rule here decides.
float NavWorld::ArrivalSpeed(const NavMeshAgent& agent, dtCrowdAgent& ag, const dtCrowdAgentParams& p, float dt,
                             bool& finalStretch)
{
    finalStretch = false;
    const float stop = std::max(0.0f, agent.stoppingDistance);
    const float acceleration = std::max(p.maxAcceleration, 0.01f);
    bool exact = false;
    float remaining = CornerDistance(ag, exact);
    if (!exact) {
        // Far enough that neither braking nor the last step can bind: full speed.
        const float reach = p.maxSpeed * p.maxSpeed / (2.0f * acceleration) + p.maxSpeed * dt + kArrivalSlack;
        if (ag.ncorners > 0 && remaining - stop > reach) return p.maxSpeed;
        remaining = PathLength(ag);
        if (!std::isfinite(remaining)) return p.maxSpeed;
    }
    const float left = remaining - stop;
    if (left <= kArrivalSlack) {
        dtVset(ag.vel, 0, 0, 0);
        return 0.0f;
    }
    float speed = p.maxSpeed;
    if (agent.autoBraking) speed = std::min(speed, std::sqrt(2.0f * acceleration * left));
    speed = std::min(speed, left / dt);
    // The crowd slows agents within two radii of the end of their path (by distance
    // over that radius); cancel it so the rule above decides alone. The velocity
    // sampling would scatter round the raised speed and separation would keep it off
    // its point, so the last stretch goes without both.
    if (exact) {
        const float slowDownRadius = p.radius * 2.0f;
        const float toEnd = dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]);
        if (toEnd < slowDownRadius) {
            speed *= slowDownRadius / std::max(toEnd, 1e-3f);
            finalStretch = true;
        }
    }
    return speed;
}

void NavWorld::DecideRanges()
{
    nearby_.resize(stepAgents_.size());
    for (std::size_t i = 0; i < stepAgents_.size(); ++i) {
        const NavMeshAgent* a = stepAgents_[i];
        const dtCrowdAgent* ag = CrowdAgent(a);
        nearby_[i] = {ag->npos[0], ag->npos[1], ag->npos[2], a->height, std::max(0.01f, a->radius) * 8.0f,
                      a->avoidancePriority};
    }
    neighbourRanges_.Decide(nearby_, ranges_, crowded_);
}

void NavWorld::Step(float dt)
{
    if (!crowd_ || dt <= 0.0f) {
        for (NavMeshAgent* agent : agents_) agent->velocityWritten_ = false;
        return;
    }

    // 1. Objects moved by others: the agent follows (or leaves or joins the mesh).
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* agent = agents_[i];
        const Vector3 current = SimulationPositionOf(agent);
        const float moved = GroundDistance(current, agent->lastPosition_);
        if (agent->crowdIndex_ >= 0) {
            if (agent->updatePosition) {
                if (!agent->lastUpdatePosition_)
                    WriteBack(agent, ToVector(CrowdAgent(agent)->npos));
                else if (moved > kFollowDistance)
                    Place(agent, current, true);
                else if (moved > kMovedDistance)
                    MoveAlongSurface(agent, current);
            }
        } else if (moved > kMovedDistance) {
            Place(agent, current, true);
        }
        agent->lastUpdatePosition_ = agent->updatePosition;
    }

    stepAgents_.clear();
    for (NavMeshAgent* agent : agents_)
        if (agent->crowdIndex_ >= 0) stepAgents_.push_back(agent);

    // 2. Priority: an agent with no agent as important or more within its range ignores
    //    the others, by shrinking its range below the nearest one (it then sees no
    //    neighbours at all: no avoidance, no separation, no push from them).
    DecideRanges();

    // 3. Parameters, written velocities, stopping and braking.
    const float zero[3] = {0, 0, 0};
    for (std::size_t i = 0; i < stepAgents_.size(); ++i) {
        NavMeshAgent* agent = stepAgents_[i];
        dtCrowdAgent* ag = CrowdAgent(agent);
        dtCrowdAgentParams p = BaseParams(*agent, FilterIndex(agent->areaMask));
        p.collisionQueryRange = ranges_[i];
        // Alone in its range an agent follows its path exactly: the velocity sampling
        // would only round its steering.
        if (!crowded_[i]) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        if (agent->isStopped_) {
            p.maxSpeed = 0.0f;
        } else if (agent->hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            bool finalStretch = false;
            p.maxSpeed = ArrivalSpeed(*agent, *ag, p, dt, finalStretch);
            if (finalStretch)
                p.updateFlags &= static_cast<unsigned char>(~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION));
        }
        if (agent->velocityWritten_) {
            // A written velocity is taken as it is for this frame.
            p.updateFlags &= static_cast<unsigned char>(~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION));
            float v[3];
            ToFloats(agent->writtenVelocity_, v);
            dtVcopy(ag->vel, v);
            if (!agent->hasDestination_) {
                crowd_->requestMoveVelocity(agent->crowdIndex_, v);
                agent->velocityMode_ = true;
            }
        } else if (agent->velocityMode_) {
            crowd_->requestMoveVelocity(agent->crowdIndex_, zero);
            agent->velocityMode_ = false;
        }
        // Agents that only brake (idle, stopped, arrived) need no velocity sampling.
        if (p.maxSpeed <= 0.0f || (!agent->hasDestination_ && !agent->velocityWritten_))
            p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        agent->velocityWritten_ = false;
        crowd_->updateAgentParameters(agent->crowdIndex_, &p);
    }

    crowd_->update(dt, nullptr);

    // 4. Objects follow their agents, each with one write of its pose: the turn is read
    //    before the move, as a read between two writes would build the object's matrix and
    //    mark its children anew for nothing (the rotation does not depend on the position).
    for (NavMeshAgent* agent : stepAgents_) {
        if (agent->crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = CrowdAgent(agent);
        const Vector3 position = ToVector(ag->npos);
        Quaternion rotation;
        const bool turned = agent->updateRotation && Turn(agent, ToVector(ag->vel), dt, rotation);
        agent->lastPosition_ = position;
        Transform* transform = agent->GetTransform();
        if (agent->updatePosition && turned)
            transform->SetPositionAndRotation(position + Lift(agent->baseOffset), rotation);
        else if (agent->updatePosition)
            transform->SetPosition(position + Lift(agent->baseOffset));
        else if (turned)
            transform->SetRotation(rotation);
        if (agent->hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) StopMoving(agent);
    }
}

} // namespace Engine::detail
