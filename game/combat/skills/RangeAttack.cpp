/*
 * Launches the projectiles of a range attack and configures the objects that carry them. TryAttack
 * works out directions and distance once, then calls CreateProjectile directly or leaves it to
 * delayed scheduler calls. CreateProjectile checks the type against the table, takes an object
 * from the bullet assets, places it and hands the skill's values to its behaviour. The movement
 * listener set up by Initialize cancels pending calls through the same scheduler target they were
 * made with, so both sides must keep using TargetOf.
 */
#include "game/combat/skills/RangeAttack.h"

#include "engine/core/BlockPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/projectiles/BulletData.h"
#include "game/combat/projectiles/BulletAxeBehaviour.h"
#include "game/combat/projectiles/BulletBeamBehaviour.h"
#include "game/combat/projectiles/BulletIceNeedleBehaviour.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"
#include "game/combat/projectiles/BulletGrenadeBehaviour.h"
#include "game/combat/projectiles/BulletSpearBehaviour.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <mutex>
#include <set>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Skills::RangeAttackSkill;

// The skill's hold on the movement event: added at Initialize, removed at Dispose or when
// the copy goes.
struct MovementSubscription {
    // Held by shared pointer so that the service still exists when the destructor takes the
    // listener off it.
    std::shared_ptr<Services::Events::IEventsService> events;
    Services::Events::ListenerId id;
    const void* key = nullptr;
    ~MovementSubscription()
    {
        // A subscription that was never filled in has no service and removes nothing. The key and
        // id must be the ones given to AddFor, or the listener would stay behind.
        if (events) events->CharacterEvents().OnMovementStateChanged().RemoveFor(key, id);
    }
};

// Scheduling and cancelling both get their target here; if they differed, movement would leave the
// delayed shots running. A copy that no shared pointer owns is identified by its address instead.
Corvel::Scheduling::SchedulerTarget TargetOf(RangeAttackSkill& skill)
{
    if (auto self = skill.weak_from_this().lock()) return Corvel::Scheduling::SchedulerTarget(self);
    return Corvel::Scheduling::SchedulerTarget::Identity(&skill);
}

void Initialize(RangeAttackSkill& skill)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    // Without the event service the skill can still attack, but movement does not cancel its
    // delayed projectiles.
    if (!events) return;
    // Made per binding (a spell's shot binds a copy per cast), so from the pool.
    auto subscription = std::allocate_shared<MovementSubscription>(Engine::BlockPoolAllocator<MovementSubscription>{});
    subscription->events = events;
    subscription->id = Services::Events::ListenerId::Of(&skill);
    // Only the own character's movement: the character is set before and kept until the
    // copy's runtime state (this subscription) is reset.
    subscription->key = Services::Events::ListenerKey(skill.characterManager);
    // An expired weak reference has two meanings: the copy is gone, or it was never owned by a
    // shared pointer. `owned`, taken at binding time, tells them apart, so that a copy without a
    // shared owner is not mistaken for a dead one.
    std::weak_ptr<Engine::Object> weak = skill.weak_from_this();
    RangeAttackSkill* raw = &skill;
    // The subscription goes with the copy; a delivery already under way may still reach a
    // copy that went, which the weak reference tells.
    events->CharacterEvents().OnMovementStateChanged().AddFor(subscription->key, subscription->id, [weak, owned = !weak.expired(), raw](
                                                                                 Engine::Object* sender, bool moving) {
        // The expiry test has to come before any use of `raw`, which dangles once an owned copy is
        // gone. Stopping (moving is false) cancels nothing.
        if (!moving || (owned && weak.expired())) return;
        if (!Services::Events::IsSameObject(sender, raw->characterManager)) return;
        // The delayed projectiles of the current attack that are not made yet are dropped.
        if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist())
            scheduler->UnscheduleAllMethodForTarget(TargetOf(*raw));
    });
    skill.runtimeState = std::move(subscription);
}

// Dropping the state runs the subscription's destructor, which is what removes the listener.
void Dispose(RangeAttackSkill& skill) { skill.runtimeState.reset(); }

// A whole number of degrees from 0 to s - 1 (0 when s is 0).
int RandomWholeDegrees(int s) { return s > 0 ? Engine::Random::Range(0, s) : 0; }

// Runs during static initialisation, so the skill data has its handlers without calling this code
// by name.
const bool registered = [] {
    auto& runtime = RangeAttackSkill::Runtime();
    runtime.initialize = &Initialize;
    runtime.dispose = &Dispose;
    runtime.tryAttack = &RangeAttack::TryAttack;
    return true;
}();

} // namespace

Engine::Vector3 RangeAttack::Turn(const Engine::Vector3& direction, float degrees)
{
    return Engine::Quaternion::AngleAxis(degrees, Engine::Vector3::up) * direction;
}

void RangeAttack::TryAttack(RangeAttackSkill& skill, const Skills::AttackRequest& request)
{
    const int n = skill.projectilesCount;
    if (n < 1) return;
    // The share of the fan between neighbours. Both ends of the fan are used, so n projectiles
    // leave n - 1 gaps; a single projectile has no gap, and the test avoids a division by zero.
    skill.singleAngle = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    if (skill.partitionType == RangeAttackSkill::PartitionType::Circle) {
        // This overwrites the copy's own shootAngle. A circle has n gaps rather than n - 1,
        // because its last position would otherwise fall on the first: four projectiles stand at
        // 0, 90, 180 and 270 degrees from the base direction.
        skill.shootAngle = 360;
        skill.singleAngle = 1.0f / static_cast<float>(n);
    }
    const Engine::Vector3 dir = (request.aimPoint - request.from).Normalized();
    skill.targetPosition = request.aimPoint;
    // Height is left out: from (0, 1, 0) to an aim point of (3, 5, 4) the distance is 5. The
    // spread below is rolled once here, so the projectiles of one attack share this distance.
    float distanceToTarget = Engine::Vector3::Distance({request.from.x, 0.0f, request.from.z},
                                                       {request.aimPoint.x, 0.0f, request.aimPoint.z});
    if (skill.bulletRangeSpread)
        distanceToTarget *= Engine::Random::Range(1.0f - skill.rangeSpreadPower, 1.0f + skill.rangeSpreadPower);
    const float halfFan = static_cast<float>(skill.shootAngle) / 2.0f;

    // A lone projectile goes straight along the aim unless directions are random. Sent through the
    // fan code below, it would leave along the fan's left edge. It also skips the scheduler,
    // whatever the delay.
    if (n == 1) {
        Engine::Vector3 direction = dir;
        // With a shootAngle of 60 the turn starts at -30 and adds 0 to 59 whole degrees, so the
        // result lies between -30 and +29 degrees of the aim.
        if (skill.randomizeDirectionInRange)
            direction = Turn(Turn(dir, -halfFan), static_cast<float>(RandomWholeDegrees(skill.shootAngle)));
        CreateProjectile(skill, request.enemy, request.from, direction, distanceToTarget, request.damage,
                         request.isCritical, request.layer, request.destroyVfxName);
        return;
    }
    const Engine::Vector3 base = Turn(dir, -halfFan);
    const bool atOnce = Engine::Mathf::Approximately(skill.betweenShotsDelay, 0.0f);
    // Should there be no scheduler, the loop falls back to launching the projectiles at once.
    Corvel::Scheduling::IScheduler* scheduler = atOnce ? nullptr : Corvel::Scheduling::Scheduler::Instance();
    // The aimed character is held by its root, so a delayed projectile of an enemy that
    // died meanwhile flies at no one.
    Engine::Handle<Engine::GameObject> enemyRoot(request.enemy ? request.enemy->Root() : nullptr);
    std::weak_ptr<Engine::Object> weakSkill = skill.weak_from_this();
    for (int i = 0; i < n; ++i) {
        // For three projectiles over 60 degrees singleAngle is 0.5, so the angles are 0, 30 and 60
        // from the base, which is -30, 0 and +30 about the aim. Random angles are rolled
        // separately per projectile and may repeat.
        const float angle = skill.randomizeDirectionInRange
                                ? static_cast<float>(RandomWholeDegrees(skill.shootAngle))
                                : skill.singleAngle * static_cast<float>(i) * static_cast<float>(skill.shootAngle);
        const Engine::Vector3 direction = Turn(base, angle);
        if (atOnce || !scheduler) {
            CreateProjectile(skill, request.enemy, request.from, direction, distanceToTarget, request.damage,
                             request.isCritical, request.layer, request.destroyVfxName);
            continue;
        }
        RangeAttackSkill* raw = &skill;
        // The request's values are captured by copy, since the call runs after TryAttack has
        // returned. Origin, direction and damage are therefore those of the moment of attack,
        // while speed and range are read from the skill at launch.
        scheduler->CallMethodWithDelay(
            TargetOf(skill),
            [raw, weakSkill, owned = !weakSkill.expired(), enemy = request.enemy, enemyRoot, from = request.from,
             direction, distanceToTarget, damage = request.damage, isCritical = request.isCritical,
             layer = request.layer, vfx = request.destroyVfxName] {
                if (owned && weakSkill.expired()) return;
                // `enemy` is a raw pointer and is passed on only while its root still exists.
                CreateProjectile(*raw, enemyRoot.Get() ? enemy : nullptr, from, direction, distanceToTarget, damage,
                                 isCritical, layer, vfx);
            },
            skill.betweenShotsDelay * static_cast<float>(i), false);
    }
}

void RangeAttack::CreateProjectile(RangeAttackSkill& skill, ICharacterManager* enemy, const Engine::Vector3& initPosition,
                                   const Engine::Vector3& direction, float distanceToTarget, int damage,
                                   bool isCritical, int layer, const std::string& destroyVfxName)
{
    // Checked before an object is asked for, so an unlisted type ends here with its one log entry.
    if (!IsBulletTypeListed(skill.projectileType, skill.Id())) return;
    auto& hub = Services::ServicesHub::Instance();
    auto assets = hub.AssetServices();
    if (!assets) return;
    auto levels = hub.LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    // Without an active level the object is requested with no parent.
    Engine::GameObject* object = assets->Bullet().GetBullet(skill.projectileType, level ? level->GetTransform() : nullptr);
    if (!object) return;

    float speed = skill.bulletSpeed;
    // Rolled per projectile: a speed of 10 with a spread power of 0.2 gives 8 to 12. The range
    // below gets its own roll, separate from the one TryAttack made for the distance.
    if (skill.bulletSpeedSpread)
        speed = Engine::Random::Range(skill.bulletSpeed * (1.0f - skill.speedSpreadPower),
                                      skill.bulletSpeed * (1.0f + skill.speedSpreadPower));
    float range = skill.bulletRange;
    if (skill.bulletRangeSpread)
        range = Engine::Random::Range(skill.bulletRange * (1.0f - skill.rangeSpreadPower),
                                      skill.bulletRange * (1.0f + skill.rangeSpreadPower));
    Engine::Transform* transform = object->GetTransform();
    transform->SetPosition(initPosition);
    // A zero direction gives no facing to look along, so the object keeps the rotation it has.
    if (direction.SqrMagnitude() > 0.0f) transform->SetRotation(Engine::Quaternion::LookRotation(direction, Engine::Vector3::up));
    if (Combat::AbilitiesHandler* abilities = skill.characterManager ? skill.characterManager->AbilitiesHandler() : nullptr)
        abilities->AddBulletBuffs(object);
    IBulletBehaviour* behaviour = GetBulletBehaviour(object);
    behaviour->Initialize(skill.characterManager, enemy, layer, destroyVfxName, speed, distanceToTarget, range,
                          skill.bulletSpeedCurve, skill.canRicochet, skill.canGoThrough, nullptr);
    behaviour->SetStats(direction, skill.animationCurve, skill.aimAtRange, skill.aimAtPlayer, damage, isCritical,
                        skill.pierceableTypes, skill.targetPosition);
}

bool RangeAttack::IsBulletTypeListed(const std::string& type, const std::string& skillId)
{
    auto bullets = Data::DataHub::Instance().Bullets();
    // A missing table counts as a missing entry, so the type is reported and skipped in that case
    // too.
    if (bullets && bullets->infoPathsByIdes.ContainsKey(type)) return true;
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    // insert tells whether the name is new, which keeps a rapid-fire skill from logging the same
    // error with each shot. The lock guards the set, which is shared by all skills; listed types
    // return before reaching it.
    if (reported.insert(type).second)
        Corvel::CustomDebug::LogError("[" + skillId + "] projectile type '" + type +
                                      "' is not in the projectile table: its projectiles are skipped");
    return false;
}

IBulletBehaviour* RangeAttack::GetBulletBehaviour(Engine::GameObject* object)
{
    IBulletBehaviour* behaviour = object->GetComponent<IBulletBehaviour>();
    // An object that already carries a behaviour keeps it, so a second one is not stacked on top
    // when the object is used again.
    if (!behaviour) behaviour = CreateBulletBehaviour(object->GetComponent<BulletData>(), object);
    if (auto* component = dynamic_cast<Engine::Behaviour*>(behaviour->Component()); component && !component->Enabled())
        component->SetEnabled(true);
    return behaviour;
}

IBulletBehaviour* RangeAttack::CreateBulletBehaviour(BulletData* data, Engine::GameObject* object)
{
    // An object without BulletData is treated as a plain bullet and flies straight into the first
    // case.
    const Data::EBulletType type = data ? data->bulletType : Data::EBulletType::Bullet;
    switch (type) {
    case Data::EBulletType::Bullet:
    case Data::EBulletType::Arrow:
        return object->AddComponent<BulletFlyBehaviour>();
    case Data::EBulletType::Grenade:
        return object->AddComponent<BulletGrenadeBehaviour>();
    case Data::EBulletType::Axe:
        return object->AddComponent<BulletAxeBehaviour>();
    case Data::EBulletType::Spear:
        return object->AddComponent<BulletSpearBehaviour>();
    case Data::EBulletType::IceNeedle:
        return object->AddComponent<BulletIceNeedleBehaviour>();
    case Data::EBulletType::Beam:
        return object->AddComponent<BulletBeamBehaviour>();
    default:
        // A new bullet type needs a case above; until it has one, launching it on an object
        // without a behaviour ends in this exception.
        throw Engine::ArgumentOutOfRangeException("bulletType", "[RangeAttackSkill] no projectile behaviour for bullet type " +
                                                                    std::to_string(static_cast<int>(type)));
    }
}

} // namespace Brimrock::Combat
