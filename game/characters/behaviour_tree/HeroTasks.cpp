/*
 * Carries a hero through one melee excursion: walk out to the enemy, strike on a timer, walk back
 * to the formation, with conditions the behaviour tree tests in between. The hero, its target and
 * the squad are looked up afresh on each tick through small null-tolerant helpers, so a lost
 * target or service ends or skips a step. Tasks cooperate through shared variables and shared
 * engine state: IncreaseAttackTimer feeds the timer that HeroAttackRepeat compares and clears, and
 * both walks and the attack alter the same navigation agent. What a task changes on the agent's
 * speed, acceleration or stopped flag is put back in its OnEnd, while the mover's free state spans
 * several tasks until HeroMoveToHeroesGroup ends.
 */
#include "game/characters/behaviour_tree/HeroTasks.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Gizmos.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/attack/HeroAttackController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/UtilsAndHelpers.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"

namespace Brimrock::BtTasks {

using Engine::BT::TaskStatus;
using Helpers::UtilsAndHelpers;

namespace {

// Takes a copy, so the caller's vector keeps its height. PositionOf is not flattened, so a hero
// standing above y = 0 still adds that height to a distance measured against a flattened target.
Engine::Vector3 Flat(Engine::Vector3 position)
{
    position.y = 0.0f;
    return position;
}

// The zero fallback is the world origin, a real place, so callers check the hero or its target
// before they trust a distance built on it.
Engine::Vector3 PositionOf(Character::HeroManager* hero)
{
    return hero ? hero->GetTransform()->Position() : Engine::Vector3::zero;
}

// Returns an owning pointer that may be empty; callers hold it in a local for the length of their
// work and test it first.
std::shared_ptr<Character::IHeroesGroupService> Squad()
{
    return Services::ServicesHub::Instance().HeroesGroupService();
}

// A missing hero counts as not near, which ends HeroAttackRepeat and makes HeroCheckAttackDistance
// succeed.
bool NearSquad(Character::HeroManager* hero, float distance)
{
    return hero && UtilsAndHelpers::GetConditionHeroAttackAverageDistance(*hero, distance);
}

} // namespace

namespace detail {

Character::HeroNavMeshMovementController* MoverOf(Character::HeroManager* hero)
{
    return hero ? hero->NavMeshMover() : nullptr;
}

// Asks HasTarget before Target and folds a missing hero, a missing attack controller and a missing
// target into one null, so tasks need a single test. A non-null result therefore also proves that
// the hero exists.
Engine::Transform* TargetOf(Character::HeroManager* hero)
{
    Combat::IAttackController* attack = hero ? hero->AttackController() : nullptr;
    return attack && attack->HasTarget() ? attack->Target() : nullptr;
}

float MovementSpeedOf(Character::HeroManager* hero)
{
    Character::IStatsHandler* stats = hero ? hero->StatsHandler() : nullptr;
    return stats ? stats->MovementSpeed() : 0.0f;
}

// Without a squad service the squad counts as standing still.
bool IsSquadMoving()
{
    auto squad = Squad();
    return squad && squad->IsMovingGroup();
}

// Publishes on every call and does not compare with the last report, so callers that want one
// event per change must guard the call themselves.
void ReportMoving(Character::HeroManager* hero, bool moving)
{
    if (!hero) return;
    if (auto events = Services::ServicesHub::Instance().EventsService())
        events->CharacterEvents().ChangeMovementState(hero, moving);
}

} // namespace detail

namespace Actions {

// ---------------------------------------------------------------- FindTargetInAttackDistance

TaskStatus FindTargetInAttackDistance::OnUpdate()
{
    Character::HeroManager* hero = Hero();
    Engine::Transform* target = detail::TargetOf(hero);
    // Written before the null test so that a lost target also clears the variable; otherwise the
    // tree would go on holding the previous enemy.
    TargetTransform.SetValue(Engine::Handle<Engine::Transform>(target));
    if (!target) return TaskStatus::Running;
    // Measured to the target's unflattened position, and strict: at exactly the switch distance
    // the task keeps running.
    return Engine::Vector3::Distance(PositionOf(hero), target->Position()) < DistanceSwitchAttackMode.Value()
               ? TaskStatus::Success
               : TaskStatus::Running;
}

// ---------------------------------------------------------------- HeroAttackDrawGizmo

void HeroAttackDrawGizmo::OnDrawGizmos()
{
    using Engine::Gizmos;
    Character::HeroManager* hero = Hero();
    if (!hero) return;
    Engine::Transform* self = hero->GetTransform();
    Engine::Transform* target = detail::TargetOf(hero);
    if (target) {
        Gizmos::color = Engine::Color::red;
        Gizmos::DrawWireSphere(target->Position(), 2.0f);
    }
    if (auto squad = Squad()) {
        Gizmos::color = Engine::Color::yellow;
        Gizmos::DrawWireSphere(squad->AveragePosition(), DistanceSwitchAttackMode.Value());
    }
    if (target) {
        Gizmos::color = Engine::Color::green;
        Gizmos::DrawLine(target->Position(), self->Position());
    }
    Character::ISkinHandler* skin = hero->SkinHandler();
    Engine::Transform* origin = skin ? skin->BulletOrigin() : nullptr;
    // Without a bullet origin just the strike arc is left out; the spheres and the line are
    // already drawn.
    if (!origin) return;
    // The offset is turned by the hero's rotation, so it is given in the hero's own axes and
    // swings round with it.
    const Engine::Vector3 centre = Flat(origin->Position() + self->Rotation() * WeaponOffset.Value());
    const float half = SplashAngle.Value() * 0.5f;
    // The arc starts half the angle to one side of forward and sweeps the whole angle: with
    // SplashAngle 90 it runs from -45 to +45 degrees. Forward is flattened before it is
    // normalised, so a tilted hero still gets a unit direction on the ground.
    const Engine::Vector3 from = Engine::Quaternion::Euler(0.0f, -half, 0.0f) * Flat(self->Forward()).Normalized();
    Gizmos::color = Engine::Color::red;
    Gizmos::DrawSolidArc(centre, Engine::Vector3::up, from, SplashAngle.Value(), DistanceAttackRange.Value());
}

// ---------------------------------------------------------------- HeroAttackRepeat

Engine::NavMeshAgent* HeroAttackRepeat::Agent() const { return navMeshAgent.Get(); }

void HeroAttackRepeat::OnStart()
{
    Character::HeroManager* hero = Hero();
    if (!hero) return;
    if (!navMeshAgent.Get()) {
        Engine::NavMeshAgent* agent = hero->GetGameObject()->GetComponent<Engine::NavMeshAgent>();
        navMeshAgent = agent;
        // Read just when the agent is first fetched. Reading it on each start could pick up a
        // value changed by an earlier chase and make that the default to restore.
        defaultAcceleration = agent ? agent->acceleration : 0.0f;
    }
    if (!heroAttackController.Get()) heroAttackController = hero->HeroAttack();
    if (!movementController.Get()) movementController = detail::MoverOf(hero);
    // Paired with the reset in OnEnd; both go through the cached controller, so the flag is
    // cleared on the object it was set on.
    if (Combat::HeroAttackController* attack = heroAttackController.Get()) attack->SetAttackingFromBehavior(true);
    detail::ReportMoving(hero, false);
}

// Each tick either stands and strikes or chases, then checks the leash to the squad. The leash
// comes last, so the tick that ends the task may still strike or steer once.
TaskStatus HeroAttackRepeat::OnUpdate()
{
    Character::HeroManager* hero = Hero();
    Engine::Transform* target = detail::TargetOf(hero);
    if (!target) return TaskStatus::Success;
    const Engine::Vector3 aim = Flat(target->Position());
    Engine::NavMeshAgent* agent = Agent();
    Character::HeroNavMeshMovementController* mover = movementController.Get();
    // Calls on an agent off the mesh would only log errors.
    const bool agentActive = agent && agent->Enabled() && agent->IsOnNavMesh();
    if (Engine::Vector3::Distance(PositionOf(hero), aim) < DistanceAttackRange.Value()) {
        // The stopped flag doubles as a memory of the last state: standing is reported on the
        // change from walking, not on each tick in range.
        if (agentActive && !agent->IsStopped()) {
            agent->SetIsStopped(true);
            detail::ReportMoving(hero, false);
        }
        if (mover) mover->UpdateRotation(target);
        Combat::HeroAttackController* attack = heroAttackController.Get();
        if (attack && AttackTimer.Value() >= attack->GetAttackTime()) {
            attack->StartAttackAfterHitEventAnimation();
            // The surplus is dropped, not carried over: with an attack time of 0.8 a timer at 0.83
            // strikes and restarts from 0, so the real pace is slightly slower than the attack
            // time and depends on the frame length.
            AttackTimer.SetValue(0.0f);
        }
    } else {
        // The quick acceleration is applied when a stopped agent sets off again; an agent already
        // under way keeps the acceleration it has.
        if (agentActive && agent->IsStopped()) {
            agent->acceleration = AttackMoveNavmeshAcceleration;
            agent->SetIsStopped(false);
        }
        if (mover) mover->MoveToPosition(aim, target);
        detail::ReportMoving(hero, true);
    }
    // Widens the engagement distance by a percentage: 5 units with 20 percent give 6.
    // HeroCheckAttackDistance tests the plain distance, so a positive percentage leaves a margin
    // that keeps an enemy at the edge from starting and ending the fight in turn.
    const float keepDistance = DistanceSwitchAttackMode.Value() * (1.0f + PercentIncrementDistanceAttack.Value() / 100.0f);
    return NearSquad(hero, keepDistance) ? TaskStatus::Running : TaskStatus::Success;
}

// Undoes what the attack did to the agent, also when the target was lost while the hero stood
// still; an agent left stopped would not carry out the walk that follows. The stopped flag is
// touched just on the mesh, the acceleration in any case.
void HeroAttackRepeat::OnEnd()
{
    if (Engine::NavMeshAgent* agent = Agent()) {
        if (agent->Enabled() && agent->IsOnNavMesh() && agent->IsStopped()) agent->SetIsStopped(false);
        agent->acceleration = defaultAcceleration;
    }
    if (Combat::HeroAttackController* attack = heroAttackController.Get()) attack->SetAttackingFromBehavior(false);
    detail::ReportMoving(Hero(), true);
}

// ---------------------------------------------------------------- the walks

void HeroWalk::OnAwake() { navMeshAgent = GetComponent<Engine::NavMeshAgent>(); }

// Reads the speed stat on each call, so a buff or slow-down during the walk counts from the next
// tick, while startDistance stays as measured at the start.
void HeroWalk::SetCurveSpeed(float current, const Engine::AnimationCurve& curve)
{
    if (Engine::NavMeshAgent* agent = navMeshAgent.Get())
        agent->speed = UtilsAndHelpers::GetActualSpeed(current, startDistance, detail::MovementSpeedOf(Hero()), curve);
}

// Takes the present stat instead of a speed saved at the start, so a stat change made during the
// walk is not undone.
void HeroWalk::RestoreSpeed()
{
    if (Engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->speed = detail::MovementSpeedOf(Hero());
}

// Puts the mover into free state first, so that it does not compete with this walk for the hero.
// The starting distance is measured once, although the slot may move afterwards.
void HeroMoveToHeroesGroup::OnStart()
{
    Character::HeroManager* hero = Hero();
    heroNavMeshMovementController = detail::MoverOf(hero);
    if (Character::HeroNavMeshMovementController* mover = heroNavMeshMovementController.Get())
        mover->SetMovementState(false, true);
    detail::ReportMoving(hero, true);
    auto squad = Squad();
    startDistance = squad && hero ? Engine::Vector3::Distance(PositionOf(hero), squad->GetHeroTargetPosition(hero)) : 0.0f;
}

TaskStatus HeroMoveToHeroesGroup::OnUpdate()
{
    Character::HeroManager* hero = Hero();
    auto squad = Squad();
    Engine::Transform* self = GetTransform();
    if (!squad || !hero || !self) return TaskStatus::Success;
    // Asked again on each tick because the slot travels with the squad's centre and its stretch
    // along the joystick.
    const Engine::Vector3 slot = squad->GetHeroTargetPosition(hero);
    const float current = Engine::Vector3::Distance(self->Position(), slot);
    if (current < DistanceLimitToGroup.Value()) return TaskStatus::Success;
    SetCurveSpeed(current, SpeedAttackCurve.Value());
    if (Character::HeroNavMeshMovementController* mover = heroNavMeshMovementController.Get()) {
        // No facing target is passed, so the turn toward the slot is made by the separate call
        // below.
        mover->MoveToPosition(slot, nullptr);
        mover->UpdateRotation(slot);
    }
    return TaskStatus::Running;
}

void HeroMoveToHeroesGroup::OnEnd()
{
    Character::HeroManager* hero = Hero();
    RestoreSpeed();
    // Back on the mesh before the agent takes over again; a failed search leaves the hero
    // where it is rather than sending it to infinity.
    if (Engine::GameObject* root = hero ? hero->Root() : nullptr)
        if (auto onMesh = Services::NavMeshHelper::FindPointOnNavMesh(root->GetTransform()->Position()))
            root->GetTransform()->SetPosition(*onMesh);
    if (Engine::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(true);
        // A walk back cut short by the joystick: the slot it was walking to is where the
        // squad stood, and the agent would go on steering there against the stick.
        if (detail::IsSquadMoving() && agent->IsOnNavMesh()) agent->ResetPath();
    }
    // Comes after the position, the agent and its path are settled, because from here the mover
    // steers the hero again. A frozen hero stays blocked even though walking is allowed.
    if (Character::HeroNavMeshMovementController* mover = heroNavMeshMovementController.Get())
        mover->SetMovementState(true, false);
    // Reports the squad's state instead of a plain false: if the player is steering, the hero goes
    // straight on walking with the group.
    detail::ReportMoving(hero, detail::IsSquadMoving());
}

void HeroMoveToTarget::OnStart()
{
    Character::HeroManager* hero = Hero();
    Engine::Transform* target = detail::TargetOf(hero);
    // Leaves the mover untouched when there is no target; OnUpdate then succeeds without a step.
    if (!target) return;
    if (Character::HeroNavMeshMovementController* mover = detail::MoverOf(hero)) mover->SetMovementState(false, true);
    startDistance = Engine::Vector3::Distance(PositionOf(hero), Flat(target->Position()));
    detail::ReportMoving(hero, true);
}

TaskStatus HeroMoveToTarget::OnUpdate()
{
    Character::HeroManager* hero = Hero();
    // The target is looked up again each tick, so the hero follows a switch to another enemy in
    // mid-walk, with the speed curve still based on the first distance.
    Engine::Transform* target = detail::TargetOf(hero);
    if (!target) return TaskStatus::Success;
    const Engine::Vector3 aim = Flat(target->Position());
    const float current = Engine::Vector3::Distance(PositionOf(hero), aim);
    // The same strict comparison as in HeroAttackRepeat, so with the same range bound to both, the
    // attack can begin standing instead of chasing.
    if (current < DistanceAttackRange.Value()) return TaskStatus::Success;
    SetCurveSpeed(current, SpeedAttackCurve.Value());
    if (Character::HeroNavMeshMovementController* mover = detail::MoverOf(hero)) mover->MoveToPosition(aim, target);
    return TaskStatus::Running;
}

// ---------------------------------------------------------------- IncreaseAttackTimer

TaskStatus IncreaseAttackTimer::OnUpdate()
{
    // There is no upper limit: time gathered on the way counts, so a timer at 2.5 with an attack
    // time of 0.8 allows a strike on the first tick in range. Ticking the task twice in one frame
    // would count that frame twice.
    AttackTimer.SetValue(AttackTimer.Value() + Engine::Time::DeltaTime());
    return TaskStatus::Success;
}

// ---------------------------------------------------------------- HeroCheckAttackDistance

TaskStatus HeroCheckAttackDistance::OnUpdate()
{
    return NearSquad(Hero(), DistanceSwitchAttackMode.Value()) ? TaskStatus::Failure : TaskStatus::Success;
}

} // namespace Actions

namespace Conditionals {

// The result runs against the name: Success means alive. A hero without stats, or no hero at all,
// also counts as alive.
TaskStatus HeroIsDeath::OnUpdate()
{
    Character::HeroManager* hero = Hero();
    Character::IStatsHandler* stats = hero ? hero->StatsHandler() : nullptr;
    return stats && stats->IsDead() ? TaskStatus::Failure : TaskStatus::Success;
}

namespace {
// Shared by both conditions below, whose names suggest the opposite result: Success means the
// squad is not being steered.
TaskStatus SquadStandsStill() { return detail::IsSquadMoving() ? TaskStatus::Failure : TaskStatus::Success; }
} // namespace

TaskStatus IsMovingGroup::OnUpdate() { return SquadStandsStill(); }

TaskStatus HeroIsMovingGroup::OnUpdate() { return SquadStandsStill(); }

// ---------------------------------------------------------------- HeroWaitInAttackWithBreakAtMove

void HeroWaitInAttackWithBreakAtMove::OnStart()
{
    // The random duration is drawn once per start, so it stays fixed for the whole wait.
    startTime = Engine::Time::ScaledTime();
    waitDuration = randomWait.Value() ? Engine::Random::Range(randomWaitMin.Value(), randomWaitMax.Value())
                                      : DelayBeforeSwitchAttackMode.Value();
}

TaskStatus HeroWaitInAttackWithBreakAtMove::OnUpdate()
{
    // Tested before the clock so that steering cuts the wait short. Both endings return Success,
    // so the tree cannot tell from the result which one occurred.
    if (detail::IsSquadMoving()) return TaskStatus::Success;
    return startTime + waitDuration < Engine::Time::ScaledTime() ? TaskStatus::Success : TaskStatus::Running;
}

// Shifts the start by the length of the pause. With a start at 10, a pause at 10.3 and a resume at
// 14.3, the start becomes 14, and the 0.3 seconds already waited still count.
void HeroWaitInAttackWithBreakAtMove::OnPause(bool paused)
{
    if (paused) pauseTime = Engine::Time::ScaledTime();
    else startTime += Engine::Time::ScaledTime() - pauseTime;
}

// Restores the random settings to their declared defaults; DelayBeforeSwitchAttackMode keeps its
// value.
void HeroWaitInAttackWithBreakAtMove::OnReset()
{
    randomWait.SetValue(false);
    randomWaitMin.SetValue(1.0f);
    randomWaitMax.SetValue(1.0f);
}

} // namespace Conditionals

} // namespace Brimrock::BtTasks

using namespace Brimrock;

// Tree assets find tasks by their simple class names, so renaming a class has to be matched in the
// assets. The registered group and the base are independent: HeroCheckAttackDistance is listed
// under Actions but derives from HeroConditional, and HeroWaitInAttackWithBreakAtMove is the
// reverse.
BRIM_RECORD(Character::SharedHeroManagerClass, "Brimrock.Character", .Base<Engine::BT::SharedVariable>())
BRIM_RECORD(Character::SharedEnemyManagerClass, "Brimrock.Character", .Base<Engine::BT::SharedVariable>())

BRIM_RECORD(BtTasks::Actions::HeroAction, "BtTasks.Actions", .Base<Engine::BT::Action>())
BRIM_RECORD(BtTasks::Actions::FindTargetInAttackDistance, "BtTasks.Actions", .Base<BtTasks::Actions::HeroAction>())
BRIM_RECORD(BtTasks::Actions::HeroAttackDrawGizmo, "BtTasks.Actions", .Base<BtTasks::Actions::HeroAction>())
BRIM_RECORD(BtTasks::Actions::HeroAttackRepeat, "BtTasks.Actions", .Base<BtTasks::Actions::HeroAction>())
BRIM_TYPE(BtTasks::Actions::HeroWalk, "BtTasks.Actions", .Base<BtTasks::Actions::HeroAction>())
BRIM_RECORD(BtTasks::Actions::HeroMoveToHeroesGroup, "BtTasks.Actions", .Base<BtTasks::Actions::HeroWalk>())
BRIM_RECORD(BtTasks::Actions::HeroMoveToTarget, "BtTasks.Actions", .Base<BtTasks::Actions::HeroWalk>())
BRIM_RECORD(BtTasks::Actions::IncreaseAttackTimer, "BtTasks.Actions", .Base<Engine::BT::Action>())
BRIM_RECORD(BtTasks::Actions::HeroCheckAttackDistance, "BtTasks.Actions",
            .Base<BtTasks::Conditionals::HeroConditional>())
BRIM_RECORD(BtTasks::Conditionals::HeroConditional, "BtTasks.Conditionals", .Base<Engine::BT::Conditional>())
BRIM_RECORD(BtTasks::Conditionals::HeroIsDeath, "BtTasks.Conditionals", .Base<BtTasks::Conditionals::HeroConditional>())
BRIM_RECORD(BtTasks::Conditionals::IsMovingGroup, "BtTasks.Conditionals",
            .Base<BtTasks::Conditionals::HeroConditional>())
BRIM_RECORD(BtTasks::Conditionals::HeroIsMovingGroup, "BtTasks.Conditionals", .Base<Engine::BT::Conditional>())
BRIM_RECORD(BtTasks::Conditionals::HeroWaitInAttackWithBreakAtMove, "BtTasks.Conditionals",
            .Base<BtTasks::Actions::HeroAction>())
