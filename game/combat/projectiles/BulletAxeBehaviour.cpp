/*
 * Lodges a thrown axe in whatever it hits. Initialize drops the timer of the previous launch and
 * puts the model back in its rest pose, and OnAfterMove spins it in flight. A collision starts the
 * turn-off timer, then fixes the axe in the wall, or attaches it to the character and sends the
 * damage. SetViewToCollisionPoint must run before RandomizeFinalPosition, because the random turn
 * and shift are added to the pose it sets.
 */
#include "game/combat/projectiles/BulletAxeBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/rx/Observable.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/internal/BulletHits.h"
#include "game/services/events/IEventsService.h"

namespace Brimrock::Combat {

void BulletAxeBehaviour::Initialize(Character::ICharacterManager* characterManager,
                                    Character::ICharacterManager* enemyCharacterManager, int currentLayer,
                                    const std::string& destroyVfxName, float speed, float distanceToAim, float range,
                                    const Engine::AnimationCurve& newSpeedCurve, bool ricochet, bool goThrough,
                                    const CharacterList* ignoreList)
{
    // A timer of an earlier launch must not end this one.
    DisposeTimer();
    BulletFlyBehaviour::Initialize(characterManager, enemyCharacterManager, currentLayer, destroyVfxName, speed,
                                   distanceToAim, range, newSpeedCurve, ricochet, goThrough, ignoreList);
    ResetBullet();
}

void BulletAxeBehaviour::OnDestroy() { DisposeTimer(); }

// Does nothing when no timer is held. The pointer is cleared as well, because the collision
// handler takes a non-null timer to mean that the countdown is already running.
void BulletAxeBehaviour::DisposeTimer()
{
    if (destroyTimer) destroyTimer->Dispose();
    destroyTimer.reset();
}

void BulletAxeBehaviour::ResetBullet()
{
    BulletData* data = bulletData.Get();
    Engine::Transform* view = data ? data->view.Get() : nullptr;
    if (!view) return;
    // Spinning and lodging change the model's pose relative to the axe, so a reused object has to
    // start again from its local origin.
    view->SetLocalPosition(Engine::Vector3::zero);
    view->SetLocalRotation(Engine::Quaternion::identity);
}

void BulletAxeBehaviour::OnAfterMove() { SpinView(); }

void BulletAxeBehaviour::OnCustomCollisionEnter(const Engine::RaycastHit& hit)
{
    if (!hit.collider) return;
    EnableTrails(GetGameObject(), false);
    // HandleBulletCollision has no parameter for the normal, so it is kept here for
    // SetViewToCollisionPoint.
    collisionNormal = hit.normal;
    BulletData* data = bulletData.Get();
    // Only the first collision of a launch starts the countdown; further ones do not extend it.
    // Without bullet data the delay is 3 seconds.
    if (!destroyTimer) {
        const float delay = data ? data->destroyDelaySeconds : 3.0f;
        auto off = ForThisLaunch([](BulletFlyBehaviour& bullet) {
            auto& axe = static_cast<BulletAxeBehaviour&>(bullet);
            axe.destroyTimer.reset();
            axe.TurnObjectOff();
        });
        destroyTimer = Engine::Observable::Timer(delay)->Subscribe([off](std::int64_t) { off(); });
    }
    Engine::GameObject* object = hit.collider->GetGameObject();
    // Whatever is not on a character layer counts as a wall: the axe lodges there without a parent
    // change or a damage event.
    if (!internal::IsCharacterLayer(object->Layer())) {
        SetViewToCollisionPoint(hit.point);
        RandomizeFinalPosition();
        DelayedDestroyAction();
        return;
    }
    Character::ICharacterManager* target = internal::CharacterOf(hit.collider);
    // A collider on a character layer that leads to no character gets neither pose nor damage; the
    // timer started above still turns the axe off.
    if (!target) return;
    Character::ISkinHandler* skin = target->SkinHandler();
    Engine::Collider* hitCollider = skin ? skin->HitCollider() : nullptr;
    Engine::Transform* centre = skin ? skin->CharacterCenter() : nullptr;
    // The skin's hit collider is preferred as the parent, with the struck object as the fallback.
    // The axe is in place before the damage event goes out.
    HandleBulletCollision(TargetType::Character, hitCollider ? hitCollider->GetTransform() : object->GetTransform(),
                          centre ? centre->Position() : object->GetTransform()->Position(), hit.point,
                          GetTransform()->Forward(), false);
    if (eventService)
        eventService->CharacterEvents().DamageCharacter(internal::MakeHit(CharacterManager(), target, damage, isCritical,
                                                                          GetTransform()->Forward(),
                                                                          data ? data->pushParameters : nullptr,
                                                                          GetGameObject()));
}

void BulletAxeBehaviour::HandleBulletCollision(TargetType /*targetType*/, Engine::Transform* target,
                                               const Engine::Vector3& /*targetPosition*/,
                                               const Engine::Vector3& collisionPoint,
                                               const Engine::Vector3& /*movementDirection*/, bool /*shouldShowVfx*/)
{
    SetViewToCollisionPoint(collisionPoint);
    RandomizeFinalPosition();
    if (target) GetTransform()->SetParent(target, true);
    ClearObject();
}

void BulletAxeBehaviour::SetViewToCollisionPoint(const Engine::Vector3& point)
{
    Engine::Transform* transform = GetTransform();
    transform->SetPosition(point);
    // The axe faces against the surface normal: a wall with normal (0, 0, -1) gives (0, 0, 1),
    // straight into it. A zero normal names no direction, so the axe then only moves to the point
    // and keeps its rotation.
    const Engine::Vector3 inward = -collisionNormal;
    if (inward.SqrMagnitude() == 0.0f) return;
    const Engine::Quaternion facing = Engine::Quaternion::LookRotation(inward);
    transform->SetRotation(facing);
    BulletData* data = bulletData.Get();
    Engine::Transform* view = data ? data->view.Get() : nullptr;
    if (!view) return;
    view->SetRotation(facing);
    // Moves along the model's own, just aligned axes: for the wall above that is 0.5 down and 0.5
    // back out of the surface.
    view->Translate(Engine::Vector3(0.0f, -0.5f, -0.5f), Engine::Space::Self);
}

void BulletAxeBehaviour::RandomizeFinalPosition()
{
    BulletData* data = bulletData.Get();
    Engine::Transform* view = data ? data->view.Get() : nullptr;
    if (!view) return;
    const float angle =
        view->Rotation().x + Engine::Random::Range(data->penetrationRndAngle.x, data->penetrationRndAngle.y);
    view->Rotate(Engine::Vector3(angle, 0.0f, 0.0f), Engine::Space::Self);
    // Shifted after the turn and in the model's own space, so the offsets run along the already
    // tilted model.
    const float x = Engine::Random::Range(data->penetrationOffsetX.x, data->penetrationOffsetX.y);
    const float y = Engine::Random::Range(data->penetrationOffsetY.x, data->penetrationOffsetY.y);
    const float z = Engine::Random::Range(data->penetrationOffsetZ.x, data->penetrationOffsetZ.y);
    view->Translate(Engine::Vector3(x, y, z), Engine::Space::Self);
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletAxeBehaviour, "Brimrock.Combat", .Base<Brimrock::Combat::BulletFlyBehaviour>())
