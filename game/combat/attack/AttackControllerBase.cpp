/*
 * Times a character's attacks and carries each one out through its attack skill. Each physics step
 * counts a timer down while nothing blocks the attack; when it runs out, the timer restarts and an
 * event hands listeners the attack rate and a callback, and the blow falls when that callback is
 * called. The period comes from the character's attack speed times a scaler, and the methods that
 * change the scaler also restart the timer. Initialize has to run first, as it supplies the stats,
 * the skill copy and the attack distance that the rest reads.
 */
#include "game/combat/attack/AttackControllerBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IMovementController.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/attack/AttackTargetPositioningHelper.h"
#include "game/combat/skills/BuffAttackSkill.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/map/ILevelData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace Brimrock::Combat {

using Character::ICharacterManager;

AttackControllerBase::AttackControllerBase() : disposables(std::make_shared<Engine::CompositeDisposable>()) {}

AttackControllerBase::~AttackControllerBase() = default;

void AttackControllerBase::Initialize(Character::IStatsHandler* stats, ICharacterManager* character,
                                      Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                                      const std::shared_ptr<Data::CharacterInfo>& characterInfo)
{
    statsHandler = stats;
    characterManager = character;
    skinHandler = skin;
    info = characterInfo;
    // A service that is already set is kept; the hub is asked only when there is none.
    if (!eventsService) eventsService = Services::ServicesHub::Instance().EventsService();
    if (skill) {
        // The controller works on its own copy, so initialising and disposing it here does not act
        // on the skill object the caller passed in.
        attackSkill = skill->Copy();
        attackSkill->Initialize(info, characterManager);
    }
    attackDistance = info ? info->AttackDistance() : 0.0f;
    currentAttackTimer = GetAttackTime();
    // Starting value for the slow-down stack: the first decrease is taken from this scaler.
    lastSlowDownAttackSpeed = attackSpeedScaler;
    if (eventsService) {
        // The subscription captures a handle instead of this, so a room event that arrives after
        // the controller is gone does nothing.
        Engine::Handle<AttackControllerBase> self(this);
        disposables->Add(eventsService->LevelEvents().RoomFinished()->Subscribe([self](Level::LevelController*) {
            if (AttackControllerBase* attack = self.Get()) attack->RoomFinished();
        }));
    }
}

void AttackControllerBase::RoomFinished()
{
    attackSpeedScaler = 1.0f;
    currentAttackTimer = GetAttackTime();
}

void AttackControllerBase::SetAttackSkill(const Skills::AttackSkillPtr& skill, const std::string& trigger)
{
    if (!skill) return;
    // A skill with the same id changes nothing: the current copy keeps its state, and the trigger
    // argument is not taken over either.
    if (attackSkill && attackSkill->Id() == skill->Id()) return;
    // The old copy is disposed before its pointer is replaced, since afterwards nothing here could
    // reach it.
    if (attackSkill) attackSkill->Dispose();
    attackSkill = skill->Copy();
    customAttackTrigger = trigger;
    attackSkill->Initialize(info, characterManager);
}

// Measured on the ground plane, so a height difference does not put a target out of reach. Without
// a target the result is 0, which reads as within reach, so callers must check HasTarget first.
float AttackControllerBase::GetTargetDistance() const
{
    Engine::Transform* t = target.Get();
    if (!t) return 0.0f;
    Engine::Vector3 a = t->Position();
    Engine::Vector3 b = GetTransform()->Position();
    a.y = 0.0f;
    b.y = 0.0f;
    return Engine::Vector3::Distance(a, b);
}

// A character without a movement controller counts as not frozen.
bool AttackControllerBase::OwnerFrozen() const
{
    Character::IMovementController* mover = characterManager ? characterManager->MovementController() : nullptr;
    return mover && mover->IsFrozen();
}

bool AttackControllerBase::IsAttackBlocked() const
{
    // HasTarget is tested before the distance because a missing target would measure 0 and pass
    // the range test. A target at exactly attackDistance can still be attacked.
    return isAttackBlocked || isSkillAttackBlocked || !HasTarget() || GetTargetDistance() > attackDistance;
}

float AttackControllerBase::AttacksPerSecond() const
{
    // Without a stats handler the rate is 0, which PeriodOf turns into an endless period.
    return (statsHandler ? statsHandler->AttackSpeed() : 0.0f) * attackSpeedScaler;
}

float AttackControllerBase::PeriodOf(float perSecond)
{
    // 2 attacks per second give 0.5 seconds. A rate of 0 or less gives infinity, which also avoids
    // dividing by zero. Counting down never shortens an infinite timer, so code that raises the
    // rate again must reset the timer too.
    return perSecond > 0.0f ? 1.0f / perSecond : std::numeric_limits<float>::infinity();
}

float AttackControllerBase::GetAttackTime() const { return PeriodOf(AttacksPerSecond()); }

void AttackControllerBase::FixedUpdate() { PhysicsStep(Engine::Time::FixedDeltaTime()); }

void AttackControllerBase::PhysicsStep(float deltaTime)
{
    // A skill usable without a target gets past a missing or distant one, but the next line still
    // stops it when either block flag is set. Returning here pauses the timer, so after a block it
    // goes on from where it stood.
    if (IsAttackBlocked() && !(attackSkill && attackSkill->CanBeUsedWithoutTarget())) return;
    if (isAttackBlocked || isSkillAttackBlocked) return;
    currentAttackTimer -= deltaTime;
    if (currentAttackTimer > 0.0f) return;
    // The rest of the old period is not carried over.
    isAttacking = true;
    currentAttackTimer = GetAttackTime();
    // The flag and the timer are set before the listeners are called: one that runs the callback
    // at once reaches Attack, which clears isAttacking, and setting the flag afterwards would
    // leave it on.
    CallAttackAnimation();
    CallAnimationAttackInBase();
}

std::function<void()> AttackControllerBase::AttackCallback()
{
    // A listener may keep the callback until its animation reaches the blow; the handle makes a
    // late call harmless once the controller is destroyed.
    Engine::Handle<AttackControllerBase> self(this);
    return [self] {
        if (AttackControllerBase* attack = self.Get()) attack->Attack();
    };
}

void AttackControllerBase::CallAttackAnimation()
{
    if (!eventsService) return;
    eventsService->CharacterEvents().FinishAttackTimer(dynamic_cast<Engine::Object*>(characterManager), AttackCallback(),
                                                       AttacksPerSecond(), customAttackTrigger);
}

bool AttackControllerBase::StrikesWithoutTarget() const
{
    // With no skill the casts yield null and the answer is false.
    const Skills::IAttackSkill* skill = attackSkill.get();
    return dynamic_cast<const Skills::MeleeAttackSkill*>(skill) || dynamic_cast<const Skills::BullRamAttackSkill*>(skill) ||
           dynamic_cast<const BuffAttackSkill*>(skill);
}

int AttackControllerBase::ProjectileLayer() const
{
    return Services::LayerManager::GetProjectileTargetLayer(GetGameObject()->Layer());
}

std::string AttackControllerBase::ShootingObstacleVfx() const
{
    auto vfx = info ? info->GetCharacterVfxsInfo() : nullptr;
    return vfx ? vfx->GetIdPathByType(Data::VfxType::ShootingObstacle) : std::string();
}

Engine::Vector3 AttackControllerBase::BulletOriginPosition() const
{
    // Without a skin handler or an origin transform, shots start at the controller's own position.
    Engine::Transform* origin = skinHandler ? skinHandler->BulletOrigin() : nullptr;
    return origin ? origin->Position() : GetTransform()->Position();
}

void AttackControllerBase::Attack()
{
    ICharacterManager* enemy = nullptr;
    // The state is checked again because it may have changed since the timer ran out. With a
    // target and no block flag the attack goes on; with a target and a block flag it is dropped;
    // with no target only the skills StrikesWithoutTarget accepts go on, with a null enemy.
    // Distance is not checked again, so a target that has stepped out of range meanwhile is still
    // attacked.
    if (!HasTarget() || isAttackBlocked || isSkillAttackBlocked) {
        if (HasTarget()) return; // merely blocked
        if (!StrikesWithoutTarget()) return;
    } else {
        enemy = target.Get()->GetGameObject()->GetComponent<ICharacterManager>();
    }
    // Without an enemy the aim is the zero vector, a placeholder and not a point to shoot at.
    const Engine::Vector3 aim = enemy ? GetPredictedPosition() : Engine::Vector3::zero;
    if (attackSkill) {
        bool isCritical = false;
        const int damage = CalculateDamage(isCritical);
        attackSkill->TryAttack(enemy, BulletOriginPosition(), aim, damage, isCritical, ProjectileLayer(),
                               ShootingObstacleVfx());
    }
    isAttacking = false;
    if (eventsService) eventsService->CharacterEvents().CharacterAttack(characterManager);
}

int AttackControllerBase::CalculateDamage(bool& isCritical)
{
    const int r = Engine::Random::Range(0, 100);
    // A critical chance of 25 succeeds on rolls below 25; a chance of 0 never does, because the
    // lowest roll is 0.
    isCritical = statsHandler && statsHandler->CritChance() > static_cast<float>(r);
    const int base = statsHandler ? statsHandler->GetBaseDamage() : 0;
    // Past this line statsHandler is not null, since isCritical is false without it. CritAttack is
    // a percentage of the base damage: base 15 at 150 gives 22.5, which rounds to 22.
    if (!isCritical) return base;
    // Rounded half to even, and never past the largest damage.
    const double crit = std::nearbyint(static_cast<double>(base) * static_cast<double>(statsHandler->CritAttack()) * 0.01);
    // Compared as doubles before the cast, because converting a value outside the range of int is
    // undefined.
    if (crit >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (crit <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(crit);
}

Engine::Vector3 AttackControllerBase::GetPredictedPosition() const
{
    Engine::Transform* t = target.Get();
    if (!t) return Engine::Vector3::zero;
    const auto* range = dynamic_cast<const Skills::RangeAttackSkill*>(attackSkill.get());
    // A ranged skill also passes the types its shots can pierce; other skills pass null.
    const Engine::Vector3 p = Helpers::AttackTargetPositioningHelper::GetPredictedPosition(
        GetTransform()->Position(), t, info.get(), range ? &range->pierceableTypes : nullptr);
    // Only ranged skills have their aim kept inside the map. The others return the plain
    // prediction, as does a ranged skill when there is no level or map data.
    if (!range) return p;
    auto levels = Services::ServicesHub::Instance().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    auto map = level ? level->CurrentMapData() : nullptr;
    if (!map) return p;
    ICharacterManager* enemy = t->GetGameObject()->GetComponent<ICharacterManager>();
    Character::ISkinHandler* skin = enemy ? enemy->SkinHandler() : nullptr;
    Engine::Transform* centre = skin ? skin->CharacterCenter() : nullptr;
    // The clamp works from the enemy's centre when its skin provides one, otherwise from the
    // target's own position.
    const Engine::Vector3 c = centre ? centre->Position() : t->Position();
    return Helpers::AttackTargetPositioningHelper::ClampPosition(c, p, map->GetFlatBounds(), range->distanceFromBorder);
}

// ---------------------------------------------------------------- speed modifiers

void AttackControllerBase::IncrementSpeedPercentage(float percentage)
{
    Corvel::CustomDebug::Log(fmt::format(
        "[AttackControllerBase] IncrementSpeedPercentage percentage = {0}; before AttackTime = {1}; attackSpeedScaler = {2}",
        percentage, GetAttackTime(), attackSpeedScaler));
    // The percentage is added in points of the scaler, not compounded: 1.0 raised by 50 becomes
    // 1.5, and by another 50 becomes 2.0. A negative value cannot take it below 0, where attacks
    // stop.
    attackSpeedScaler = std::max(0.0f, attackSpeedScaler + percentage * 0.01f);
    currentAttackTimer = GetAttackTime();
    Corvel::CustomDebug::Log(fmt::format(
        "[AttackControllerBase] IncrementSpeedPercentage percentage = {0}; after AttackTime = {1}; attackSpeedScaler = {2}",
        percentage, GetAttackTime(), attackSpeedScaler));
}

void AttackControllerBase::DecreaseSpeedPercentageStack(float percentage, bool useComplexPercent)
{
    // The value before the decrease is saved so that it can be restored exactly. Two decreases of
    // 20 from 1.0 give 0.8 and then 0.6, or 0.64 in complex mode, where the second takes 20
    // percent of 0.8. The stack then holds 1.0 and 0.8.
    speedAttackPercentageStack.push_back(lastSlowDownAttackSpeed);
    const float d = useComplexPercent ? percentage * 0.01f * lastSlowDownAttackSpeed : percentage * 0.01f;
    const float slowed = std::max(0.0f, lastSlowDownAttackSpeed - d);
    lastSlowDownAttackSpeed = slowed;
    attackSpeedScaler = slowed;
    currentAttackTimer = GetAttackTime();
}

void AttackControllerBase::IncrementSpeedPercentageFromStack()
{
    if (speedAttackPercentageStack.empty()) return;
    // Takes back the latest decrease, whichever effect has ended, so each decrease needs one
    // matching call. Adding the percentage back would not do, because a decrease cut off at 0 took
    // away less than its full amount.
    lastSlowDownAttackSpeed = speedAttackPercentageStack.back();
    speedAttackPercentageStack.pop_back();
    attackSpeedScaler = lastSlowDownAttackSpeed;
    currentAttackTimer = GetAttackTime();
}

void AttackControllerBase::ResetAttackTimer() { currentAttackTimer = GetAttackTime(); }

void AttackControllerBase::SetAttackSpeedScaler(float speedScaler)
{
    // Taken as given, without a lower bound; 0 or less makes the period infinite and so halts
    // timed attacks.
    attackSpeedScaler = speedScaler;
    ResetAttackTimer();
}

void AttackControllerBase::Reset()
{
    attackSpeedScaler = 1.0f;
    ResetAttackTimer();
}

// ---------------------------------------------------------------- end

void AttackControllerBase::Dispose()
{
    // The pointer is kept, and OnDestroy comes through here too, so after an explicit Dispose the
    // skill is disposed a second time and has to bear it.
    if (attackSkill) attackSkill->Dispose();
    // Ends the room subscription made in Initialize.
    disposables->Dispose();
}

void AttackControllerBase::OnDestroy() { Dispose(); }

} // namespace Brimrock::Combat
