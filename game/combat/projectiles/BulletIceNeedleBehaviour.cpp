/*
 * Decides when a flying needle counts as having hit, and what follows from that. HasCollision lets
 * the early flight pass, then looks for a character body around the needle and, failing that,
 * sweeps a sphere along the step. Both searches fill the same RaycastHit, so
 * OnCustomCollisionEnter does not need to know which one found the target. An enemy gets damage,
 * then buffs, then the hit effect before the needle is fixed to it; a surface gets the needle
 * first and its effect second. Both paths end in a delayed TurnObjectOff.
 */
#include "game/combat/projectiles/BulletIceNeedleBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/internal/BulletHits.h"
#include "game/level/IVfxService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock::Combat {

using Character::ICharacterManager;

void BulletIceNeedleBehaviour::Initialize(ICharacterManager* characterManager, ICharacterManager* enemyCharacterManager,
                                          int currentLayer, const std::string& enemyHitVfx, float speed,
                                          float distanceToAim, float range, const Engine::AnimationCurve& newSpeedCurve,
                                          bool ricochet, bool goThrough, const CharacterList* ignoreList)
{
    BulletFlyBehaviour::Initialize(characterManager, enemyCharacterManager, currentLayer, enemyHitVfx, speed,
                                   distanceToAim, range, newSpeedCurve, ricochet, goThrough, ignoreList);
    // Set after the base call, so the name given for this launch is the one ShowDestroyFx reads;
    // an empty name means no effect on the enemy.
    destroyVfxName = enemyHitVfx;
}

// Turns the needle off at once, whereas a hit leaves it in place for the destroy delay first.
void BulletIceNeedleBehaviour::OnFinishDistance() { TurnObjectOff(); }

bool BulletIceNeedleBehaviour::HasCollision(const Engine::Vector3& prevPosition, const Engine::Vector3& nextPosition,
                                            float progress, Engine::RaycastHit& hit)
{
    // The bound itself still counts as unarmed: at 0.8 the needle flies through, at 0.81 it
    // collides.
    if (progress <= CollisionProgress) return false;
    BulletData* data = bulletData.Get();
    const float radius = data ? data->bulletRadius : 0.4f;
    // The overlap goes first and wins over the sweep, so a character around the needle is reported
    // even when a wall lies ahead in the same step.
    if (TouchedCharacter(prevPosition, radius, nextPosition - prevPosition, hit)) return true;
    const Engine::Vector3 way = nextPosition - prevPosition;
    // The sweep is as long as this one step, so whatever lies beyond nextPosition is left to a
    // later step. It uses the full layerMask, walls included.
    return Engine::Physics::SphereCast(prevPosition, radius, way, hit, way.Magnitude(), layerMask,
                                       Engine::QueryTriggerInteraction::Ignore);
}

bool BulletIceNeedleBehaviour::TouchedCharacter(const Engine::Vector3& position, float radius,
                                                const Engine::Vector3& way, Engine::RaycastHit& hit) const
{
    // A target nearer than a few metres is reached before the needle arms: the needle is
    // already inside its body, where a cast sees nothing, and would fly out the far side.
    // A body the armed needle sits in is its hit.
    const int characters = layerMask & ((1 << Services::LayerManager::PlayerLayer()) |
                                        (1 << Services::LayerManager::EnemyLayer()));
    // A launch whose layerMask holds neither character layer skips the overlap query and relies on
    // the sweep alone.
    if (characters == 0) return false;
    Engine::Collider* touched = nullptr;
    Engine::Vector3 touchedPoint;
    float nearest = 0.0f;
    for (Engine::Collider* collider :
         Engine::Physics::OverlapSphere(position, radius, characters, Engine::QueryTriggerInteraction::Ignore)) {
        // A collider on a character layer with no character behind it is no candidate here, and
        // cannot hide a real one that is farther off.
        if (!internal::CharacterOf(collider)) continue;
        Engine::Transform* t = collider->GetTransform();
        const Engine::Vector3 point = Engine::Physics::ClosestPoint(position, collider, t->Position(), t->Rotation());
        const float distance = (point - position).SqrMagnitude();
        // The first candidate gets in through the null check, since no squared distance is below
        // the starting 0. On equal distances the earlier collider stays. Squared lengths order the
        // same way as lengths, so no root is needed.
        if (!touched || distance < nearest) {
            touched = collider;
            touchedPoint = point;
            nearest = distance;
        }
    }
    if (!touched) return false;
    hit = Engine::RaycastHit{};
    hit.collider = touched;
    hit.point = touchedPoint;
    // An overlap has no surface normal, so the reverse of the flight stands in for it: a step of
    // (0, 0, 2) gives (0, 0, -1). A step of no length has no direction and gives zero.
    hit.normal = way.SqrMagnitude() > 0.0f ? -way.Normalized() : Engine::Vector3::zero;
    hit.rigidbody = touched->AttachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->GetTransform() : touched->GetTransform();
    return true;
}

void BulletIceNeedleBehaviour::OnCustomCollisionEnter(const Engine::RaycastHit& hit)
{
    if (!hit.collider) return;
    if (ICharacterManager* enemy = internal::CharacterOf(hit.collider)) {
        EnemyCollision(enemy, hit);
        Engine::GameObject* root = enemy->Root();
        // The root is the parent, so the needle moves along with the enemy. Without a root it
        // stays in the world at the hit point.
        SetBulletToCollisionPointAndDestroy(root ? root->GetTransform() : nullptr, hit);
        return;
    }
    SetBulletToCollisionPointAndDestroy(nullptr, hit);
    ShowSurfaceFx(hit);
}

void BulletIceNeedleBehaviour::EnemyCollision(ICharacterManager* enemy, const Engine::RaycastHit& hit)
{
    // Without the event service no damage is sent, but the buffs and the effect still follow.
    if (eventService) {
        BulletData* data = bulletData.Get();
        eventService->CharacterEvents().DamageCharacter(internal::MakeHit(CharacterManager(), enemy, damage, isCritical,
                                                                          GetTransform()->Forward(),
                                                                          data ? data->pushParameters : nullptr,
                                                                          GetGameObject()));
    }
    ApplyBuffs(enemy);
    ShowDestroyFx(enemy, hit);
}

void BulletIceNeedleBehaviour::ApplyBuffs(ICharacterManager* enemy)
{
    // The hit may have killed and removed the enemy's handler's holder; a copy of the list
    // keeps the walk safe if a buff's application changes ours.
    const auto carried = buffs;
    IBuffsHandler* handler = enemy->BuffsHandler();
    if (!handler) return;
    for (const auto& buff : carried)
        if (buff) handler->AddBuff(CharacterManager(), buff);
}

void BulletIceNeedleBehaviour::ShowDestroyFx(ICharacterManager* enemy, const Engine::RaycastHit& hit)
{
    if (!vfxService || destroyVfxName.empty()) return;
    Engine::GameObject* root = enemy->Root();
    Engine::GameObject* fx = vfxService->PlayVFX(destroyVfxName, root ? root->GetTransform() : nullptr, hit.point);
    if (!fx) return;
    Engine::Transform* t = fx->GetTransform();
    const Engine::Vector3 facing = DirectionFunc();
    // A zero direction has no look rotation, so the effect then keeps the one it was created with.
    if (facing.SqrMagnitude() > 0.0f) t->SetRotation(Engine::Quaternion::LookRotation(facing, Engine::Vector3::up));
    BulletData* data = bulletData.Get();
    // The offset is in the effect's own axes, so it has to follow the rotation: (0, 0, 0.5) moves
    // it half a unit along the flight direction.
    if (data) t->Translate(data->penetrationDestroyOffset, Engine::Space::Self);
}

void BulletIceNeedleBehaviour::SetBulletToCollisionPointAndDestroy(Engine::Transform* parent,
                                                                   const Engine::RaycastHit& hit)
{
    Engine::Transform* t = GetTransform();
    t->SetPosition(hit.point);
    // Applied along the needle's own axes while it still has its flight rotation, which sets how
    // deep it sits; the parent comes last and takes over the finished pose.
    if (BulletData* data = bulletData.Get()) t->Translate(data->penetrationOffset, Engine::Space::Self);
    t->SetParent(parent, true);
    DestroyBulletAfterDelay();
}

void BulletIceNeedleBehaviour::ShowSurfaceFx(const Engine::RaycastHit& hit)
{
    BulletData* data = bulletData.Get();
    if (!vfxService || !data || data->surfaceHitFx.empty()) return;
    Engine::GameObject* fx = vfxService->PlayVFX(data->surfaceHitFx, nullptr, hit.point);
    // Turns the effect's forward axis onto the normal so that it points out of the surface.
    if (fx && hit.normal.SqrMagnitude() > 0.0f)
        fx->GetTransform()->SetRotation(Engine::Quaternion::FromToRotation(Engine::Vector3::forward, hit.normal));
}

void BulletIceNeedleBehaviour::DestroyBulletAfterDelay()
{
    BulletData* data = bulletData.Get();
    const float delay = data ? data->destroyDelaySeconds : 3.0f;
    // The callback gets the bullet as an argument and captures nothing. The link below ties the
    // waiting call to the needle's object, so the call does not outlive it.
    auto call = Engine::Tweens::DelayedCall(delay, ForThisLaunch([](BulletFlyBehaviour& bullet) { bullet.TurnObjectOff(); }),
                                            false);
    call->SetLink(GetGameObject());
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletIceNeedleBehaviour, "Brimrock.Bullets", .Base<Brimrock::Combat::BulletFlyBehaviour>())
