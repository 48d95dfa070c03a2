/*
 * Handles what the spear does to whatever it meets in flight. OnCustomCollisionEnter takes the
 * swept hits: it sticks in walls, and damages characters before either flying on or stopping in
 * them. OnTriggerStay separately shoves characters that the trigger touches. A kill made in
 * passing can go to Carry, which holds the body still and moves it onto the shaft after a delay,
 * and ReleaseTargers undoes that for all carried bodies. The object is reused, so sets and flags
 * are cleared on enabling and again on turning off.
 */
#include "game/combat/projectiles/BulletSpearBehaviour.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TransformTweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterPushHandler.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/abilities/ShieldGuard.h"
#include "game/combat/projectiles/internal/BulletHits.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Services::LayerManager;

bool IsDead(ICharacterManager* character)
{
    // A null character, or one without a stats handler, counts as alive.
    Character::IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
    return stats && stats->IsDead();
}

const Data::EnemyInfo* EnemyRecord(ICharacterManager* character)
{
    auto info = character ? character->CharacterInfo() : nullptr;
    // Null for a character whose record is not an EnemyInfo. OnCustomCollisionEnter then treats it
    // as impassable, so the spear stops in it.
    return dynamic_cast<const Data::EnemyInfo*>(info.get());
}

// The capsule of the skin's dead model, which a carried body must not bump with.
void SetInactiveSkinTrigger(ICharacterManager* character, bool isTrigger)
{
    Character::ISkinHandler* skin = character ? character->SkinHandler() : nullptr;
    Engine::GameObject* inactive = skin ? skin->InactiveSkin() : nullptr;
    if (!inactive) return;
    // The true argument includes inactive children in the search, as the dead model may be
    // switched off at this moment.
    if (auto* capsule = inactive->GetComponentInChildren<Engine::CapsuleCollider>(true)) capsule->SetIsTrigger(isTrigger);
}

} // namespace

void BulletSpearBehaviour::Awake()
{
    BulletFlyBehaviour::Awake();
    // Without a template the defaults from the class stay: 2 places on the shaft and 5 damaged
    // targets.
    if (BulletData* data = bulletData.Get()) {
        maxSpearPlaces = data->piercedPlaces;
        maxSpearedEnemies = data->maxPiercedEnemies;
    }
}

// Clearing the sets here lets a character struck in an earlier launch be damaged and pushed again
// in this one.
void BulletSpearBehaviour::OnEnable() { ResetFlight(); }

void BulletSpearBehaviour::OnDisable()
{
    // Handed back to the pool without being turned off (a room change): let go of the bodies.
    if (!spearedTweens.empty()) ReleaseTargers();
}

void BulletSpearBehaviour::ResetFlight()
{
    pushedTargets.clear();
    spearedTargets.clear();
    currentSpearsTargets = 0;
    isSpearedLimit = false;
    isPierced = false;
}

void BulletSpearBehaviour::OnCustomCollisionEnter(const Engine::RaycastHit& hit)
{
    if (isPierced || !hit.collider) return;
    Engine::GameObject* object = hit.collider->GetGameObject();
    // Tested before the layer, so a shield stops the spear whatever layer it is on, with no
    // damage, ricochet or sticking.
    if (object->GetComponent<ShieldGuard>()) {
        ShowDestroyVfx(hit.point, [this] { TurnObjectOff(); });
        return;
    }
    const int layer = object->Layer();
    if (!internal::IsCharacterLayer(layer)) {
        // A ricochet has first say: when it succeeds the spear flies on, and neither the obstacle
        // event nor the sticking happens.
        if (TryRicochet(hit, hit.point)) return;
        if ((layer == LayerManager::HighObstacleLayer() || layer == LayerManager::MapObjectLayer()) && eventService)
            eventService->LevelEvents().DoHitObstacle(object->GetTransform());
        HandleBulletCollision(TargetType::Environment, object->GetTransform(), object->GetTransform()->Position(),
                              hit.point, direction, true);
        // Unlike a stop in a character, this does not call ReleaseTargers: the bodies stay on the
        // shaft in the wall until the spear is turned off.
        isPierced = true;
        return;
    }
    ICharacterManager* enemy = internal::CharacterOf(hit.collider);
    if (!enemy || std::find(ignoreCharacterCollisions.begin(), ignoreCharacterCollisions.end(), enemy) !=
                      ignoreCharacterCollisions.end())
        return;
    // Read before the damage is sent. Compared with the state afterwards, it tells a kill by this
    // hit from a corpse that was already lying there.
    const bool wasDead = IsDead(enemy);
    BulletData* data = bulletData.Get();
    // A target struck before is not damaged again, but still goes through the choice below between
    // passing and stopping.
    if (!spearedTargets.count(enemy)) {
        // With a limit of 5, the fifth target still takes full damage and sets isSpearedLimit; a
        // sixth finds five in the set and is hit for 0. The member itself is zeroed, so later hits
        // of this flight do no damage either.
        if (static_cast<int>(spearedTargets.size()) >= maxSpearedEnemies) damage = 0;
        auto info = enemy->CharacterInfo();
        if (eventService)
            eventService->CharacterEvents().DamageCharacter(
                internal::MakeHit(CharacterManager(), enemy, damage, isCritical, GetTransform()->Forward(),
                                  data ? data->pushParameters : nullptr, GetGameObject(), info && info->IsPiercealble()));
        spearedTargets.insert(enemy);
        if (static_cast<int>(spearedTargets.size()) >= maxSpearedEnemies) isSpearedLimit = true;
    }
    const Data::EnemyInfo* record = EnemyRecord(enemy);
    // Once the limit is reached, only a spear that already carries someone flies on. With a limit
    // of 5 and an empty shaft, the fifth target stops it even if its record allows passing.
    const bool passThrough =
        record && record->isPiercable && canGoThrough && (currentSpearsTargets > 0 || !isSpearedLimit);
    if (!passThrough) {
        isPierced = true;
        // The bodies are let go before the spear is hung on its target; otherwise they would be
        // dragged along under it.
        ReleaseTargers();
        Character::ISkinHandler* skin = enemy->SkinHandler();
        Engine::Collider* hitCollider = skin ? skin->HitCollider() : nullptr;
        Engine::Transform* centre = skin ? skin->CharacterCenter() : nullptr;
        HandleBulletCollision(TargetType::Character, hitCollider ? hitCollider->GetTransform() : object->GetTransform(),
                              centre ? centre->Position() : object->GetTransform()->Position(), hit.point, direction,
                              false);
        return;
    }
    // Only a fresh kill is carried, and only while a place is free: with 2 places, the third body
    // stays where it fell.
    if (record && record->canBePuttedOnSpear && currentSpearsTargets < maxSpearPlaces && !wasDead && IsDead(enemy))
        Carry(enemy);
}

void BulletSpearBehaviour::Carry(ICharacterManager* enemy)
{
    Engine::GameObject* root = enemy->Root();
    if (!root) return;
    // The body is taken out of physics now, not when it starts to move, so that pushes and forces
    // do not shift it during the delay. ReleaseTargers reverses the trigger, the freeze and the
    // kinematic flag.
    SetInactiveSkinTrigger(enemy, true);
    if (auto* pushes = root->GetComponent<Character::ICharacterPushHandler>()) pushes->SetFreezePushes(true);
    if (auto* body = root->GetComponent<Engine::Rigidbody>()) {
        body->SetIsKinematic(true);
        body->SetVelocity(Engine::Vector3::zero);
    }
    BulletData* data = bulletData.Get();
    // Copied, because currentSpearsTargets grows before the delayed move runs and each body must
    // keep its own place.
    const int slot = currentSpearsTargets;
    const float delay = data ? data->pierceDelay : 0.25f;
    Carried carried;
    carried.character = enemy;
    carried.root = root;
    // The counter is not reset between flights, so a delayed move from an earlier launch cannot
    // match a body of a later one.
    carried.serial = ++carrySerial_;
    // Found again by its serial: once the spear let go of it, nothing is left to move.
    Engine::Handle<BulletSpearBehaviour> self(this);
    auto onShaft = [self, serial = carried.serial, slot] {
        BulletSpearBehaviour* spear = self.Get();
        if (!spear) return;
        auto entry = std::find_if(spear->spearedTweens.begin(), spear->spearedTweens.end(),
                                  [serial](const Carried& c) { return c.serial == serial; });
        if (entry == spear->spearedTweens.end()) return;
        // The delay is over, so ReleaseTargers must no longer try to cancel it.
        entry->pending.reset();
        Engine::GameObject* body = entry->root.Get();
        if (!body) return;
        BulletData* settings = spear->bulletData.Get();
        Engine::Transform* transform = body->GetTransform();
        // Parented before the target is worked out, because the height read below and the move are
        // both in the spear's space.
        transform->SetParent(spear->GetTransform(), true);
        // Places are spaced back along the shaft: a start shift of 0.5 and a step of 0.4 put slot
        // 0 at z -0.5 and slot 1 at z -0.9. The body is centred in x and keeps its height.
        const float shift = settings ? settings->pierceStartShift + settings->pierceShiftPerEnemie * slot : 0.0f;
        entry->tween = Engine::TransformTweens::LocalMove(
            transform, Engine::Vector3(0.0f, transform->LocalPosition().y, -shift), settings ? settings->pierceTime : 0.2f);
        entry->tween->SetLink(body);
    };
    // Without a scheduler the body still takes up a place and is released later, but does not move
    // onto the shaft.
    if (Corvel::Scheduling::IScheduler* scheduler = Corvel::Scheduling::Scheduler::Instance())
        carried.pending = scheduler->CallMethodWithDelay(Corvel::Scheduling::SchedulerTarget(this), onShaft, delay, false);
    spearedTweens.push_back(std::move(carried));
    ++currentSpearsTargets;
}

void BulletSpearBehaviour::OnTriggerStay(Engine::Collider* other)
{
    if (!other || !internal::IsCharacterLayer(other->GetGameObject()->Layer()) || !IsActiveAndEnabled()) return;
    ICharacterManager* character = internal::CharacterOf(other);
    // Characters the spear has already struck are left out, so a target it passes through does not
    // get this weaker shove as well.
    if (!character || pushedTargets.count(character) || spearedTargets.count(character)) return;
    // Noted before the checks below, so a character without a root is not tried again on each
    // physics step of this flight.
    pushedTargets.insert(character);
    Engine::GameObject* root = character->Root();
    if (!root || !eventService) return;
    Engine::Vector3 dir = root->GetTransform()->Position() - GetTransform()->Position();
    // Keeps the shove level, whatever the difference in height between spear and character.
    dir.y = 0.0f;
    BulletData* data = bulletData.Get();
    // A copy, because the template's parameters are shared: scaled in place, a force of 10 at a
    // multiplier of 0.2 would be 2 for the first character and 0.4 for the next.
    auto push = std::make_shared<Character::PushParameters>(data && data->pushParameters ? *data->pushParameters
                                                                                          : Character::PushParameters());
    const float multiplier = data ? data->pushMultiplier : 0.2f;
    push->pushForce *= multiplier;
    push->pushTiles *= multiplier;
    // The push travels as a damage event with 0 damage.
    eventService->CharacterEvents().DamageCharacter(
        internal::MakeHit(CharacterManager(), character, 0, false, dir.Normalized(), push, GetGameObject()));
}

void BulletSpearBehaviour::ReleaseTargers()
{
    // Taken out first: the hits below reach handlers that may turn this spear off.
    std::vector<Carried> carried = std::move(spearedTweens);
    spearedTweens.clear();
    currentSpearsTargets = 0;
    BulletData* data = bulletData.Get();
    Corvel::Scheduling::IScheduler* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist();
    auto levels = Services::ServicesHub::Instance().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    for (Carried& entry : carried) {
        if (entry.pending && scheduler) scheduler->UnscheduleTask(entry.pending);
        // A move still running would go on driving the local position after the body has changed
        // parents.
        if (entry.tween) entry.tween->Kill();
        Engine::GameObject* root = entry.root.Get();
        // A body that is gone is neither put back nor hit: nothing is left to name.
        if (!root) continue;
        SetInactiveSkinTrigger(entry.character, false);
        if (auto* pushes = root->GetComponent<Character::ICharacterPushHandler>()) pushes->SetFreezePushes(false);
        // Back under the active level or, without one, to no parent at all, so the body does not
        // follow the spear.
        root->GetTransform()->SetParent(level ? level->GetTransform() : nullptr, true);
        if (auto* body = root->GetComponent<Engine::Rigidbody>()) body->SetIsKinematic(false);
        // Throws the body off along the spear's forward direction with 0 damage and the template's
        // push at full strength, not scaled as in OnTriggerStay.
        if (eventService)
            eventService->CharacterEvents().DamageCharacter(
                internal::MakeHit(CharacterManager(), entry.character, 0, false, GetTransform()->Forward(),
                                  data ? data->pushParameters : nullptr, GetGameObject()));
    }
}

void BulletSpearBehaviour::TurnObjectOff()
{
    if (!IsAlive()) {
        Corvel::CustomDebug::Log("[BulletSpearBehaviour] TurnObjectOff Bullet component removed from scene");
        return;
    }
    // The bodies go before the base turns the spear off, while its transform still gives the
    // direction for their push.
    ReleaseTargers();
    isSpearedLimit = false;
    isPierced = false;
    spearedTargets.clear();
    pushedTargets.clear();
    BulletFlyBehaviour::TurnObjectOff();
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BulletSpearBehaviour, "Brimrock.Combat", .Base<Brimrock::Combat::BulletFlyBehaviour>())
