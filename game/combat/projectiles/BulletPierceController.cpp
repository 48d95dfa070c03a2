/*
 * Fixes a projectile to what it struck and lets it go again later. The constructor notes where the
 * model, the projectile's first child, rests; Reset returns it there, and Initialize announces the
 * sticking, parents and places the projectile, chooses its final rotation and starts the settling
 * turn. Reset and Initialize both raise the stamp that the stamped ReleaseBullet compares. The
 * transforms are held through handles and looked up again at each use, because they may be gone by
 * then.
 */
#include "game/combat/projectiles/BulletPierceController.h"

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/combat/records/Bullets.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Combat {

namespace {

Data::BulletPierceRotationType RotationMode(const Data::BulletsData* data)
{
    // The debug service's choice, when there is one, overrides the data table. With neither, None
    // makes GetPierceRotation keep the current rotation.
    if (auto ua = Level::internal::TryUaService()) return ua->UaDebug().PierceRotationType();
    return data ? data->pierceRotationType : Data::BulletPierceRotationType::None;
}

} // namespace

BulletPierceController::BulletPierceController(const Engine::Vector2& depth, IBulletBehaviour* owner,
                                               std::function<void()> onLifeTimeElapsed)
    : onBulletReleased(std::move(onLifeTimeElapsed)), bullet(owner), pierceDepth(depth)
{
    bulletsData = Data::DataHub::Instance().Bullets();
    Engine::Component* component = owner ? owner->Component() : nullptr;
    Engine::Transform* transform = component ? component->GetTransform() : nullptr;
    bulletTransform = transform;
    // A projectile without a child still sticks and turns, but PerformPierce then has no model to
    // push in.
    if (transform && transform->ChildCount() > 0) {
        childTransform = transform->GetChild(0);
        initialChildPosition = transform->GetChild(0)->LocalPosition();
    }
}

void BulletPierceController::Reset()
{
    // With stamp 4 noted at a sticking, the next launch makes it 5, and ReleaseBullet(4) then does
    // nothing.
    ++stamp_;
    if (Engine::Transform* child = childTransform.Get()) child->SetLocalPosition(initialChildPosition);
}

void BulletPierceController::Initialize(TargetType type, Engine::Transform* target, const Engine::Vector3& targetPosition,
                                        const Engine::Vector3& directionToTarget,
                                        const Engine::Vector3& movementDirection, const Engine::Vector3& hitPoint)
{
    // Raised before the announcement, so a listener that reads Stamp() there gets the number of
    // this sticking and not that of the launch.
    ++stamp_;
    // The table makes room before the projectile moves.
    if (auto events = Services::ServicesHub::Instance().EventsService())
        events->BulletsEvents().HandleBulletPierce(target, type, this);
    Engine::Transform* transform = bulletTransform.Get();
    if (!transform) return;
    // Parenting comes before GetPierceRotation, which reads the parent's rotation and the
    // projectile's local one; both must already refer to the new parent.
    transform->SetParent(target, true);
    transform->SetPosition(hitPoint);
    const Engine::Vector3 rotation = GetPierceRotation(directionToTarget, targetPosition, hitPoint);
    PerformPierce(movementDirection, rotation);
}

Engine::Vector3 BulletPierceController::GetPierceRotation(const Engine::Vector3& startDirection,
                                                          const Engine::Vector3& centerPoint,
                                                          const Engine::Vector3& hitPos) const
{
    const Engine::Vector2 borders = bulletsData ? bulletsData->rotationRandomBorders : Engine::Vector2();
    // The borders are half-widths in degrees, and x drives the yaw while y drives the pitch:
    // borders of (10, 5) give up to 10 degrees either way around the y axis and up to 5 around the
    // x axis.
    const float rx = Engine::Random::Range(-borders.x, borders.x);
    const float ry = Engine::Random::Range(-borders.y, borders.y);
    Engine::Transform* transform = bulletTransform.Get();
    if (!transform) return {};
    Engine::Transform* parent = transform->Parent();
    const Engine::Quaternion parentRotation = parent ? parent->Rotation() : Engine::Quaternion::identity;
    const Engine::Quaternion current = transform->LocalRotation();
    switch (RotationMode(bulletsData.get())) {
    case Data::BulletPierceRotationType::ToCenter: {
        const Engine::Vector3 toCenter = centerPoint - hitPos;
        if (toCenter.SqrMagnitude() == 0.0f) return current.EulerAngles();
        // The inverse of the parent's rotation turns a world rotation into a local one: under a
        // parent turned 90 degrees about y, a world heading of 120 becomes 30.
        const Engine::Quaternion local =
            Engine::Quaternion::Inverse(parentRotation) * Engine::Quaternion::LookRotation(toCenter.Normalized());
        // The share of the way from the current rotation to the centre: 0.25 turns a quarter of
        // it, 1.5 counts as 1, and without the table the rotation stays as it is.
        const float factor = std::clamp(bulletsData ? bulletsData->rotationToCenterFactor : 0.0f, 0.0f, 1.0f);
        return Engine::Quaternion::Lerp(current, local, factor).EulerAngles();
    }
    case Data::BulletPierceRotationType::RandomInStartRotation: {
        // Without a start direction this mode acts like RandomInCurrentRotation.
        if (startDirection.SqrMagnitude() == 0.0f) return current.EulerAngles() + Engine::Vector3(ry, rx, 0.0f);
        const Engine::Quaternion local = Engine::Quaternion::Inverse(parentRotation) *
                                         Engine::Quaternion::LookRotation(startDirection, Engine::Vector3::up);
        return local.EulerAngles() + Engine::Vector3(ry, rx, 0.0f);
    }
    case Data::BulletPierceRotationType::RandomInCurrentRotation:
        return current.EulerAngles() + Engine::Vector3(ry, rx, 0.0f);
    default:
        return current.EulerAngles();
    }
}

void BulletPierceController::PerformPierce(const Engine::Vector3& movementDirection, const Engine::Vector3& rotation)
{
    Engine::Transform* transform = bulletTransform.Get();
    if (!transform) return;
    const float depth = Engine::Random::Range(pierceDepth.x, pierceDepth.y);
    // Gives the push in the projectile's own space, of which only z is used below, so the model
    // slides along its own axis. At unit scale a depth of 0.3 gives 0.3 when the movement runs
    // along forward, and 0.15 when it is 60 degrees off. It must be measured before the turn
    // starts.
    const Engine::Vector3 p =
        transform->InverseTransformPoint(transform->Position() + movementDirection.Normalized() * depth);
    // Counted from the rest position, not the present one, so repeated stickings do not add up.
    if (Engine::Transform* child = childTransform.Get())
        child->SetLocalPosition(initialChildPosition + Engine::Vector3(0.0f, 0.0f, p.z));
    const float bounce = bulletsData ? bulletsData->rotationBounceTime : 1.0f;
    Engine::TransformTweens::LocalRotate(transform, rotation, bounce, Engine::RotateMode::Fast)
        ->SetEase(Engine::Ease::OutElastic);
}

void BulletPierceController::ReleaseBullet()
{
    // The settling turn may still be running; left alive, it would go on rotating a projectile
    // that has been given back.
    if (Engine::Transform* transform = bulletTransform.Get()) Engine::Tweens::Kill(transform);
    if (onBulletReleased) onBulletReleased();
}

void BulletPierceController::ReleaseBullet(std::uint64_t stamp)
{
    if (stamp == stamp_) ReleaseBullet();
}

} // namespace Brimrock::Combat
