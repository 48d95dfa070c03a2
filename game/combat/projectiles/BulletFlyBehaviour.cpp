/*
 * Flies one pooled projectile per launch, from its start to a hit or the end of its range, then
 * hands the object back to the pool. A launch takes two calls in order: Initialize sets start,
 * range, layers and characters, then SetStats adds direction, height curve and aim and checks for
 * a target at the start. After that FixedUpdate moves the projectile, sweeps a sphere and sends a
 * hit on to ricochet, stick or a delayed return, with damage going out as an event. Because the
 * object is reused, postponed work remembers its launch number and does nothing once that number
 * has changed.
 */
#include "game/combat/projectiles/BulletFlyBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/abilities/ShieldGuard.h"
#include "game/combat/projectiles/internal/BulletHits.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/FakeShadow.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Services::LayerManager;
using internal::IsCharacterLayer;

// Below this a range is taken as this: an aim point on the launch point must not divide
// the flight by zero.
constexpr float MinRange = 1e-3f;

// Trigger volumes (pick-up radii, hazard areas, the bodies of the dead) are not in the
// way of a shot.
constexpr Engine::QueryTriggerInteraction NoTriggers = Engine::QueryTriggerInteraction::Ignore;

// A projectile's particles and trails are switched at every launch, hit and return: the
// lists of them are lent, not made.
template <class T>
Engine::BufferLender<std::vector<T*>>& Lists()
{
    static Engine::BufferLender<std::vector<T*>> lists;
    return lists;
}

void PlayParticles(Engine::GameObject* object, bool play)
{
    if (!object) return;
    auto found = Lists<Engine::ParticleSystem>().Borrow();
    object->GetComponentsInChildren(*found, true);
    for (Engine::ParticleSystem* particles : *found) {
        if (play)
            particles->Play();
        else
            particles->Stop();
    }
}

ICharacterManager* CharacterOf(const Engine::RaycastHit& hit) { return internal::CharacterOf(hit.collider); }

} // namespace

// ---------------------------------------------------------------- trails

void BulletFlyBehaviour::EnableTrails(Engine::GameObject* object, bool enable)
{
    if (!object) return;
    auto trails = Lists<Engine::TrailRenderer>().Borrow();
    object->GetComponentsInChildren(*trails, true);
    for (Engine::TrailRenderer* trail : *trails) trail->SetEnabled(enable);
}

// Drops the trail points already laid. Without it a reused object could draw a streak from where
// its last flight ended to its new start.
void BulletFlyBehaviour::ClearTrails(Engine::GameObject* object)
{
    if (!object) return;
    auto trails = Lists<Engine::TrailRenderer>().Borrow();
    object->GetComponentsInChildren(*trails, true);
    for (Engine::TrailRenderer* trail : *trails) trail->Clear();
}

// ---------------------------------------------------------------- characters by handle

ICharacterManager* BulletFlyBehaviour::CharacterRef::Get() const { return manager && root.Get() ? manager : nullptr; }

// Keeps the raw interface pointer beside a handle to the character's root object. Get hands out
// the pointer only while the handle still resolves, so a character destroyed during the flight
// reads as null. The two fields must change together, and a null value clears both.
void BulletFlyBehaviour::CharacterRef::Set(ICharacterManager* value)
{
    manager = value;
    root = value ? value->Root() : nullptr;
}

ICharacterManager* BulletFlyBehaviour::EnemyCharacterManager() const { return enemy_.Get(); }
ICharacterManager* BulletFlyBehaviour::CharacterManager() const { return shooter_.Get(); }

// ---------------------------------------------------------------- launch

void BulletFlyBehaviour::Awake()
{
    bulletData = GetComponent<BulletData>();
    auto& hub = Services::ServicesHub::Instance();
    eventService = hub.EventsService();
    auto vfx = hub.VfxService();
    vfxService = vfx.get();
    shadow = GetComponentInChildren<Helpers::FakeShadow>(true);
    // A launch puts off a return or two; room for them comes with the pooled copy, and so
    // do the target kinds, the characters a launch passes through (a nova's dead
    // character) and the controller of a launch that may stick.
    destroyActions_.reserve(2);
    pierceableTypes.reserve(3);
    ignoreCharacterCollisions.reserve(2);
    // A launch copies its skill's flight and speed curves into these; the content's
    // longest has four keys.
    curve.Reserve(4);
    speedCurve.Reserve(4);
    // Built ahead but kept apart from pierceController, because SetStats and HandleBulletCollision
    // take a non-null pierceController as the sign of a projectile that has had pierceable types.
    restingPierceController_ = MakePierceController();
}

// The release callback captures a handle instead of the bare pointer, so a controller that
// outlives this component calls back into nothing.
std::shared_ptr<BulletPierceController> BulletFlyBehaviour::MakePierceController()
{
    BulletData* data = bulletData.Get();
    Engine::Handle<BulletFlyBehaviour> self(this);
    return std::make_shared<BulletPierceController>(data ? data->pierceDepth : Engine::Vector2(), this, [self] {
        if (BulletFlyBehaviour* bullet = self.Get()) bullet->TurnObjectOff();
    });
}

// The object must already stand at its launch position, since startPos is read from the transform
// here and the height curve is measured from it for the whole flight. SetStats has to follow: the
// aim fields still hold the values of the launch before.
void BulletFlyBehaviour::Initialize(ICharacterManager* characterManager, ICharacterManager* enemyCharacterManager,
                                    int currentLayer, const std::string& /*destroyVfxName*/, float speed,
                                    float distanceToAim, float range, const Engine::AnimationCurve& newSpeedCurve,
                                    bool ricochet, bool goThrough, const CharacterList* ignoreList)
{
    // Comes first so that calls still pending from the previous use of this object no longer match
    // the launch number and cannot end the new flight.
    NextLaunch();
    PlayParticles(GetGameObject(), true);
    canGoThrough = goThrough;
    bulletSpeed = speed;
    bulletRange = range;
    speedCurve = newSpeedCurve;
    distanceToTarget = distanceToAim;
    canRicochet = ricochet;
    currentWallsTouched = 0;
    straightOnly_ = false;
    // A pause belongs to the launch that asked for it (the pooled object comes back).
    isPaused = false;
    BulletData* data = bulletData.Get();
    destroyVfxName = data ? data->projectileDestroyVfx : std::string();
    clampYPos_ = !data || data->shouldClampYPos;
    castRadius_ = data ? data->bulletRadius : 0.4f;
    // Starts one step ahead rather than at zero, because GetNextPosition places the projectile at
    // currentDistance before MoveStep adds to it. At speed 20 and a fixed step of 0.02 the first
    // move aims at distance 0.4 instead of at the start point itself.
    currentDistance = Engine::Time::FixedDeltaTime() * bulletSpeed;
    startPos = GetTransform()->Position();
    wasDestroyed = false;
    collisionHit.reset();
    const std::string currentLayerName = Engine::LayerMask::LayerToName(currentLayer);
    // Of the character layers only the one passed in joins the mask, so the sweeps can meet
    // characters of that layer and the scenery but not the others.
    layerMask = Engine::LayerMask::GetMask(LayerManager::Default, LayerManager::HighObstacle, LayerManager::MapObject,
                                           currentLayerName);
    enemy_.Set(enemyCharacterManager);
    shooter_.Set(characterManager);
    // Assigned in place: the list keeps its room from one launch to the next.
    if (ignoreList)
        ignoreCharacterCollisions.assign(ignoreList->begin(), ignoreList->end());
    else
        ignoreCharacterCollisions.clear();
    if (Helpers::FakeShadow* s = shadow.Get()) s->Reset();
    KeepRange();
}

void BulletFlyBehaviour::SetStats(const Engine::Vector3& newDirection, const Engine::AnimationCurve& newCurve,
                                  bool newAimAtRange, bool newAimAtPlayer, int newDamage, bool newIsCritical,
                                  const std::vector<Skills::BulletPierceTargetType>& newPierceableTypes,
                                  std::optional<Engine::Vector3> newTargetPosition)
{
    BulletData* data = bulletData.Get();
    direction = newDirection;
    // A direction pointing straight up or down becomes zero here, and FixedUpdate then ends the
    // flight on its first unpaused step.
    if (!data || data->shouldClampYPos) direction.y = 0.0f;
    damage = newDamage;
    curve = newCurve;
    pierceableTypes = newPierceableTypes;
    isCritical = newIsCritical;
    aimAtRange = newAimAtRange;
    aimAtPlayer = newAimAtPlayer;
    targetPosition = newTargetPosition;
    // The prepared controller is moved into place the first time a launch has pierceable types and
    // stays there for later launches. A later launch without such types still cannot stick,
    // because CheckTargetPierceAvailability finds nothing in the empty list.
    if (!pierceableTypes.empty() && !pierceController)
        pierceController = restingPierceController_ ? std::move(restingPierceController_) : MakePierceController();
    EnableTrails(GetGameObject(), true);
    PlayParticles(GetGameObject(), true);
    if (pierceController) pierceController->Reset();
    startAimPoint = targetPosition ? *targetPosition : startPos + direction * distanceToTarget;
    // Repeated here because the range depends on the aim flags and startAimPoint, which were stale
    // when Initialize called it. It has to stay below both.
    KeepRange();
    // The aim point is stored relative to the enemy. With the enemy at (5, 0, 0) and the aim at
    // (5, 1, 0) the offset is (0, 1, 0), so when the enemy walks to (7, 0, 2) an aimAtPlayer shot
    // heads for (7, 1, 2).
    if (ICharacterManager* enemy = enemy_.Get()) transformAimOffset = startAimPoint - enemy->Root()->GetTransform()->Position();
    lastDirection = DirectionFunc();
    SetStartDirection();
    lastHasCurveData = true;
    // Last, because a hit found here is handled at once and needs the damage, pierce types and
    // direction set above.
    CheckNearbyTargets();
}

// Takes the offset anew from the original aim point, so the aim does not jump at the moment of the
// switch and only follows the new enemy from there. With null the shot keeps flying at
// startAimPoint.
void BulletFlyBehaviour::ReInitTarget(ICharacterManager* enemyCharacterManager)
{
    enemy_.Set(enemyCharacterManager);
    if (ICharacterManager* enemy = enemy_.Get()) transformAimOffset = startAimPoint - enemy->Root()->GetTransform()->Position();
    SetStartDirection();
}

// ---------------------------------------------------------------- reads

Engine::Vector3 BulletFlyBehaviour::GetAimPoint() const
{
    if (aimAtPlayer) {
        if (ICharacterManager* enemy = enemy_.Get()) return enemy->Root()->GetTransform()->Position() + transformAimOffset;
    }
    return startAimPoint;
}

float BulletFlyBehaviour::RangeNow() const
{
    // This is the length the height curve is stretched over, not where the flight ends;
    // FixedUpdate checks bulletRange for that.
    const float range = aimAtRange ? bulletRange : Engine::Vector3::Distance(startPos, GetAimPoint());
    return std::max(range, MinRange);
}

void BulletFlyBehaviour::KeepRange()
{
    // Only a shot that follows a character and takes its range from the aim point has a range that
    // changes in flight. For the others the value is computed once and must be refreshed here
    // whenever startPos, bulletRange or the aim changes.
    rangeSteady_ = aimAtRange || !aimAtPlayer;
    steadyRange_ = rangeSteady_ ? RangeNow() : 0.0f;
}

float BulletFlyBehaviour::GetBulletRange() const { return rangeSteady_ ? steadyRange_ : RangeNow(); }

float BulletFlyBehaviour::Progress() const { return currentDistance / GetBulletRange(); }

Engine::Vector3 BulletFlyBehaviour::DirectionFunc() const
{
    if (!aimAtPlayer) return direction;
    Engine::Vector3 toAim = GetAimPoint() - startPos;
    // Flattened before normalizing, so the result still has length one and a horizontal shot
    // covers its full distance per step even when the aim point is higher or lower.
    if (clampYPos_) toAim.y = 0.0f;
    return toAim.Normalized();
}

// ---------------------------------------------------------------- flight

float BulletFlyBehaviour::GetDistanceToMove(float progress) const
{
    // The lower bound keeps the projectile creeping on where the speed curve is zero or negative.
    // Otherwise currentDistance would stop growing and the flight would never reach its range.
    const float speed = std::clamp(speedCurve.Evaluate(progress) * bulletSpeed, 0.01f, std::numeric_limits<float>::max());
    return speed * Engine::Time::FixedDeltaTime();
}

Engine::Vector3 BulletFlyBehaviour::GetCurvedPosition(float distance, float range) const
{
    // Height is a fraction of the range. With a range of 8 and a curve value of 0.25 at the
    // middle, the projectile is 2 above the line at distance 4.
    return startPos + DirectionFunc() * distance + Engine::Vector3::up * (range * curve.Evaluate(distance / range));
}

// While the curve lasts, the position comes from startPos and currentDistance alone, and
// currentPosition and distanceToMove are not used. Past the last key, or after a ricochet, it
// steps on from currentPosition. The method also writes lastDirection and lastHasCurveData, so a
// caller that only wants to look ahead must restore them, as SetStartDirection does.
Engine::Vector3 BulletFlyBehaviour::GetNextPosition(const Engine::Vector3& currentPosition, float distanceToMove,
                                                    float range)
{
    // A curve without keys ends at distance zero: the shot flies straight from the start.
    const float lastKey = curve.Length() > 0 ? curve.Keys().back().time : 0.0f;
    const float curveEnd = lastKey * range;
    if (!straightOnly_ && currentDistance <= curveEnd && curve.Length() > 0) {
        lastHasCurveData = true;
        return GetCurvedPosition(currentDistance, range);
    }
    // Runs on the first step past the curve only. With a range of 10 and a last key at 1, the exit
    // direction is the line from distance 9 to distance 10; if those points coincide, for instance
    // with no keys at all, the plain flight direction is used.
    if (lastHasCurveData && !straightOnly_) {
        const Engine::Vector3 tangent = GetCurvedPosition(curveEnd, range) - GetCurvedPosition(0.9f * curveEnd, range);
        lastDirection = tangent.SqrMagnitude() > 0.0f ? tangent : DirectionFunc();
    }
    lastHasCurveData = false;
    return currentPosition + lastDirection.Normalized() * distanceToMove;
}

void BulletFlyBehaviour::SetStartDirection()
{
    // The step the flight would take, without taking it.
    const Engine::Vector3 savedDirection = lastDirection;
    const bool savedCurve = lastHasCurveData;
    Engine::Transform* transform = GetTransform();
    const Engine::Vector3 position = transform->Position();
    const float range = GetBulletRange();
    const Engine::Vector3 next = GetNextPosition(position, GetDistanceToMove(currentDistance / range), range);
    lastDirection = savedDirection;
    lastHasCurveData = savedCurve;
    const Engine::Vector3 facing = next - position;
    // A zero step has no direction to look along, so the old rotation is kept.
    if (facing.SqrMagnitude() > 0.0f) transform->SetRotation(Engine::Quaternion::LookRotation(facing, Engine::Vector3::up));
}

void BulletFlyBehaviour::FixedUpdate()
{
    // A paused projectile stays in place but keeps turning towards its next step, so one that
    // follows a character goes on facing it.
    if (isPaused) {
        SetStartDirection();
        return;
    }
    // A recorded hit or an ended flight stops all movement here, while the object itself stays
    // active until its delayed return or its release from the target.
    if (CheckHasCollision() || wasDestroyed) return;
    Engine::Transform* transform = GetTransform();
    if (direction.SqrMagnitude() == 0.0f) {
        // Nowhere to fly: the flight ends where it is.
        wasDestroyed = true;
        ShowDestroyVfx(transform->Position(), [this] { TurnObjectOff(); });
        return;
    }
    // Compared with bulletRange, not with the range of the curve. A shot with bulletRange 12 aimed
    // at a point 8 away runs its curve over 8 and then flies on to 12.
    if (currentDistance >= bulletRange) {
        wasDestroyed = true;
        OnFinishDistance();
        return;
    }
    const float range = GetBulletRange();
    const float progress = currentDistance / range;
    Engine::Vector3 prev;
    Engine::Vector3 next;
    MoveStep(progress, range, prev, next);

    Engine::RaycastHit hit;
    if (!HasCollision(prev, next, progress, hit)) return;
    if (IsPassedThrough(hit)) return; // not a hit: the projectile flies on
    // Tried before the hit is recorded, since a recorded hit would stop the flight. The second
    // argument is the centre of the swept sphere at contact, measured along whichever way the
    // successful cast went, so the projectile bounces from beside the wall and not from inside it.
    if (TryRicochet(hit, castOrigin_ + castWay_.Normalized() * hit.distance)) return;
    // A shot that goes through leaves no record, so the next step moves on and can meet further
    // targets.
    if (!canGoThrough) collisionHit = hit;
    OnCustomCollisionEnter(hit);
}

void BulletFlyBehaviour::MoveStep(float progress, float range, Engine::Vector3& prev, Engine::Vector3& next)
{
    Engine::Transform* transform = GetTransform();
    // The step is worked out from the progress before the move, and currentDistance grows only
    // after GetNextPosition has used it. Swapping the two would skip the first piece of the curve.
    const float step = GetDistanceToMove(progress);
    prev = transform->Position();
    next = GetNextPosition(prev, step, range);
    currentDistance += step;
    lastDirection = next - prev;
    if (clampYPos_) lastDirection.y = 0.0f;
    const Engine::Vector3 moved = next - prev;
    if (moved.SqrMagnitude() > 0.0f)
        MoveFacing(*transform, next, moved);
    else
        transform->SetPosition(next);
    OnAfterMove();
}

// Skips the rotation when nothing that determines it has changed: the same movement, the same
// parent in the same pose, and a local rotation nobody has touched since. A straight flight often
// repeats the same step, so only its position needs writing.
void BulletFlyBehaviour::MoveFacing(Engine::Transform& transform, const Engine::Vector3& next,
                                    const Engine::Vector3& moved)
{
    // The serial is read only when the parent is the one remembered, so alive; a new
    // transform at the old one's address has a serial of its own.
    const Engine::Transform* parent = transform.Parent();
    if (std::memcmp(&moved, &facingMoved_, sizeof moved) == 0 && parent == facingParent_ &&
        (!parent || parent->PoseSerial() == facingParentSerial_) &&
        std::memcmp(&transform.LocalRotation(), &facingLocal_, sizeof facingLocal_) == 0) {
        transform.SetPosition(next);
        return;
    }
    transform.SetPositionAndRotation(next, LookAlong(moved));
    facingMoved_ = moved;
    // Read back after the write, because the check above compares against what the transform
    // holds, which under a parent is not the world rotation that was set.
    facingLocal_ = transform.LocalRotation();
    facingParent_ = parent;
    facingParentSerial_ = parent ? parent->PoseSerial() : 0;
}

// A small ring of recent results: when no entry matches, the oldest slot is overwritten. The
// returned reference points into that ring, so use it before the next call.
const Engine::Quaternion& BulletFlyBehaviour::LookAlong(const Engine::Vector3& moved)
{
    // Compared bit for bit: a zero's sign can turn the rotation.
    for (const Look& look : looks_)
        if (std::memcmp(&moved, &look.moved, sizeof moved) == 0) return look.rotation;
    Look& look = looks_[nextLook_];
    nextLook_ = static_cast<std::uint8_t>((nextLook_ + 1) % looks_.size());
    look = {moved, Engine::Quaternion::LookRotation(moved, Engine::Vector3::up)};
    return look.rotation;
}

bool BulletFlyBehaviour::HasCollision(const Engine::Vector3& prevPosition, const Engine::Vector3& nextPosition,
                                      float progress, Engine::RaycastHit& hit)
{
    const Engine::Vector3 way = nextPosition - prevPosition;
    // Sweeps twice the step, so it also covers the ground of the next one. A step of 0.4 is
    // checked over 0.8, and a wall just ahead is met before the projectile enters it.
    const float length = 2.0f * way.Magnitude();
    castOrigin_ = prevPosition;
    if (progress > collisionCheckDoubleProgress) {
        // Late in the flight the ground behind is checked first. castWay_ has to be turned round
        // too, because FixedUpdate rebuilds the contact centre from it.
        castWay_ = -way;
        if (Engine::Physics::SphereCast(prevPosition, castRadius_, castWay_, hit, length, layerMask, NoTriggers))
            return true;
    }
    castWay_ = way;
    return Engine::Physics::SphereCast(prevPosition, castRadius_, way, hit, length, layerMask, NoTriggers);
}

// Looks from one unit behind the start up to the start, which the forward sweep does not cover. A
// launch at x = 5 along +x checks from x = 4 to x = 5, so a target standing right against the
// shooter is still met.
void BulletFlyBehaviour::CheckNearbyTargets()
{
    Engine::Transform* transform = GetTransform();
    const Engine::Vector3 from = transform->Position() - direction * 1.0f;
    // Lent: a hit handled here can launch another projectile, which looks around too.
    static Engine::BufferLender<std::vector<Engine::RaycastHit>> hitLists;
    auto hits = hitLists.Borrow();
    Engine::Physics::SphereCastAll(*hits, from, 0.1f, direction, 1.0f, layerMask, NoTriggers);
    for (const Engine::RaycastHit& hit : *hits) {
        if (hit.point == Engine::Vector3::zero) continue;
        // Recorded as a hit in flight is, so a character met at launch is not hit again
        // by the first step.
        if (IsPassedThrough(hit)) return;
        // A wall the shot will bounce off is not recorded, because the record would stop the
        // flight after the bounce.
        if (!canGoThrough && !WouldRicochet(hit)) collisionHit = hit;
        OnCustomCollisionEnter(hit);
        return;
    }
}

bool BulletFlyBehaviour::IsPassedThrough(const Engine::RaycastHit& hit) const
{
    if (!hit.collider) return true;
    Engine::GameObject* object = hit.collider->GetGameObject();
    // The shield is asked about before the layer, so it blocks the shot even when its object lies
    // on a character layer.
    if (object->GetComponent<ShieldGuard>() || !IsCharacterLayer(object->Layer())) return false;
    // A character's layer without a character, or a character the shot never hits.
    ICharacterManager* character = CharacterOf(hit);
    return !character || std::find(ignoreCharacterCollisions.begin(), ignoreCharacterCollisions.end(), character) !=
                             ignoreCharacterCollisions.end();
}

// Changes nothing, so CheckNearbyTargets can ask in advance. With maxWalls at 3 the first three
// walls turn the shot and the fourth ends it.
bool BulletFlyBehaviour::WouldRicochet(const Engine::RaycastHit& hit) const
{
    BulletData* data = bulletData.Get();
    if (!canRicochet || !data || currentWallsTouched >= data->maxWalls || !hit.collider) return false;
    Engine::GameObject* object = hit.collider->GetGameObject();
    return !object->GetComponent<ShieldGuard>() && !IsCharacterLayer(object->Layer());
}

bool BulletFlyBehaviour::TryRicochet(const Engine::RaycastHit& hit, const Engine::Vector3& contactCentre)
{
    if (!WouldRicochet(hit)) return false;
    BulletData* data = bulletData.Get();
    // A direction of (0.6, 0, 0.8) meeting a wall with normal (-1, 0, 0) becomes (-0.6, 0, 0.8).
    // currentDistance is left alone, so a bounce uses up the same range and does not extend the
    // flight.
    direction = Engine::Vector3::Reflect(direction, hit.normal).Normalized();
    if (data->shouldClampYPos) {
        direction.y = 0.0f;
        direction = direction.Normalized();
    }
    ++currentWallsTouched;
    // From the contact on, straight along the reflection.
    straightOnly_ = true;
    lastDirection = direction;
    lastHasCurveData = false;
    Engine::Transform* transform = GetTransform();
    // A steep surface can turn a flat shot straight up, and flattening then leaves no direction.
    // The projectile stays where it is and FixedUpdate ends the flight on the next step.
    if (direction.SqrMagnitude() > 0.0f)
        transform->SetPositionAndRotation(contactCentre, Engine::Quaternion::LookRotation(direction, Engine::Vector3::up));
    return true;
}

// ---------------------------------------------------------------- hits

void BulletFlyBehaviour::OnCustomCollisionEnter(const Engine::RaycastHit& hit)
{
    if (!hit.collider) return;
    Engine::GameObject* object = hit.collider->GetGameObject();
    if (object->GetComponent<ShieldGuard>()) {
        ShowDestroyVfx(hit.point, [this] { TurnObjectOff(); });
        return;
    }
    const int layer = object->Layer();
    if (!IsCharacterLayer(layer)) {
        // For hits in flight FixedUpdate has already tried this, so it matters for hits found at
        // launch. These have no swept centre worked out and bounce from the contact point.
        if (TryRicochet(hit, hit.point)) return;
        if ((layer == LayerManager::HighObstacleLayer() || layer == LayerManager::MapObjectLayer()) && eventService)
            eventService->LevelEvents().DoHitObstacle(object->GetTransform());
        HandleBulletCollision(TargetType::Environment, object->GetTransform(), object->GetTransform()->Position(),
                              hit.point, direction, true);
        return;
    }
    ICharacterManager* target = CharacterOf(hit);
    if (!target) return;
    if (std::find(ignoreCharacterCollisions.begin(), ignoreCharacterCollisions.end(), target) !=
        ignoreCharacterCollisions.end())
        return;
    // A shot that goes through skips the sticking and the return and only deals its damage below.
    if (!canGoThrough) {
        Character::ISkinHandler* skin = target->SkinHandler();
        Engine::Collider* targetCollider = skin ? skin->HitCollider() : nullptr;
        Engine::Transform* centre = skin ? skin->CharacterCenter() : nullptr;
        HandleBulletCollision(TargetType::Character, targetCollider ? targetCollider->GetTransform() : object->GetTransform(),
                              centre ? centre->Position() : object->GetTransform()->Position(), hit.point, direction, true);
        // A hero hit asks for the timed return even when the projectile has stuck, since
        // HandleBulletCollision starts its own timer for a stuck projectile only on scenery.
        if (target->IsHero()) ShowDestroyVfx(hit.point, [this] { TurnObjectOff(); });
    }
    if (!eventService) return;
    BulletData* data = bulletData.Get();
    // Sent even when the shooter no longer exists; the source is then null. The object is still
    // active at this point because its return was only scheduled, so its transform and game object
    // can go into the record.
    eventService->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
        dynamic_cast<Engine::Object*>(CharacterManager()), target, damage, isCritical, GetTransform()->Forward(),
        data ? data->pushParameters : nullptr, GetGameObject(), Services::Events::DamageType::None, false));
}

void BulletFlyBehaviour::HandleBulletCollision(TargetType targetType, Engine::Transform* target,
                                               const Engine::Vector3& targetPosition,
                                               const Engine::Vector3& collisionPoint,
                                               const Engine::Vector3& movementDirection, bool shouldShowVfx)
{
    if (pierceController && CheckTargetPierceAvailability(targetType, target)) {
        // Stops the flight before the controller takes over, otherwise the next physics step would
        // move the stuck projectile on.
        ClearObject();
        if (targetType == TargetType::Environment) {
            // Wall-stuck projectiles hang under the level and share one table entry.
            auto levels = Services::ServicesHub::Instance().LevelService();
            Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
            if (level) target = level->GetTransform();
        }
        // The cast relies on both enumerations giving the same numbers to the same kinds of
        // target, so a change to one needs the same change to the other.
        pierceController->Initialize(static_cast<Skills::BulletPierceTargetType>(targetType), target, targetPosition,
                                     direction, movementDirection, collisionPoint);
        if (targetType == TargetType::Environment) DelayedDestroyAction();
    } else if (shouldShowVfx) {
        ShowDestroyVfx(collisionPoint, [this] { TurnObjectOff(); });
    } else {
        TurnObjectOff();
    }
    EnableTrails(GetGameObject(), false);
    PlayParticles(GetGameObject(), false);
}

bool BulletFlyBehaviour::CheckTargetPierceAvailability(TargetType targetType, Engine::Transform* target) const
{
    const auto has = [this](Skills::BulletPierceTargetType type) {
        return std::find(pierceableTypes.begin(), pierceableTypes.end(), type) != pierceableTypes.end();
    };
    // Scenery only has to be in the list. A character must also have a record that permits
    // piercing, and one without a record counts as not pierceable.
    if (targetType != TargetType::Character) return has(Skills::BulletPierceTargetType::Environment);
    if (!has(Skills::BulletPierceTargetType::Character) || !target) return false;
    auto* character = target->GetGameObject()->GetComponentInParent<ICharacterManager>(true);
    auto info = character ? character->CharacterInfo() : nullptr;
    return info && info->IsPiercealble();
}

// With the fallback times a projectile stuck in a wall waits 1 second, sinks for 4 and is released
// 5 seconds after the hit.
void BulletFlyBehaviour::DelayedDestroyAction()
{
    auto timings = Data::DataHub::Instance().GameTimings();
    const float delay = timings ? timings->enemiesDestroyDelay : 1.0f;
    const float sinking = timings ? timings->enemiesDeathAnimDuration : 4.0f;
    // Arrows stick in walls all through a fight: the calls hold only what a callback keeps
    // without the heap, and the guard drops them once this component is gone, so `this` is
    // never reached after that.
    auto call = Engine::Tweens::DelayedCall(
        delay, [this, launch = static_cast<std::uint32_t>(launch_), sinking] { SinkStuck(launch, sinking); }, false);
    call->SetLink(GetGameObject());
    call->SetGuard(this);
}

// The launch number is checked here and again when the sinking ends, since the object may return
// to the pool and be launched anew in either wait. Both sides are cut to 32 bits so that they
// compare alike.
void BulletFlyBehaviour::SinkStuck(std::uint32_t launch, float sinking)
{
    if (static_cast<std::uint32_t>(launch_) != launch) return;
    Engine::Transform* transform = GetTransform();
    auto move = Engine::TransformTweens::MoveY(transform, transform->Position().y - 3.0f, sinking);
    // Linked to the object that holds this component: no completion once either is gone.
    move->SetLink(GetGameObject());
    move->OnComplete([this, launch] {
        if (static_cast<std::uint32_t>(launch_) == launch && pierceController) pierceController->ReleaseBullet();
    });
}

void BulletFlyBehaviour::OnFinishDistance()
{
    ShowDestroyVfx(GetTransform()->Position(), [this] { TurnObjectOff(); });
}

// Wraps an action for later use. It runs only if the component still exists and is still on the
// launch that was current when the wrapper was made.
std::function<void()> BulletFlyBehaviour::ForThisLaunch(std::function<void(BulletFlyBehaviour&)> action)
{
    Engine::Handle<BulletFlyBehaviour> self(this);
    return [self, launch = launch_, action = std::move(action)] {
        BulletFlyBehaviour* bullet = self.Get();
        if (bullet && bullet->launch_ == launch) action(*bullet);
    };
}

Engine::Transform* BulletFlyBehaviour::GameRoot()
{
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    return refs ? refs->gameRoot.Get() : nullptr;
}

void BulletFlyBehaviour::PlayDestroyVfx(const Engine::Vector3& hitPosition)
{
    if (vfxService && !destroyVfxName.empty())
        vfxService->PlayVFX(destroyVfxName, GameRoot(), hitPosition, Engine::Quaternion::identity, 0.2f, true, true);
}

// Turns by one fixed step's share, so it has to run once per physics step. With speedRotate 700
// and a step of 0.02 the axis is scaled by 14, and (-1, 0.5, 0) gives (-14, 7, 0).
void BulletFlyBehaviour::SpinView()
{
    BulletData* data = bulletData.Get();
    Engine::Transform* view = data ? data->view.Get() : nullptr;
    if (view) view->Rotate(data->rotateAxis * (Engine::Time::FixedDeltaTime() * data->speedRotate), Engine::Space::Self);
}

// The effect plays at once and only the action waits. The flight is not stopped here, so callers
// set wasDestroyed or collisionHit themselves where it should end.
void BulletFlyBehaviour::ShowDestroyVfx(const Engine::Vector3& hitPosition, std::function<void()> destroyAction)
{
    PlayDestroyVfx(hitPosition);
    BulletData* data = bulletData.Get();
    const float delay = data ? data->destroyDelaySeconds : 3.0f;
    // Every hit of every projectile comes here: the action waits in this launch's list and
    // the call holds only what a callback keeps without the heap. The guard drops the call
    // once this component is gone, so `this` is never reached after that.
    const auto slot = static_cast<std::uint32_t>(destroyActions_.size());
    // The slot stays valid because entries are never removed one by one; the list is emptied only
    // together with a change of launch number.
    destroyActions_.push_back(std::move(destroyAction));
    auto call = Engine::Tweens::DelayedCall(
        delay, [this, launch = static_cast<std::uint32_t>(launch_), slot] { RunDestroyAction(launch, slot); }, false);
    call->SetLink(GetGameObject());
    call->SetGuard(this);
}

void BulletFlyBehaviour::RunDestroyAction(std::uint32_t launch, std::uint32_t slot)
{
    // If two returns wait in slots 0 and 1 and the first puts the object away, the second arrives
    // with the old launch number and is dropped, even if the object is already flying again.
    if (static_cast<std::uint32_t>(launch_) != launch || slot >= destroyActions_.size()) return;
    // Taken out first: the action usually ends the launch, which empties the list.
    std::function<void()> action = std::move(destroyActions_[slot]);
    destroyActions_[slot] = nullptr;
    if (action) action();
}

// Called both when a launch begins and when the object goes back, so pending calls are cut off at
// either end. The number and the list must change together, or an old call could run a new
// launch's action.
void BulletFlyBehaviour::NextLaunch()
{
    ++launch_;
    destroyActions_.clear();
}

// Ends the flight but leaves the object active, which is what a projectile stuck in its target
// needs. TurnObjectOff builds on it for the actual return.
void BulletFlyBehaviour::ClearObject()
{
    wasDestroyed = true;
    if (Helpers::FakeShadow* s = shadow.Get()) s->Disable();
    ClearTrails(GetGameObject());
    PlayParticles(GetGameObject(), false);
}

void BulletFlyBehaviour::TurnObjectOff()
{
    if (!IsAlive()) {
        Corvel::CustomDebug::Log("Bullet component removed from scene");
        return;
    }
    ClearObject();
    // What was pending for this launch is over once the object is back in the pool.
    NextLaunch();
    // Comes last, after the pending work is cancelled, so that nothing from this launch is left
    // waiting when the pool hands the object out again.
    Services::SceneObjectPool::Deactivate(GetGameObject());
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletFlyBehaviour, "Brimrock.Combat")
BRIM_COMPONENT(Brimrock::Combat::BulletData, "Brimrock.Combat")
BRIM_COMPONENT(Brimrock::Combat::ShieldGuard, "Brimrock.Combat")
