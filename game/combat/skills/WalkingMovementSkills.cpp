/*
 * Gives five kinds of enemy movement their behaviour: standing still, walking on the nav mesh,
 * patrolling, keeping a distance and ramming. Plain functions are hung into the Runtime() table of
 * each skill type during static initialisation. Except for standing still, initialize must run
 * first: it puts a WalkState into the skill's runtimeState, holding handles to the agent, body or
 * arrow, and move gets them from there on later steps. Progress such as timers and saved points
 * lives in the skill's own fields. One death watch per enemy object is shared by its walking and
 * ramming copies, so arming and disarming have to stay paired.
 */
#include "game/combat/skills/WalkingMovementSkills.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/skills/BullArrowIndicatorController.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IVfxService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"
#include "game/services/pool/SceneObjectPool.h"

#include <cstdint>

namespace Brimrock::Combat {

// The charge arrow a ram copy took from the pool, while the arrow is still its own: the
// pool may have taken it back meanwhile (its lifetime ended, the room changed) and handed
// it to another charge.
struct ArrowLease {
    Engine::Handle<BullArrowIndicatorController> arrow;
    // The number the arrow reported when this charge took it. If it was taken under 7 and now
    // reports 8, Get returns null although the handle still resolves.
    std::uint64_t lease = 0;

    BullArrowIndicatorController* Get() const
    {
        BullArrowIndicatorController* held = arrow.Get();
        // An inactive arrow counts as returned even while its number still matches, so a caller
        // never draws on an arrow that lies in the pool.
        return held && held->Lease() == lease && held->GetGameObject()->ActiveSelf() ? held : nullptr;
    }
    // Back to the pool if still held; afterwards the lease holds nothing, so a second call
    // cannot take back an arrow the pool gave to someone else.
    void GiveBack()
    {
        if (BullArrowIndicatorController* held = Get()) Services::SceneObjectPool::Deactivate(held->GetGameObject());
        arrow = nullptr;
        lease = 0;
    }
};

// The death watch of an enemy's walking copies, made once per enemy object: every state
// change binds a fresh copy, and a subscription of its own for each copy cost a handful
// of allocations on every change. A bound walking copy arms the watch and a disposed (or
// dropped) one disarms it; the enemy's death switches the agent off while any copy is
// armed. A charging copy hands the watch its arrow instead, which the death gives back to
// the pool.
class NavMeshWalkDeathWatch final : public Engine::MonoBehaviour {
public:
    // False when there is nothing to watch with (no events, no manager): nothing is armed.
    bool Arm(Character::ICharacterManager* manager, Engine::NavMeshAgent* agent)
    {
        // Subscribing comes before the count is raised, so a false result leaves nothing for the
        // caller to disarm.
        if (!Subscribe(manager)) return false;
        agent_ = agent;
        // A count and not a flag, because a new copy may be bound before the old one lets go: with
        // 2 armed, one Disarm leaves 1 and the death still switches the agent off. The agent is
        // that of the latest Arm.
        ++armed_;
        return true;
    }
    void Disarm()
    {
        // Neither the subscription nor the agent handle is dropped at zero; the next Arm for the
        // same manager and events service finds the subscription ready.
        if (armed_ > 0) --armed_;
    }
    // The arrow of the enemy's running charge; false (nothing held) without events or manager.
    bool HoldArrow(Character::ICharacterManager* manager, const ArrowLease& arrow)
    {
        if (!Subscribe(manager)) return false;
        // Replaces an arrow held before without returning it to the pool. Returning it is up to
        // the state that leased it, which NewState does before a new charge takes an arrow.
        arrow_ = arrow;
        return true;
    }
    // A charge that ends lets go of its arrow (another charge's is left alone).
    void ReleaseArrow(const ArrowLease& arrow)
    {
        if (arrow_.lease == arrow.lease && arrow_.arrow == arrow.arrow) arrow_ = {};
    }
    // The subscribed callback captures this component, so it must not outlive it.
    void OnDestroy() override { Unsubscribe(); }

private:
    bool Subscribe(Character::ICharacterManager* manager)
    {
        auto events = Services::ServicesHub::Instance().EventsService();
        if (!events || !manager) return false;
        // Subscribes again only on the first call or when the manager or the events service is
        // another one than last time. Unsubscribing first keeps one subscription at a time, so a
        // death is handled once.
        if (!subscription_ || manager != manager_ || events != events_) {
            Unsubscribe();
            manager_ = manager;
            events_ = events;
            subscription_ = events->CharacterEvents().SubscribeCharacterDiedOf(
                manager, [this](Character::ICharacterManager* dead) { OnDied(dead); });
        }
        return true;
    }
    void OnDied(Character::ICharacterManager* dead)
    {
        if (dead != manager_) return;
        // The count stays as it is here; each armed copy still takes back its own share through
        // StopWatching.
        if (armed_ > 0)
            if (Engine::NavMeshAgent* agent = agent_.Get()) agent->SetEnabled(false);
        // The member is emptied before the arrow goes back, so the watch no longer holds it while
        // the pool deactivates it. The state's own lease is a separate copy and goes stale through
        // the checks in ArrowLease::Get.
        ArrowLease arrow = arrow_;
        arrow_ = {};
        arrow.GiveBack();
    }
    void Unsubscribe()
    {
        if (subscription_) subscription_->Dispose();
        subscription_.reset();
        // Letting go of the shared pointer keeps this component from prolonging the life of an
        // events service it no longer listens to.
        events_.reset();
    }

    // Only compared for identity, never dereferenced here.
    Character::ICharacterManager* manager_ = nullptr;
    std::shared_ptr<Services::Events::IEventsService> events_;
    Engine::DisposablePtr subscription_;
    Engine::Handle<Engine::NavMeshAgent> agent_;
    int armed_ = 0;
    ArrowLease arrow_;
};

namespace {

using Character::ICharacterManager;
using Skills::KeepingDistanceMovementSkill;
using Skills::MoveRequest;
using Skills::NavMeshWalkMovementSkill;
using Skills::PatrolMovementSkill;
using Skills::RamMovementSkill;
using Skills::StayStillMovementSkill;

// Serials start at 1 and do not repeat within a run. The increment is not synchronised, so
// bindings have to be made on one thread.
std::uint64_t NextBinding()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

// What a bound copy holds in the scene.
struct WalkState {
    // Changes when the copy is disposed: a patrol's pending pause belongs to one binding
    // (its mover may keep the copy for a later state).
    std::uint64_t binding = NextBinding();
    Engine::Handle<Engine::NavMeshAgent> agent;
    Engine::Handle<Engine::Rigidbody> body;
    ArrowLease arrow;
    // The enemy's death watch while this state keeps it armed.
    Engine::Handle<NavMeshWalkDeathWatch> deathWatch;
    // The death watch that holds this state's arrow.
    Engine::Handle<NavMeshWalkDeathWatch> arrowWatch;

    WalkState() = default;
    // Not copyable, because the destructor disarms the watch: a copied state would take two off
    // the count for one Arm.
    WalkState(const WalkState&) = delete;
    WalkState& operator=(const WalkState&) = delete;
    // Covers a copy that is dropped without being disposed, which would otherwise leave the watch
    // armed for good.
    ~WalkState() { StopWatching(); }
    // Has to run before arrow.GiveBack(): ReleaseArrow recognises the arrow by its handle and
    // number, and GiveBack wipes both. The watch handles are cleared here, so a second call
    // (dispose, then destructor) does not disarm twice.
    void StopWatching()
    {
        if (NavMeshWalkDeathWatch* watch = deathWatch.Get()) watch->Disarm();
        deathWatch = nullptr;
        if (NavMeshWalkDeathWatch* watch = arrowWatch.Get()) watch->ReleaseArrow(arrow);
        arrowWatch = nullptr;
    }
    // The point last asked of the agent while it walks: the same point again is not
    // planned anew (a hero standing still is not re-planned every step).
    std::optional<Engine::Vector3> requested;

    // As made, once StopWatching has run and the arrow went back.
    void Clear()
    {
        agent = nullptr;
        body = nullptr;
        arrow = {};
        requested.reset();
    }
};

// Plans a path to `target` unless the agent already walks there.
void WalkTo(WalkState& state, Engine::NavMeshAgent& agent, const Engine::Vector3& target)
{
    if (!agent.IsOnNavMesh()) return;
    // The comparison is exact, so a target that moved at all is planned again. The same target is
    // planned again too once the agent has neither a path nor one pending, for instance after it
    // was switched off and on.
    if (state.requested && *state.requested == target && (agent.HasPath() || agent.PathPending())) return;
    // A refused destination leaves nothing remembered, so the next step asks again instead of
    // taking the request as done.
    state.requested = agent.SetDestination(target) ? std::optional<Engine::Vector3>(target) : std::nullopt;
}

template <class Skill>
WalkState* StateOf(const Skill& skill)
{
    // The pointer is untyped, so the cast holds only for skill kinds whose runtimeState is filled
    // by NewState. It gives null for a copy that was never initialised, which callers must check.
    return static_cast<WalkState*>(skill.runtimeState.get());
}

// A fresh state for a (re)bound copy; the previous one lets go of its subscriptions and
// gives its charge arrow back (a state binds its ram copy again as it starts).
template <class Skill>
WalkState& NewState(Skill& skill)
{
    if (WalkState* old = StateOf(skill)) {
        // In this order, since the watch has to recognise the arrow before the lease is wiped.
        old->StopWatching();
        old->arrow.GiveBack();
        // Nobody else holds it: cleared in place rather than made anew.
        if (skill.runtimeState.use_count() == 1) {
            // With another owner the old state is left to it, already disarmed and without an
            // arrow, and this copy gets a new one below. Clearing a shared state would pull the
            // agent away from the other owner.
            old->Clear();
            return *old;
        }
    }
    auto state = std::make_shared<WalkState>();
    skill.runtimeState = state;
    return *state;
}

std::shared_ptr<Services::Events::IEventsService> Events() { return Services::ServicesHub::Instance().EventsService(); }

void ReportArrival(ICharacterManager* manager)
{
    // The cast gives null for a missing manager or one that is no Engine::Object; the event is
    // raised all the same.
    if (auto events = Events()) events->CharacterEvents().ReachCharacterTarget(dynamic_cast<Engine::Object*>(manager));
}

// An enemy without a manager or stats handler counts as alive, so it is not kept from moving.
bool IsDead(ICharacterManager* manager)
{
    Character::IStatsHandler* stats = manager ? manager->StatsHandler() : nullptr;
    return stats && stats->IsDead();
}

// Every timer and distance below advances by this amount per move call, so the moves are meant to
// be called once per fixed step.
float Step() { return Engine::Time::FixedDeltaTime(); }

constexpr float ObstacleProbeHeight = 0.5f;

// Height is left out and the root is saved, so the result must be compared with a squared range.
// From (0, 3, 0) to (3, 0, 4) it is 9 + 16 = 25, which is within a stopping distance of 5.
float SqrHorizontalDistance(const Engine::Vector3& a, const Engine::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

Engine::Vector3 Horizontal(const Engine::Vector3& v) { return {v.x, 0.0f, v.z}; }

// The rotation that looks along `direction`; `current` for a zero direction.
Engine::Quaternion LookOr(const Engine::Vector3& direction, const Engine::Quaternion& current)
{
    return direction.SqrMagnitude() > 0.0f ? Engine::Quaternion::LookRotation(direction) : current;
}

// Without a mesh to stand on the enemy stays where it is.
void PlaceOnNavMesh(Engine::Transform* transform)
{
    if (auto point = Services::NavMeshHelper::FindPointOnNavMesh(transform->Position())) transform->SetPosition(*point);
}

// The first body among the enemy's objects, made physical.
Engine::Rigidbody* TakeBody(Engine::Transform* transform)
{
    Engine::Rigidbody* body = transform->GetGameObject()->GetComponentInChildren<Engine::Rigidbody>(true);
    // A kinematic body ignores forces and velocity. The dispose functions here do not make it
    // kinematic again.
    if (body) body->SetIsKinematic(false);
    return body;
}

// ---------------------------------------------------------------- StayStill

void MoveStayStill(StayStillMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || !skill.needRotationToTheHero || !request.targetPosition || !skill.isMovementAllowed) return;
    const Engine::Quaternion rotation = transform->Rotation();
    // The direction keeps its height difference, so a target standing higher or lower tilts the
    // enemy as well as turning it.
    const Engine::Quaternion look = LookOr(*request.targetPosition - transform->Position(), rotation);
    // rotationSpeed is the share of the remaining turn made per call, not degrees per second: at
    // 0.1 a turn of 90 degrees shrinks to 81, then to 72.9.
    transform->SetRotation(Engine::Quaternion::Slerp(rotation, look, skill.rotationSpeed));
}

// ---------------------------------------------------------------- NavMeshWalk

void InitializeNavMeshWalk(NavMeshWalkMovementSkill& skill)
{
    WalkState& state = NewState(skill);
    Engine::Transform* transform = skill.transform.Get();
    if (!transform) return;
    // Done before the agent is added or enabled, because an agent attaches to the mesh at the
    // place where it is switched on.
    PlaceOnNavMesh(transform);
    Engine::GameObject* object = transform->GetGameObject();
    Engine::NavMeshAgent* agent = object->GetComponent<Engine::NavMeshAgent>();
    if (!agent)
        agent = object->AddComponent<Engine::NavMeshAgent>();
    else
        agent->SetEnabled(true);
    state.agent = agent;
    // Kept squared for the comparison in MoveNavMeshWalk; it must be worked out again whenever
    // stoppingDistance changes.
    skill.sqrStoppingDistance = skill.stoppingDistance * skill.stoppingDistance;
    if (auto* capsule = object->GetComponentInChildren<Engine::CapsuleCollider>(true))
        agent->radius = capsule->Radius() * capsule->GetTransform()->LocalScale().x;
    agent->stoppingDistance = skill.stoppingDistance;
    agent->angularSpeed = skill.angularSpeed;
    agent->updateRotation = true;
    if (skill.customAcceleration) agent->acceleration = skill.acceleration;
    auto info = skill.characterManager ? skill.characterManager->CharacterInfo() : nullptr;
    // Priority 0 is the most important one in avoidance, so other agents give way to an enemy
    // larger than normal size.
    if (info && info->CharacterSizeFactor() > 1.0f) agent->avoidancePriority = 0;
    if (skill.characterManager) {
        auto* watch = object->GetOrAddComponent<NavMeshWalkDeathWatch>();
        // The handle is kept only when Arm counted this copy; StopWatching disarms through it,
        // which keeps the count paired.
        if (watch->Arm(skill.characterManager, agent)) state.deathWatch = watch;
    }
}

void SetNavMeshWalkState(NavMeshWalkMovementSkill& skill, bool isAllowed)
{
    WalkState* state = StateOf(skill);
    Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr;
    if (!agent) return;
    // The enemy may have been moved while its agent was off, so it is put back on the mesh before
    // the agent is enabled.
    if (isAllowed) PlaceOnNavMesh(agent->GetTransform());
    agent->SetEnabled(isAllowed);
}

// Either turns on the spot and reports arrival within the stopping distance, or walks towards the
// target, or halts without one. A disabled agent ends the call at once, which is how
// SetNavMeshWalkState, dispose and the death watch stop the walk.
void MoveNavMeshWalk(NavMeshWalkMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    WalkState* state = StateOf(skill);
    Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr;
    if (!agent || !agent->IsActiveAndEnabled()) return;
    Engine::Transform* transform = agent->GetTransform();
    const Engine::Vector3 position = transform->Position();
    if (request.targetPosition) {
        const Engine::Vector3 target = *request.targetPosition;
        if (SqrHorizontalDistance(position, target) <= skill.sqrStoppingDistance) {
            if (skill.needRotationToTheHero) {
                const Engine::Vector3 look = request.rotationTarget ? *request.rotationTarget : target;
                const Engine::Quaternion rotation = transform->Rotation();
                transform->SetRotation(
                    Engine::Quaternion::Slerp(rotation, LookOr(look - position, rotation), skill.interpolateValue));
                // The turn speeds up the longer the enemy stands: the share grows by a quarter per
                // second, so from 0 it reaches 1 after four seconds. Any step spent outside the
                // range sets it back to 0.
                skill.interpolateValue = Engine::Mathf::Clamp(skill.interpolateValue + Step() * 0.25f, 0.0f, 1.0f);
            }
            if (agent->IsOnNavMesh()) agent->ResetPath();
            // Forgotten together with the path, so that WalkTo plans afresh when the target leaves
            // the range.
            state->requested.reset();
            // Raised on every step spent within range, not just on the first one, so listeners
            // must bear repeats.
            ReportArrival(skill.characterManager);
            return;
        }
        skill.interpolateValue = 0.0f;
        isMoving = true;
        WalkTo(*state, *agent, target);
    } else {
        skill.interpolateValue = 0.0f;
        // Asking for its own position halts the agent, and WalkTo keeps that from being planned
        // again on each step.
        WalkTo(*state, *agent, position);
        isMoving = false;
    }
    // A speed set on the skill wins over the mover's. The mover's is read on each walking step, so
    // a slowdown takes effect at once; with neither the agent gets 0 and stands.
    if (skill.movementSpeed) {
        agent->speed = *skill.movementSpeed;
    } else {
        Character::IMovementController* mover =
            skill.characterManager ? skill.characterManager->MovementController() : nullptr;
        agent->speed = mover ? mover->CurrentMovementSpeed() : 0.0f;
    }
}

void DisposeNavMeshWalk(NavMeshWalkMovementSkill& skill)
{
    WalkState* state = StateOf(skill);
    if (!state) return;
    state->StopWatching();
    // The component stays on the object, only switched off; the next initialize finds it and
    // enables it again.
    if (Engine::NavMeshAgent* agent = state->agent.Get()) agent->SetEnabled(false);
}

// ---------------------------------------------------------------- Patrol

void InitializePatrol(PatrolMovementSkill& skill)
{
    WalkState& state = NewState(skill);
    Engine::Transform* transform = skill.transform.Get();
    if (!transform) return;
    Engine::GameObject* object = transform->GetGameObject();
    Engine::NavMeshAgent* agent = object->GetComponent<Engine::NavMeshAgent>();
    if (!agent) {
        agent = object->AddComponent<Engine::NavMeshAgent>();
    } else {
        PlaceOnNavMesh(transform);
        agent->SetEnabled(true);
    }
    state.agent = agent;
    // Read after the placement above, since all patrol points are laid out around it.
    skill.startPlace = transform->Position();
    skill.sqrStoppingDistance = skill.stoppingDistance * skill.stoppingDistance;
    agent->stoppingDistance = skill.stoppingDistance;
    agent->angularSpeed = skill.angularSpeed;
    const float sx = skill.startPlace.x;
    const float sz = skill.startPlace.z;
    // Each n adds eight points: both directions on x, both on z and the four diagonals. With
    // randMoveValue 1 that makes 24 entries: the start eight times (n = 0) and each of its eight
    // neighbours twice (n = -1 and n = 1). Repeats raise a point's chance in the random choice. A
    // negative value adds none.
    for (int n = -skill.randMoveValue; n <= skill.randMoveValue; ++n) {
        const float i = static_cast<float>(n);
        skill.points.insert(skill.points.end(), {{sx + i, 0.0f, sz},
                                                 {sx - i, 0.0f, sz},
                                                 {sx + i, 0.0f, sz + i},
                                                 {sx - i, 0.0f, sz - i},
                                                 {sx - i, 0.0f, sz + i},
                                                 {sx + i, 0.0f, sz - i},
                                                 {sx, 0.0f, sz + i},
                                                 {sx, 0.0f, sz - i}});
    }
    // Needs the agent in the state and the points filled, so it comes last. It also clears a
    // waiting flag left over from an earlier binding.
    WalkingMovement::GoToNextPoint(skill);
}

void SetPatrolState(PatrolMovementSkill& skill, bool isAllowed)
{
    WalkState* state = StateOf(skill);
    if (Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr) agent->SetEnabled(isAllowed);
}

void MovePatrol(PatrolMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = true;
    WalkState* state = StateOf(skill);
    Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr;
    if (!agent || !agent->IsActiveAndEnabled()) {
        isMoving = false;
        return;
    }
    agent->speed = skill.SpeedFor(request.stats);
    // Without a target the agent keeps walking to the destination it has, so isMoving stays true.
    if (!request.targetPosition) return;
    Engine::Transform* transform = agent->GetTransform();
    const Engine::Vector3 position = transform->Position();
    const float d2 = SqrHorizontalDistance(position, *request.targetPosition);
    if (d2 <= skill.sqrStoppingDistance) {
        const Engine::Quaternion rotation = transform->Rotation();
        // Within the stopping distance the enemy is turned here, by a fixed share per call,
        // towards the point last chosen.
        transform->SetRotation(
            Engine::Quaternion::Slerp(rotation, LookOr(skill.lastPoint - position, rotation), skill.endAngularSpeed));
    }
    // The distance is squared, so 0.25 means half a unit. The waiting flag lets one arrival start
    // one pause; without it every step spent here would schedule another call.
    if (d2 < 0.25f && !agent->PathPending() && !skill.waiting) {
        skill.waiting = true;
        // Holds the agent in place during the pause.
        if (agent->IsOnNavMesh()) agent->SetDestination(position);
        const float pause = Engine::Random::Range(skill.moveDelay.x, skill.moveDelay.y);
        std::weak_ptr<Engine::Object> weak = skill.weak_from_this();
        // The weak pointer only tells whether the skill still lives; the raw one gives its real
        // type and may be used only after that test.
        PatrolMovementSkill* raw = &skill;
        // Copied by value, because DisposePatrol gives the state another number and the callback
        // compares the two.
        const std::uint64_t binding = state->binding;
        auto call = Engine::Tweens::DelayedCall(pause, [weak, raw, binding] {
            // A copy the mover let go of meanwhile is not walked on, nor one it kept and
            // bound again.
            if (weak.expired()) return;
            const WalkState* now = StateOf(*raw);
            if (!now || now->binding != binding) return;
            WalkingMovement::GoToNextPoint(*raw);
        });
        // The pause ends with the enemy.
        call->SetLink(transform->GetGameObject());
        return;
    }
    // The step that starts the pause returned above still reporting movement; the following ones
    // report none until GoToNextPoint clears the flag.
    isMoving = !skill.waiting;
}

void DisposePatrol(PatrolMovementSkill& skill)
{
    WalkState* state = StateOf(skill);
    if (!state) return;
    state->binding = NextBinding();
    if (Engine::NavMeshAgent* agent = state->agent.Get()) agent->SetEnabled(false);
}

// ---------------------------------------------------------------- KeepingDistance

void InitializeKeepingDistance(KeepingDistanceMovementSkill& skill)
{
    WalkState& state = NewState(skill);
    Engine::Transform* transform = skill.transform.Get();
    if (!transform) return;
    state.body = TakeBody(transform);
    // No agent is added here: an enemy without one is moved through its body in
    // MoveKeepingDistance.
    Engine::NavMeshAgent* agent = transform->GetGameObject()->GetComponent<Engine::NavMeshAgent>();
    state.agent = agent;
    PlaceOnNavMesh(transform);
    if (agent) agent->SetEnabled(true);
    skill.layerMask = WalkingMovement::ObstacleMask();
}

// Ends one approach or retreat. Zeroing the time gives the next one its full time limit.
void Complete(KeepingDistanceMovementSkill& skill)
{
    ReportArrival(skill.characterManager);
    skill.accumulatedTime = 0.0f;
}

// Walks towards the target or away from it until the distance lies in a band, the time runs out or
// an obstacle is in the way. All three ends report arrival.
void MoveKeepingDistance(KeepingDistanceMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || !request.targetPosition || !skill.isMovementAllowed) return;
    const Engine::Vector3 position = transform->Position();
    const Engine::Vector3 target = *request.targetPosition;
    const float d = Engine::Vector3::Distance(position, target);
    skill.accumulatedTime += Step();
    // With a stoppingDistance of 10, a minimum offset of 3 and a maximum offset of 1 the band runs
    // from 7 to 9. The minimum offset has to be the larger or equal one, otherwise no distance
    // fits and only the time limit or an obstacle ends the move.
    const float nearEdge = skill.stoppingDistance - skill.minimumAttackDistanceOffset;
    const float farEdge = skill.stoppingDistance - skill.maximumAttackDistanceOffset;
    if (skill.accumulatedTime >= skill.durationLimitTime || (nearEdge <= d && d <= farEdge)) {
        Complete(skill);
        return;
    }
    const Engine::Vector3 v = target - position;
    // Too near, the goal is the target mirrored through the enemy: from (0, 0, 0) with the target
    // at (5, 0, 0) it is (-5, 0, 0). Too far, it is the target itself.
    const Engine::Vector3 goal = d < nearEdge ? position - v : position + v;
    const Engine::Vector3 dir = Engine::Vector3(goal.x, 0.0f, goal.z) - position;
    // Standing on the target: no way to back away from it.
    if (dir.SqrMagnitude() == 0.0f) return;
    const float speed = skill.SpeedFor(request.stats);
    isMoving = true;
    Engine::RaycastHit hit;
    // The floor's blocks are map objects too: the probe runs half a block above the feet,
    // clear of the floor and through whatever stands on it.
    const Engine::Vector3 probe = position + Engine::Vector3::up * ObstacleProbeHeight;
    // The probe goes the way the enemy is about to move, so a wall behind a retreating enemy ends
    // the retreat instead of having it push on until the time limit.
    if (Engine::Physics::SphereCast(probe, 0.2f, dir, hit, skill.obstacleDistance, skill.layerMask)) {
        isMoving = false;
        Complete(skill);
        return;
    }
    WalkState* state = StateOf(skill);
    Engine::Rigidbody* body = state ? state->body.Get() : nullptr;
    if (skill.needRotationToTheHero && body) {
        const Engine::Quaternion rotation = body->Rotation();
        // The enemy looks where it walks, so while backing away it faces away from the target.
        body->SetRotation(Engine::Quaternion::Lerp(rotation, LookOr(dir, rotation), skill.rotationSpeed));
    }
    // The goal gives only the direction; the distance is one step's worth, 0.08 at speed 4 and a
    // step of 0.02.
    const Engine::Vector3 next = position + dir.Normalized() * speed * Step();
    // The agent goes first and the body moves only when there is no agent, so the two do not both
    // drive the transform. An agent off the mesh moves nothing in this step.
    if (Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr) {
        if (agent->IsOnNavMesh()) agent->SetDestination(next);
    } else if (body) {
        body->MovePosition(next);
    }
}

// ---------------------------------------------------------------- Ram

void InitializeRam(RamMovementSkill& skill)
{
    WalkState& state = NewState(skill);
    Engine::Transform* transform = skill.transform.Get();
    if (!transform) return;
    state.body = TakeBody(transform);
    auto vfx = Services::ServicesHub::Instance().VfxService();
    // From here on each early return leaves a charge without an arrow; MoveRam tests for that and
    // charges all the same.
    if (!vfx) return;
    Engine::Transform* gameRoot = nullptr;
    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>()) gameRoot = refs->gameRoot.Get();
    Engine::GameObject* effect = vfx->PlayVFX(skill.indicatorVFX, gameRoot);
    if (!effect) return;
    auto* arrow = effect->GetComponent<BullArrowIndicatorController>();
    if (!arrow) return;
    effect->GetTransform()->SetParent(gameRoot);
    arrow->Initialize(transform);
    state.arrow = ArrowLease{Engine::Handle<BullArrowIndicatorController>(arrow), arrow->Lease()};
    // The enemy's death gives the arrow back; so does the end of the charge (DisposeRam).
    if (skill.characterManager) {
        auto* watch = transform->GetGameObject()->GetOrAddComponent<NavMeshWalkDeathWatch>();
        // Remembered only when the watch took the arrow, so that StopWatching asks the right watch
        // to let go of it.
        if (watch->HoldArrow(skill.characterManager, state.arrow)) state.arrowWatch = watch;
    }
}

void DisposeRam(RamMovementSkill& skill)
{
    WalkState* state = StateOf(skill);
    if (!state) return;
    // The watch lets go first; after GiveBack the lease is empty and the watch could no longer
    // match it.
    state->StopWatching();
    state->arrow.GiveBack();
}

// Runs in three phases told apart by the skill's fields: with no savedTargetPosition it aims,
// while startTimer is above zero it winds up, and after that it rushes to the saved point. The
// point is chosen once, so a target that moves afterwards is not followed.
void MoveRam(RamMovementSkill& skill, const MoveRequest& request, bool& isMoving)
{
    isMoving = false;
    Engine::Transform* transform = skill.transform.Get();
    if (!transform || IsDead(skill.characterManager) || !skill.isMovementAllowed) return;
    // A target is needed for aiming only; once a point is saved the charge goes on without one.
    if (!request.targetPosition && !skill.savedTargetPosition) return;
    WalkState* state = StateOf(skill);
    BullArrowIndicatorController* arrow = state ? state->arrow.Get() : nullptr;
    Engine::Rigidbody* body = state ? state->body.Get() : nullptr;
    const Engine::Vector3 position = transform->Position();

    if (!skill.savedTargetPosition) {
        Engine::Vector3 saved = position;
        const Engine::Vector3 u = Horizontal(*request.targetPosition - position).Normalized();
        // The charge aims past the target: 6 units away with an offset of 2 gives a reach of 8.
        const float reach = Engine::Vector3::Distance(position, *request.targetPosition + u * skill.targetPositionOffset);
        // Walks outwards from the enemy one unit at a time while there is mesh underfoot. With a
        // reach of 8 on open ground it passes 0 to 8 and stops at 9, the first point beyond the
        // reach.
        while (Engine::Vector3::Distance(position, saved) <= reach) {
            if (!Services::NavMeshHelper::OnSurface(saved)) {
                if (Engine::Vector3::Distance(position, saved) <= 5.0f) {
                    // Too short a charge: the state ends; a later step charges there at once.
                    skill.savedTargetPosition = saved;
                    ReportArrival(skill.characterManager);
                    return;
                }
                // The mesh ended on the way, so the charge stops five units short of the gap: a
                // gap found at 7 leaves a charge of 2. The branch above has already dealt with
                // gaps at 5 or nearer, so the result stays in front of the enemy.
                saved -= u * 5.0f;
                break;
            }
            saved += u;
            // With the target straight above, below or on the enemy there is no horizontal
            // direction; the point would never advance and the loop would not end.
            if (u.SqrMagnitude() == 0.0f) break;
        }
        skill.savedTargetPosition = saved;
        if (arrow) arrow->SetMaxDistance(Engine::Vector3::Distance(position, saved));
        if (auto events = Events()) events->CharacterEvents().CustomAnimationTriggerCall(skill.characterManager);
        // The wind-up starts in this same step, as the code runs on into the block below. A
        // windUpAnimTime of 0 skips that block, and with it the division by it.
        skill.startTimer = skill.windUpAnimTime;
    }
    const Engine::Vector3 saved = *skill.savedTargetPosition;

    if (skill.startTimer > 0.0f) {
        isMoving = true;
        skill.startTimer -= Step();
        // Goes from near 0 up to about 1: with a wind-up of 1 second and steps of 0.02 the first
        // value is 0.02. The last one can pass 1 slightly, as the timer may drop below zero.
        if (arrow) arrow->SetProgress((skill.windUpAnimTime - skill.startTimer) / skill.windUpAnimTime);
        const Engine::Vector3 face = Horizontal((request.rotationTarget ? *request.rotationTarget : saved) - position);
        if (skill.needRotationToTheHero && face.SqrMagnitude() > 0.0f && body)
            body->SetRotation(Engine::Quaternion::Slerp(body->Rotation(), Engine::Quaternion::LookRotation(face),
                                                        skill.rotationSpeed));
        return;
    }

    const float remaining = Engine::Vector3::Distance(position, saved);
    if (remaining >= RamMovementSkill::RamStoppingDistance) {
        if (arrow) arrow->SetCurrentDistance(remaining);
        isMoving = true;
        // MoveTowards does not overshoot, so a fast ram lands on the saved point instead of
        // swinging back and forth around it.
        const Engine::Vector3 next = Engine::Vector3::MoveTowards(position, saved, skill.ramSpeed * Step());
        if (body)
            body->MovePosition(next);
        else
            transform->SetPosition(next);
        return;
    }
    if (arrow) arrow->SetCurrentDistance(0.0f);
    // The saved point is kept, so later calls come straight here and report again rather than aim
    // anew.
    ReportArrival(skill.characterManager);
}

// ---------------------------------------------------------------- registration

template <class Skill>
const WalkState* AnyState(const Skills::IMovementSkill& skill)
{
    // The kind is checked first because the cast in StateOf is unchecked and would misread the
    // state of another kind of skill.
    if (auto* kind = dynamic_cast<const Skill*>(&skill)) return StateOf(*kind);
    return nullptr;
}

// Gives null for a standing skill, for kinds not listed here and for a copy that was not
// initialised.
const WalkState* StateOfAny(const Skills::IMovementSkill& skill)
{
    if (const WalkState* s = AnyState<NavMeshWalkMovementSkill>(skill)) return s;
    if (const WalkState* s = AnyState<PatrolMovementSkill>(skill)) return s;
    if (const WalkState* s = AnyState<KeepingDistanceMovementSkill>(skill)) return s;
    return AnyState<RamMovementSkill>(skill);
}

// The constant exists for the sake of its initialiser, which fills the tables during static
// initialisation; a skill used before that finds no behaviour from here.
const bool registered = [] {
    auto& stayStill = StayStillMovementSkill::Runtime();
    stayStill.move = &MoveStayStill;
    // Standing still has no speed, so a change of speed is taken and ignored.
    stayStill.setMovementSpeed = [](StayStillMovementSkill&, float) {};

    auto& walk = NavMeshWalkMovementSkill::Runtime();
    walk.initialize = &InitializeNavMeshWalk;
    walk.setMovementState = &SetNavMeshWalkState;
    walk.move = &MoveNavMeshWalk;
    walk.dispose = &DisposeNavMeshWalk;

    auto& patrol = PatrolMovementSkill::Runtime();
    patrol.initialize = &InitializePatrol;
    patrol.setMovementState = &SetPatrolState;
    patrol.move = &MovePatrol;
    patrol.dispose = &DisposePatrol;

    // No setMovementState is set here for this kind or for the ram: their move functions read
    // isMovementAllowed themselves, while the walk and the patrol switch their agent.
    auto& keeping = KeepingDistanceMovementSkill::Runtime();
    keeping.initialize = &InitializeKeepingDistance;
    keeping.move = &MoveKeepingDistance;

    auto& ram = RamMovementSkill::Runtime();
    ram.initialize = &InitializeRam;
    // MoveRam reads ramSpeed on each step, so a change takes hold even in the middle of a charge.
    ram.setMovementSpeed = [](RamMovementSkill& skill, float speed) { skill.ramSpeed = speed; };
    ram.move = &MoveRam;
    ram.dispose = &DisposeRam;
    return true;
}();

} // namespace

Engine::NavMeshAgent* WalkingMovement::AgentOf(const Skills::IMovementSkill& skill)
{
    const WalkState* state = StateOfAny(skill);
    return state ? state->agent.Get() : nullptr;
}

Engine::Rigidbody* WalkingMovement::BodyOf(const Skills::IMovementSkill& skill)
{
    const WalkState* state = StateOfAny(skill);
    return state ? state->body.Get() : nullptr;
}

BullArrowIndicatorController* WalkingMovement::ArrowOf(const Skills::RamMovementSkill& skill)
{
    const WalkState* state = StateOf(skill);
    // Goes through the lease, so the result is null as soon as the arrow went back to the pool,
    // even while the state still remembers it.
    return state ? state->arrow.Get() : nullptr;
}

int WalkingMovement::ObstacleMask() { return Engine::LayerMask::GetMask("Default", "HighObstacle", "MapObject", "LowObstacle"); }

void WalkingMovement::GoToNextPoint(PatrolMovementSkill& skill)
{
    if (skill.points.empty()) return;
    // Cleared before the agent is checked, so a pause that ends while the agent is switched off
    // does not leave the patrol marked as waiting.
    skill.waiting = false;
    WalkState* state = StateOf(skill);
    Engine::NavMeshAgent* agent = state ? state->agent.Get() : nullptr;
    if (!agent || !agent->IsActiveAndEnabled()) return;
    std::vector<Engine::Vector3> candidates;
    candidates.reserve(skill.points.size());
    // Drops every copy of the last point, not just one, so the enemy is not sent to where it
    // already stands. With the 24 entries of randMoveValue 1 and the start as last point, 16
    // remain.
    for (const Engine::Vector3& point : skill.points)
        if (!(point == skill.lastPoint)) candidates.push_back(point);
    // The upper bound of the integer range has to be exclusive for the index to stay inside the
    // list.
    const Engine::Vector3 next =
        candidates.empty() ? Engine::Vector3::zero
                           : candidates[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
    // Stored even when the agent is off the mesh and gets no destination; MovePatrol turns the
    // enemy towards this point.
    skill.lastPoint = next;
    if (agent->IsOnNavMesh()) agent->SetDestination(next);
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::NavMeshWalkDeathWatch, "Brimrock.Combat")
