/*
 * Runs a thrown explosive on top of the base projectile's flight. Initialize narrows what the
 * casts can meet and derives the mask of the side to hurt, then SetStats, which needs the base
 * launch data, puts out the ground marker and the aiming line. Each FixedUpdate either burns the
 * fuse or moves one step and casts along it. A landing starts the fuse through timerActive, and
 * when it runs out the blast publishes hit records and gives the object back at once. Marker,
 * scaler and line are held by handles and looked up anew at each use.
 */
#include "game/combat/projectiles/BulletGrenadeBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/IVfxService.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/DynamicVfxScaler.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include <algorithm>

namespace Brimrock::Combat {

namespace {

using Services::LayerManager;

// Compares layer indices, not mask bits.
bool IsLandingLayer(int layer)
{
    return layer == LayerManager::MapObjectLayer() || layer == LayerManager::HighObstacleLayer();
}

} // namespace

// The ignore list is dropped and the base gets a null one.
void BulletGrenadeBehaviour::Initialize(Character::ICharacterManager* characterManager,
                                        Character::ICharacterManager* enemyCharacterManager, int currentLayer,
                                        const std::string& destroyVfxName, float speed, float distanceToAim,
                                        float range, const Engine::AnimationCurve& newSpeedCurve, bool ricochet,
                                        bool goThrough, const CharacterList* /*ignoreCharacterCollisions*/)
{
    // The base launch runs first, so the mask assigned below is the one that stands.
    BulletFlyBehaviour::Initialize(characterManager, enemyCharacterManager, currentLayer, destroyVfxName, speed,
                                   distanceToAim, range, newSpeedCurve, ricochet, goThrough, nullptr);
    // Only obstacles and map objects stop a grenade: never characters, never the ground.
    layerMask = Engine::LayerMask::GetMask(LayerManager::HighObstacle, LayerManager::MapObject);
    // Turns a layer index into its mask bit: layer 9 gives 512. An index outside 0 to 31 gives an
    // empty mask, since shifting by it would be undefined.
    enemyMask = currentLayer >= 0 && currentLayer < 32 ? 1 << currentLayer : 0;
    // The object is pooled, so a fuse or marker from its previous launch must not carry over.
    timerActive = false;
    collisionCheckDoubleProgress = 0.8f;
    indicatorVfx = nullptr;
    damageZoneScaler = nullptr;
}

void BulletGrenadeBehaviour::SetStats(const Engine::Vector3& newDirection, const Engine::AnimationCurve& newCurve,
                                      bool newAimAtRange, bool newAimAtPlayer, int newDamage, bool newIsCritical,
                                      const std::vector<Skills::BulletPierceTargetType>& newPierceableTypes,
                                      std::optional<Engine::Vector3> newTargetPosition)
{
    BulletFlyBehaviour::SetStats(newDirection, newCurve, newAimAtRange, newAimAtPlayer, newDamage, newIsCritical,
                                 newPierceableTypes, newTargetPosition);
    // Read after the base SetStats, which may change the start aim point.
    const Engine::Vector3 landing = newTargetPosition ? *newTargetPosition : StartAimPoint();
    BulletData* data = bulletData.Get();
    if (data && vfxService) {
        Engine::Vector3 ground = landing;
        // The marker lies at height zero whatever the landing height: a landing at (2, 1.5, 7) is
        // marked at (2, 0, 7). The line below still ends at the full landing point.
        ground.y = 0.0f;
        if (Engine::GameObject* marker =
                vfxService->PlayVFX(data->placeIndicatorVfx, GameRoot(), ground, std::nullopt, std::nullopt, true, true)) {
            damageZoneScaler = marker->GetComponentInChildren<Helpers::DynamicVfxScaler>(true);
            indicatorVfx = marker->GetComponentInChildren<Data::VfxRegulator>(true);
        }
    }
    if (data && data->useLineRenderer) {
        // A line left by an earlier launch is found again here, so relaunching does not pile up
        // components.
        Engine::LineRenderer* line = GetGameObject()->GetComponentInChildren<Engine::LineRenderer>(true);
        if (!line) line = GetGameObject()->AddComponent<Engine::LineRenderer>();
        lineRenderer = line;
        line->SetPositionCount(2);
        line->SetPosition(0, GetTransform()->Position());
        line->SetPosition(1, landing);
    }
}

void BulletGrenadeBehaviour::FixedUpdate()
{
    // The fuse is tested before the pause, so a paused grenade that has landed keeps burning.
    if (timerActive) {
        // With a 0.02 step, a 0.05 fuse goes to 0.03, 0.01, then below zero, and explodes on the
        // third step after landing.
        currentTimer -= Engine::Time::FixedDeltaTime();
        if (currentTimer <= 0.0f) {
            timerActive = false;
            if (Helpers::DynamicVfxScaler* scaler = damageZoneScaler.Get()) scaler->SetSize(Engine::Vector3::zero);
            Explode();
            // With timerActive down again, this flag is what keeps a later step out of the flight
            // code.
            wasDestroyed = true;
        }
        // A burning grenade does not move.
        return;
    }
    if (isPaused) {
        SetStartDirection();
        return;
    }
    if (wasDestroyed || direction.SqrMagnitude() == 0.0f) return;
    // Checked at the start of a step, so the move that reached the range has already had its
    // collision cast.
    if (currentDistance >= bulletRange) {
        wasDestroyed = true;
        OnFinishDistance();
        return;
    }
    BulletData* data = bulletData.Get();
    if (Engine::LineRenderer* line = data && data->useLineRenderer ? lineRenderer.Get() : nullptr) {
        line->SetPosition(0, GetTransform()->Position());
        Character::ICharacterManager* aimed = aimAtPlayer ? EnemyCharacterManager() : nullptr;
        // The end follows the aimed character's root while there is one, and otherwise falls back
        // to the fixed aim point.
        line->SetPosition(1, aimed && aimed->Root() ? aimed->Root()->GetTransform()->Position() : StartAimPoint());
    }
    const float range = GetBulletRange();
    const float progress = currentDistance / range;
    if (Helpers::DynamicVfxScaler* scaler = damageZoneScaler.Get()) {
        // At 6 of a range of 12 the marker is at half size; the clamp holds it at full size if
        // progress passes one.
        const float c = std::clamp(progress, 0.0f, 1.0f);
        scaler->SetSize({c, c, c});
    }
    Engine::Vector3 prev;
    Engine::Vector3 next;
    // Fills prev and next, the stretch the cast below tests, and spins the model through
    // OnAfterMove.
    MoveStep(progress, range, prev, next);
    Engine::RaycastHit hit;
    if (HasCollision(prev, next, progress, hit)) OnCustomCollisionEnter(hit);
}

void BulletGrenadeBehaviour::OnCustomCollisionEnter(const Engine::RaycastHit& hit)
{
    // A second contact must not restart a burning fuse.
    if (timerActive || !hit.collider) return;
    BulletData* data = bulletData.Get();
    Engine::GameObject* object = hit.collider->GetGameObject();
    if (data && data->shouldExplode) {
        // A contact on another layer is ignored and the flight goes on.
        if (!IsLandingLayer(object->Layer())) return;
        if (vfxService)
            vfxService->PlayVFX(data->timerStartVfx, GetTransform(), GetTransform()->Position(), std::nullopt,
                                std::nullopt, true, true);
        timerActive = true;
        currentTimer = data->explodeTimer;
        // The marker goes at landing, but damageZoneScaler is kept because the end of the fuse
        // still sets its size to zero.
        if (Data::VfxRegulator* marker = indicatorVfx.Get()) {
            marker->Kill();
            Services::SceneObjectPool::Deactivate(marker->GetGameObject());
        }
        indicatorVfx = nullptr;
        return;
    }
    HandleBulletCollision(TargetType::Environment, object->GetTransform(), object->GetTransform()->Position(), hit.point,
                          direction, true);
}

void BulletGrenadeBehaviour::HitInBlast(int mask, bool withDamage)
{
    BulletData* data = bulletData.Get();
    const Engine::Vector3 centre = GetTransform()->Position();
    // hitDistance acts as a diameter: 5 reaches 2.5 from the centre.
    const float radius = (data ? data->hitDistance : 0.0f) / 2.0f;
    for (Engine::Collider* collider : Engine::Physics::OverlapSphere(centre, radius, mask)) {
        if (!collider || !eventService) continue;
        Engine::GameObject* object = collider->GetGameObject();
        auto* target = object->GetComponentInParent<Character::ICharacterManager>(true);
        if (!target) continue;
        Engine::Vector3 away = collider->GetTransform()->Position() - centre;
        // Flattened before normalizing so the push stays level: an offset of (3, 1, 4) becomes
        // (0.6, 0, 0.8).
        away.y = 0.0f;
        // A harmless hit is still published, with zero damage and no critical, so that its push
        // parameters reach the target.
        eventService->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
            dynamic_cast<Engine::Object*>(CharacterManager()), target, withDamage ? damage : 0,
            withDamage && isCritical, away.Normalized(), data ? data->pushParameters : nullptr, object,
            Services::Events::DamageType::None, false));
    }
}

void BulletGrenadeBehaviour::Explode()
{
    BulletData* data = bulletData.Get();
    // This setting also suppresses the ground-hit event, not just the push on the thrower's side.
    const bool skipAllies = data && data->shouldSkipPushesAllies;
    HitInBlast(enemyMask, true);
    if (!skipAllies) {
        const int own = LayerManager::GetProjectileTargetLayerByMask(enemyMask);
        HitInBlast(own >= 0 && own < 32 ? 1 << own : 0, false);
        if (eventService) eventService->LevelEvents().ProjectileGroundHit();
    }
    ShowExplodeVfx();
    // Comes last because the blast and both effects read the grenade's position. Capturing this is
    // sound since the override below runs the action before it returns.
    ShowDestroyVfx(GetTransform()->Position(), [this] { TurnObjectOff(); });
}

void BulletGrenadeBehaviour::ShowExplodeVfx()
{
    BulletData* data = bulletData.Get();
    // Made under the game root, not the grenade, which is turned off right afterwards.
    if (data && vfxService)
        vfxService->PlayVFX(data->explodeVfx, GameRoot(), GetTransform()->Position(), Engine::Quaternion::identity, 3.0f,
                            true, true);
}

// The object may already be back in the pool when this returns, so callers should finish with it
// first.
void BulletGrenadeBehaviour::ShowDestroyVfx(const Engine::Vector3& hitPosition, std::function<void()> destroyAction)
{
    PlayDestroyVfx(hitPosition);
    // A grenade does not linger after its effect.
    if (destroyAction) destroyAction();
}

void BulletGrenadeBehaviour::RotateView() { SpinView(); }

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletGrenadeBehaviour, "Brimrock.Combat", .Base<Brimrock::Combat::BulletFlyBehaviour>())
