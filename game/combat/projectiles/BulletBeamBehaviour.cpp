/*
 * Sweeps a beam from its owner across the hero group. During the charge phase FixedUpdate keeps
 * recomputing the sweep line; ActivateMainBeam then fixes it, moves the beam end along it with a
 * tween and starts the repeating damage. TurnObjectOff ends either phase and reports to the finish
 * handler. `damageDisposable` marks a live run: it is set by Initialize and cleared by
 * TurnObjectOff, and the phase, tick and end methods return at once without it. SetBeamParameters
 * belongs between Initialize, which clears the handler, and ActivateMainBeam, which reads the
 * damage interval.
 */
#include "game/combat/projectiles/BulletBeamBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Gizmos.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/BulletData.h"
#include "game/combat/projectiles/internal/BulletHits.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include <cmath>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Services::LayerManager;

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

std::vector<Engine::Handle<Engine::LineRenderer>> RenderersUnder(Engine::Transform* child)
{
    std::vector<Engine::Handle<Engine::LineRenderer>> found;
    if (!child) return found;
    for (Engine::LineRenderer* line : child->GetGameObject()->GetComponentsInChildren<Engine::LineRenderer>(true))
        found.emplace_back(line);
    return found;
}

void SetActive(const Engine::Handle<Engine::Transform>& child, bool active)
{
    if (Engine::Transform* t = child.Get()) t->GetGameObject()->SetActive(active);
}

Engine::Vector3 Flat(Engine::Vector3 v)
{
    v.y = 0.0f;
    return v;
}

} // namespace

// `owner_` is a raw pointer, so the handle to the owner's root tells whether it may still be used.
// Once the root is gone the result is null instead of a stale pointer.
ICharacterManager* BulletBeamBehaviour::CharacterManager() const { return ownerRoot_.Get() ? owner_ : nullptr; }

void BulletBeamBehaviour::Awake() { bulletData = GetComponent<BulletData>(); }

Engine::Transform* BulletBeamBehaviour::LevelRoot() const
{
    auto levels = Hub().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    return level ? level->GetTransform() : nullptr;
}

// Has to run before SetStats and the other setters, because it zeroes the damage and empties the
// buff list. The delayed deactivation of the last run is killed too; it would otherwise switch the
// reused object off in the middle of the new run.
void BulletBeamBehaviour::Initialize(ICharacterManager* characterManager, ICharacterManager*, int,
                                     const std::string& destroyVfxName, float bulletSpeed, float distanceToTarget,
                                     float bulletRange, const Engine::AnimationCurve&, bool, bool, const CharacterList*)
{
    // A new use: nothing of the object's previous use carries over.
    if (disableDisposable) disableDisposable->Kill();
    disableDisposable.reset();
    if (beamTween) beamTween->Kill();
    beamTween.reset();
    onBeamFinished = nullptr;
    stopAttackDistance = NewStopAttackDistance;
    surfaceVfxObject = nullptr;
    surfaceVfx = nullptr;
    indicationVfxObject = nullptr;
    buffs.clear();
    damage = 0;
    isCritical = false;

    owner_ = characterManager;
    ownerRoot_ = characterManager ? characterManager->Root() : nullptr;
    // The general projectile arguments get their own meaning here: the distance widens the sweep
    // circle beyond the group's radius, the range is the largest random deviation in degrees, and
    // the destroy effect is played on targets that are hit.
    radiusOffset = distanceToTarget;
    maxAngle = bulletRange;
    speed = bulletSpeed;
    hitVfxName = destroyVfxName;
    Character::ISkinHandler* skin = characterManager ? characterManager->SkinHandler() : nullptr;
    beamSource = skin ? skin->BulletOrigin() : nullptr;
    // Without a bullet origin the beam starts at the owner's root. With neither, FixedUpdate
    // returns early and no sweep line is computed.
    if (!beamSource.Get() && ownerRoot_.Get()) beamSource = ownerRoot_.Get()->GetTransform();
    // Used by the ray in UpdateEnds: objects on these two layers cut the beam short, others do
    // not.
    beamLayerMask = Engine::LayerMask::GetMask(LayerManager::HighObstacle, LayerManager::MapObject);
    if (!bulletData.Get()) bulletData = GetComponent<BulletData>();
    chargeBeams = RenderersUnder(chargeBeam.Get());
    mainBeams = RenderersUnder(mainBeam.Get());

    chargeMode = true;
    SetActive(chargeBeam, true);
    SetActive(mainBeam, false);
    SetRenderersEnabled(chargeBeams, true);
    // Drawn once per run, so that the line can follow the group during the charge without jumping
    // to a new direction.
    ChooseAngle();

    // Disposing the old composite ends the subscriptions of a run that was never turned off; the
    // new one marks this run as live.
    if (damageDisposable) damageDisposable->Dispose();
    damageDisposable = std::make_shared<Engine::CompositeDisposable>();
    if (auto events = Hub().EventsService()) {
        // The callback holds a handle instead of `this`, so an event that comes after the beam's
        // destruction finds null.
        Engine::Handle<BulletBeamBehaviour> self(this);
        damageDisposable->Add(events->LevelEvents().LevelFinished()->Subscribe(
            [self](const std::shared_ptr<Level::LevelCompleteData>&) {
                BulletBeamBehaviour* beam = self.Get();
                auto squad = Hub().HeroesGroupService();
                if (beam && squad && squad->IsEveryoneDead()) beam->TurnObjectOff();
            }));
    }
}

void BulletBeamBehaviour::SetStats(const Engine::Vector3&, const Engine::AnimationCurve&, bool, bool, int newDamage,
                                   bool newIsCritical, const std::vector<Skills::BulletPierceTargetType>&,
                                   std::optional<Engine::Vector3>)
{
    damage = newDamage;
    isCritical = newIsCritical;
}

// Puts the start of the sweep to one side of the group: the bearing from group to owner, a quarter
// turn either way with even odds, and a deviation of up to maxAngle. With the owner towards +x
// (bearing 0), a positive quarter turn, maxAngle 30 and r2 = 0.75, that is 0 + 90 + 30 * 0.5 = 105
// degrees, stored in radians.
void BulletBeamBehaviour::ChooseAngle()
{
    auto squad = Hub().HeroesGroupService();
    const Engine::Vector3 centre = squad ? squad->AveragePosition() : Engine::Vector3::zero;
    Engine::GameObject* root = ownerRoot_.Get();
    // Without an owner the difference is zero and atan2(0, 0) yields 0, so the bearing falls back
    // to the +x axis.
    const Engine::Vector3 d = (root ? root->GetTransform()->Position() : centre) - centre;
    const float r1 = Engine::Random::Range(0.0f, 1.0f);
    const float r2 = Engine::Random::Range(0.0f, 1.0f);
    const float side = r1 < 0.5f ? -Engine::Mathf::PI / 2.0f : Engine::Mathf::PI / 2.0f;
    angle = std::atan2(d.z, d.x) + side + maxAngle * (2.0f * r2 - 1.0f) * (Engine::Mathf::PI / 180.0f);
}

// Lays the sweep line as a diameter of a circle round the group. With the group at the origin,
// radius 2, offset 3 and angle 0, it runs from (5, 0, 0) to (-5, 0, 0), and the perpendicular is
// (0, 0, -1). The centre is stored so that UpdateEnds can tell how far the group has moved since.
void BulletBeamBehaviour::UpdateInitialPositions()
{
    auto squad = Hub().HeroesGroupService();
    const Engine::Vector3 c = squad ? squad->AveragePosition() : Engine::Vector3::zero;
    const float r = (squad ? squad->GroupRadius() : 0.0f) + radiusOffset;
    startPosition = c + Engine::Vector3(r * std::cos(angle), 0.0f, r * std::sin(angle));
    endPosition = c + Engine::Vector3(r * std::cos(angle - Engine::Mathf::PI), 0.0f, r * std::sin(angle - Engine::Mathf::PI));
    initialDirectionPerpendicular = Engine::Vector3::Cross(endPosition - startPosition, Engine::Vector3::up).Normalized();
    initialTargetPosition = c;
}

void BulletBeamBehaviour::UpdateEnds(float t)
{
    Engine::Vector3 p = Engine::Vector3::Lerp(startPosition, endPosition, t);
    auto squad = Hub().HeroesGroupService();
    // Only movement across the sweep line is followed; the projection drops movement along it.
    // With the perpendicular (0, 0, -1), a group that has moved by (2, 0, 3) shifts the point by
    // (0, 0, 3).
    if (squad)
        p += Engine::Vector3::Project(squad->AveragePosition() - initialTargetPosition, initialDirectionPerpendicular);
    Engine::Transform* source = beamSource.Get();
    if (source) {
        const Engine::Vector3 from = source->Position();
        const Engine::Vector3 way = p - from;
        Engine::RaycastHit hit;
        // An obstacle on the way becomes the new end of the beam, and the damage sphere moves
        // there with it. The length test keeps a zero vector from being used as a ray direction.
        if (way.SqrMagnitude() > 0.0f &&
            Engine::Physics::Raycast(from, way.Normalized(), hit, way.Magnitude(), beamLayerMask,
                                     Engine::QueryTriggerInteraction::Ignore))
            p = hit.point;
    }
    // This raised point is shared: the lines end here, the surface effect follows it, and
    // DamageTick centres its sphere on it.
    currentPosition = p + Engine::Vector3(0.0f, VerticalOffset, 0.0f);
    const Engine::Vector3 origin = source ? source->Position() : currentPosition;
    for (const auto& handle : chargeMode ? chargeBeams : mainBeams) {
        Engine::LineRenderer* line = handle.Get();
        if (!line) continue;
        // Indices 0 and 1 must exist before they are set.
        if (line->PositionCount() < 2) line->SetPositionCount(2);
        line->SetPosition(0, origin);
        line->SetPosition(1, currentPosition);
    }
    if (Engine::GameObject* surface = surfaceVfxObject.Get()) surface->GetTransform()->SetPosition(currentPosition);
}

void BulletBeamBehaviour::FixedUpdate()
{
    if (!damageDisposable || !beamSource.Get()) return;
    // While charging, t stays 0, so the beam rests on the start point as that follows the group.
    // Afterwards the tween calls UpdateEnds, and only the distance check below is left to this
    // method.
    if (chargeMode) {
        UpdateInitialPositions();
        UpdateEnds(0.0f);
        if (Engine::GameObject* indication = indicationVfxObject.Get())
            indication->GetTransform()->SetPosition(currentPosition + Engine::Vector3(0.0f, 0.1f, 0.0f));
    }
    auto squad = Hub().HeroesGroupService();
    Engine::GameObject* root = ownerRoot_.Get();
    if (squad && root &&
        Engine::Vector3::Distance(squad->AveragePosition(), root->GetTransform()->Position()) > stopAttackDistance)
        TurnObjectOff();
}

void BulletBeamBehaviour::SetupIndication(const std::string& indicationVfxName)
{
    if (auto vfx = Hub().VfxService(); vfx && !indicationVfxName.empty())
        indicationVfxObject = vfx->PlayVFX(indicationVfxName, LevelRoot());
    // Called directly so that the indicator and the charge beam are placed now and not only at the
    // next physics step.
    FixedUpdate();
}

void BulletBeamBehaviour::SetBeamParameters(float newDamageRadius, float newDamageInterval, float newStopAttackDistance,
                                            const std::string& surfaceVfxName, int layer,
                                            std::function<void()> onFinished)
{
    damageRadius = newDamageRadius;
    damageInterval = newDamageInterval;
    stopAttackDistance = newStopAttackDistance;
    onBeamFinished = std::move(onFinished);
    damageLayerMask = Engine::LayerMask::GetMask(std::vector<std::string>{LayerManager::Default,
                                                                          Engine::LayerMask::LayerToName(layer)});
    surfaceVfxObject = nullptr;
    surfaceVfx = nullptr;
    // The surface effect appears at the last computed beam end; from then on UpdateEnds moves it.
    if (auto vfx = Hub().VfxService(); vfx && !surfaceVfxName.empty()) {
        if (Engine::GameObject* surface = vfx->PlayVFX(surfaceVfxName, LevelRoot(), currentPosition)) {
            surfaceVfxObject = surface;
            surfaceVfx = surface->GetComponentInChildren<Engine::ParticleSystem>(true);
        }
    }
}

void BulletBeamBehaviour::ActivateMainBeam()
{
    if (!damageDisposable) return;
    // Must be switched before the UpdateEnds call at the end, which chooses the line set by this
    // flag.
    chargeMode = false;
    SetActive(chargeBeam, false);
    SetActive(mainBeam, true);
    if (beamTween) beamTween->Kill();
    beamTween.reset();
    if (disableDisposable) disableDisposable->Kill();
    disableDisposable.reset();
    if (Engine::GameObject* indication = indicationVfxObject.Get()) Services::SceneObjectPool::Deactivate(indication);
    indicationVfxObject = nullptr;
    if (Engine::ParticleSystem* particles = surfaceVfx.Get()) particles->Clear();

    Engine::Handle<BulletBeamBehaviour> self(this);
    // Kept in `damageDisposable`, so TurnObjectOff stops the ticks together with the level
    // subscription.
    damageDisposable->Add(Engine::Observable::Interval(damageInterval)->Subscribe([self](std::int64_t) {
        if (BulletBeamBehaviour* beam = self.Get()) beam->DamageTick();
    }));
    // A line of 10 units at speed 4 takes 2.5 seconds. The lower bound of 0.001 prevents a
    // division by zero or a negative duration.
    const float duration = Engine::Vector3::Distance(endPosition, startPosition) / std::max(speed, 1e-3f);
    // The tween outlives this call, so its value lives in storage shared by the getter and the
    // setter.
    auto progress = std::make_shared<float>(0.0f);
    beamTween = Engine::Tweens::To([progress] { return *progress; },
                                   [self, progress](float value) {
                                       *progress = value;
                                       if (BulletBeamBehaviour* beam = self.Get()) beam->UpdateEnds(value);
                                   },
                                   1.0f, duration)
                    ->SetEase(Engine::Ease::Linear)
                    ->SetLink(GetGameObject())
                    ->OnComplete([self] {
                        if (BulletBeamBehaviour* beam = self.Get()) beam->TurnObjectOff();
                    });
    SetRenderersEnabled(mainBeams, true);
    // Places the main lines at the start of the sweep at once; until the first tween step they
    // would otherwise show their earlier positions.
    UpdateEnds(0.0f);
}

// Hits what lies round the beam's end at this moment. The position is copied first, so all hits of
// one tick are measured from the same point.
void BulletBeamBehaviour::DamageTick()
{
    if (!damageDisposable) return;
    auto events = Hub().EventsService();
    ICharacterManager* owner = CharacterManager();
    BulletData* data = bulletData.Get();
    // A copy of the buff list: a hit may end the level and change what this beam holds.
    const auto carried = buffs;
    const Engine::Vector3 at = currentPosition;
    for (Engine::Collider* collider :
         Engine::Physics::OverlapSphere(at, damageRadius, damageLayerMask, Engine::QueryTriggerInteraction::Ignore)) {
        if (!collider) continue;
        // The collider may sit on a child object, so the character is looked for up the hierarchy;
        // scenery without one is skipped.
        auto* target = collider->GetGameObject()->GetComponentInParent<ICharacterManager>(true);
        if (!target) continue;
        // The direction points away from the beam's end in the ground plane. Height is removed
        // before normalising, so an offset of (3, 1, 4) gives (0.6, 0, 0.8).
        if (events)
            events->CharacterEvents().DamageCharacter(internal::MakeHit(owner, target, damage, false,
                                                                        Flat(collider->GetTransform()->Position() - at).Normalized(),
                                                                        data ? data->pushParameters : nullptr,
                                                                        GetGameObject()));
        if (IBuffsHandler* handler = target->BuffsHandler())
            for (const auto& buff : carried)
                if (buff) handler->AddBuff(owner, buff);
        if (!hitVfxName.empty()) {
            Character::ISkinHandler* skin = target->SkinHandler();
            auto vfx = Hub().VfxService();
            if (skin && vfx && skin->EffectsRoot()) vfx->PlayVFX(hitVfxName, skin->EffectsRoot());
        }
        if (!damageDisposable) return; // the hit ended the beam
    }
}

void BulletBeamBehaviour::SetRenderersEnabled(const std::vector<Engine::Handle<Engine::LineRenderer>>& set, bool enabled)
{
    for (const auto& handle : set)
        if (Engine::LineRenderer* line = handle.Get()) line->SetEnabled(enabled);
}

// The tween's end, the distance check and the level event can all lead here; the first call clears
// `damageDisposable`, and later ones return until the next Initialize.
void BulletBeamBehaviour::TurnObjectOff()
{
    if (!damageDisposable) return;
    // The handler is taken first: it may start the skill's next beam.
    auto finished = std::move(onBeamFinished);
    onBeamFinished = nullptr;
    // Moved out before it is disposed, so anything that runs during the disposal already finds the
    // beam ended.
    auto disposable = std::move(damageDisposable);
    damageDisposable.reset();
    disposable->Dispose();
    if (beamTween) beamTween->Kill();
    beamTween.reset();
    if (Engine::ParticleSystem* particles = surfaceVfx.Get()) particles->Stop();
    SetRenderersEnabled(chargeMode ? chargeBeams : mainBeams, false);
    if (Engine::GameObject* indication = indicationVfxObject.Get()) Services::SceneObjectPool::Deactivate(indication);
    indicationVfxObject = nullptr;
    Engine::Handle<Engine::GameObject> object(GetGameObject());
    // The lines go dark now, but the object is deactivated only after DelayBeforeRemove. The call
    // is stored so that Initialize can cancel it when the object is reused sooner.
    disableDisposable = Engine::Tweens::DelayedCall(
        DelayBeforeRemove,
        [object] {
            if (Engine::GameObject* o = object.Get()) Services::SceneObjectPool::Deactivate(o);
        },
        false);
    disableDisposable->SetLink(GetGameObject());
    // Comes last, when the clean-up is complete: if the handler launches this same object again,
    // nothing here overwrites the new run.
    if (finished) finished();
}

// Draws the group's centre, the sweep line and the current end in red, and the damage sphere in
// translucent yellow.
void BulletBeamBehaviour::CustomDrawGizmos()
{
    auto squad = Hub().HeroesGroupService();
    Engine::Gizmos::color = Engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    if (squad) Engine::Gizmos::DrawSphere(squad->AveragePosition(), 0.2f);
    Engine::Gizmos::DrawSphere(startPosition, 0.2f);
    Engine::Gizmos::DrawSphere(endPosition, 0.2f);
    Engine::Gizmos::DrawSphere(currentPosition, 0.2f);
    Engine::Gizmos::DrawLine(startPosition, endPosition);
    Engine::Gizmos::color = Engine::Color(1.0f, 1.0f, 0.0f, 0.3f);
    Engine::Gizmos::DrawSphere(currentPosition, damageRadius);
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletBeamBehaviour, "Brimrock.Bullets")
