/*
 * Chooses a hero's target by score, times the shots at it and spends and refills the weapon's
 * clips. Game events (spawns, movement, pushes, death, room changes) switch attacking on and off,
 * and some of them start a new target search, whose result is published as rotation and target
 * events and booked as a priority on the enemy. A due attack goes through Attack or the animation
 * callback into StartAttackProcess, which checks the clip, fires the skill and ends in
 * StartAttack. For a group skill the leader holds the target and fires for the whole group, while
 * followers keep none. Initialize has to run before targets can be searched, because it builds the
 * aim object, and Dispose and OnDisable take back what Initialize and OnEnable registered.
 */
#include "game/combat/attack/HeroAttackController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/ICharacterBehaviorSkillController.h"
#include "game/combat/skills/BuffAttackSkill.h"
#include "game/level/IEnemyService.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/WeaponInfo.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"

#include <algorithm>
#include <limits>

namespace Brimrock::Combat {

using Character::ICharacterManager;

namespace {

// Drops the height, so that distances and angles between characters are measured on the ground
// plane.
Engine::Vector3 Flat(Engine::Vector3 v)
{
    v.y = 0.0f;
    return v;
}

Engine::Vector3 RootPosition(const ICharacterManager* character)
{
    Engine::GameObject* root = character ? character->Root() : nullptr;
    return root ? root->GetTransform()->Position() : Engine::Vector3::zero;
}

std::shared_ptr<Data::EnemyInfo> EnemyRecord(const ICharacterManager* enemy)
{
    return enemy ? std::dynamic_pointer_cast<Data::EnemyInfo>(enemy->CharacterInfo()) : nullptr;
}

// Yields null for a null transform as well as for an object without a character, so callers can
// pass an empty target straight in.
ICharacterManager* CharacterOf(Engine::Transform* transform)
{
    return transform ? transform->GetGameObject()->GetComponent<ICharacterManager>() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- aim

HeroAim::HeroAim(Engine::Transform* root, const Data::HeroInfo& heroInfo)
    : checkRoot(root), radius(heroInfo.AttackRadius()), canAttackBehindWalls(heroInfo.CanAttackBehindWalls()),
      attackPriorityIncrement(heroInfo.attackPriorityIncrement), attackType(heroInfo.attackType)
{
    // Without a group record both multipliers keep the values they were declared with.
    if (auto group = Data::DataHub::Instance().HeroesGroup()) {
        distancePriorityMultiplier = group->distancePriorityMultiplier;
        anglePriorityMultiplier = group->anglePriorityMultiplier;
    }
    auto& hub = Services::ServicesHub::Instance();
    heroesGroupService = hub.HeroesGroupService();
    enemyService = hub.EnemyService();
}

// True for an enemy that is already dead but whose record still lets heroes shoot at it. A true
// result also guarantees a non-null record, which the switch in GetNewTarget relies on.
bool HeroAim::IsInOverkill(ICharacterManager* enemy)
{
    if (!enemy) return false;
    Character::IStatsHandler* stats = enemy->StatsHandler();
    auto record = EnemyRecord(enemy);
    return stats && stats->IsDead() && record && record->enableOverkill;
}

bool HeroAim::IsEnemyValid(ICharacterManager* enemy) const { return IsValid(enemy, true); }

// Rules out heroes, blocked characters and those without a root. `lookUp` adds a linear search of
// the room's list, needed for an enemy remembered from earlier, which may have left that list
// since.
bool HeroAim::IsValid(ICharacterManager* enemy, bool lookUp) const
{
    if (!enemy || enemy->IsHero() || !enemy->Root() || enemy->IsBlocked() || !enemyService) return false;
    if (lookUp) {
        const auto& enemies = enemyService->Enemies();
        if (std::find(enemies.begin(), enemies.end(), enemy) == enemies.end()) return false;
    }
    Character::IStatsHandler* stats = enemy->StatsHandler();
    const bool alive = stats && !stats->IsDead();
    auto record = EnemyRecord(enemy);
    // A dead enemy, or one without stats, passes only when its record enables overkill.
    return alive || (record && record->enableOverkill);
}

bool HeroAim::IsEnemyBehindWall(ICharacterManager* enemy) const
{
    if (canAttackBehindWalls) return false;
    Engine::Transform* root = checkRoot.Get();
    if (!root) return false;
    const Engine::Vector3 from = root->Position();
    // The cast starts at the height of the check root and runs level, because the height
    // difference is removed. Its length is the ground distance to the enemy, so an obstacle beyond
    // the enemy is not reached.
    const Engine::Vector3 way = Flat(RootPosition(enemy) - from);
    Engine::RaycastHit hit;
    // Trigger volumes hide no enemy.
    if (!Engine::Physics::SphereCast(from, 0.1f, way, hit, way.Magnitude(), Engine::Physics::DefaultRaycastLayers,
                                     Engine::QueryTriggerInteraction::Ignore))
        return false;
    // Hitting something is not enough: the enemy counts as hidden only if the hit lies on the high
    // obstacle layer, so a hit on another layer leaves it a valid choice.
    return hit.collider && hit.collider->GetGameObject()->Layer() == Services::LayerManager::HighObstacleLayer();
}

bool HeroAim::IsOnScreen(const Engine::Vector3& point)
{
    // Without a camera nothing is off screen (a scene that is not shown).
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return true;
    const Engine::Vector3 viewport = camera->WorldToViewportPoint(point);
    // Viewport coordinates run from 0 to 1 across the picture and the borders count as inside:
    // (0.5, 1.0) is on screen, (0.5, 1.2) is not.
    return viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f;
}

bool HeroAim::CanAimEnemy(ICharacterManager* enemy, float distance) const
{
    // The radius itself is out of reach: with a radius of 6, an enemy at 5.9 can be aimed at and
    // one at exactly 6 cannot.
    return distance < radius && IsOnScreen(RootPosition(enemy));
}

ICharacterManager* HeroAim::GetNewTarget() const
{
    Engine::Transform* root = checkRoot.Get();
    if (!root || !enemyService) return nullptr;
    const Engine::Vector3 a = heroesGroupService ? heroesGroupService->AveragePosition() : Engine::Vector3::zero;
    // With a group target, distances are measured from the squad's average position, so the heroes
    // judge reach from one common point; otherwise each hero measures from its own check root.
    const Engine::Vector3 c = heroesGroupService && heroesGroupService->UseGroupTarget() ? a : Flat(root->Position());
    ICharacterManager* best = nullptr;
    // The lowest score wins. Starting at the largest float lets the first candidate in, and the
    // strict comparison below keeps the earlier enemy of the list on a tie.
    float bestScore = std::numeric_limits<float>::max();
    for (ICharacterManager* enemy : enemyService->Enemies()) {
        // Taken from the list itself: looking it up there again would make the choice cost
        // the square of the room's enemies.
        if (!IsValid(enemy, false)) continue;
        const Engine::Vector3 e = Flat(RootPosition(enemy));
        const float distance = Engine::Vector3::Distance(e, c);
        // The cast behind the cheap tests: every test only skips, so the order changes no
        // choice.
        if (!CanAimEnemy(enemy, distance) || IsEnemyBehindWall(enemy)) continue;
        auto record = EnemyRecord(enemy);
        // An enemy without a record, or without an entry for this attack type, is scored with a
        // neutral 0.
        float aim = 0.0f;
        if (record) {
            const auto& priorities = record->HeroAimPriorities();
            if (auto found = priorities.find(attackType); found != priorities.end()) aim = static_cast<float>(found->second);
        }
        if (IsInOverkill(enemy)) {
            switch (record->overkillAimPriority) {
            // Leaves this enemy out of the choice: the `continue` belongs to the loop, not to the
            // switch. Low and High replace the record's aim value, while Normal keeps it.
            case Data::EnemyPriorityType::None: continue;
            case Data::EnemyPriorityType::Low: aim = LowPriorityScore; break;
            case Data::EnemyPriorityType::High: aim = HighPriorityScore; break;
            case Data::EnemyPriorityType::Normal: break;
            }
        }
        // The angle is taken at the squad's average position between this hero and the enemy, so
        // with a positive multiplier a hero prefers enemies on its own side of the squad.
        const float angle = Engine::Vector3::Angle(c - a, e - a);
        // For example, with multipliers 1 and 0.1, an enemy at distance 4 and angle 30 with aim 0
        // and attack priority 2 scores 0 + 4 + 3 + 2 = 9. It loses to an untargeted one at
        // distance 5 and angle 20, which scores 7.
        const float score = aim + distance * distancePriorityMultiplier + angle * anglePriorityMultiplier +
                            enemyService->GetAttackPriority(enemy);
        if (score < bestScore) {
            bestScore = score;
            best = enemy;
        }
    }
    return best;
}

// ---------------------------------------------------------------- controller

HeroAttackController::~HeroAttackController() = default;

void HeroAttackController::Initialize(Character::IStatsHandler* stats, ICharacterManager* character,
                                      Character::ISkinHandler* skin, const Skills::AttackSkillPtr& skill,
                                      const std::shared_ptr<Data::CharacterInfo>& characterInfo)
{
    auto& hub = Services::ServicesHub::Instance();
    heroesGroupService = hub.HeroesGroupService();
    enemyService = hub.EnemyService();
    eventsService = hub.EventsService();
    AttackControllerBase::Initialize(stats, character, skin, skill, characterInfo);
    heroInfo = std::dynamic_pointer_cast<Data::HeroInfo>(characterInfo);
    // Built from the hero record, so with a record of another type there is no aim object, and the
    // target searches return at once.
    if (heroInfo) heroAim = std::make_unique<HeroAim>(skin ? skin->CharacterCenter() : nullptr, *heroInfo);
    if (auto group = Data::DataHub::Instance().HeroesGroup()) canRunAndShoot = group->canShootOnRun;
    // Remembers the skill's resting values, because OnMovementStateChanged overwrites them in the
    // skill itself while the hero runs and needs them to restore it.
    if (const auto* range = dynamic_cast<const Skills::RangeAttackSkill*>(skill.get())) {
        defaultAngle = range->shootAngle;
        defaultRandomizationValue = range->randomizeDirectionInRange;
    }
    if (const auto* melee = dynamic_cast<const Skills::MeleeAttackSkill*>(skill.get()))
        attackDistance = melee->attackCheckRange;
    // The flag keeps a repeated Initialize from registering the listeners a second time; Dispose
    // clears it.
    if (eventsService && !listening_) {
        listening_ = true;
        auto& characters = eventsService->CharacterEvents();
        const auto id = Services::Events::ListenerId::Of(this);
        characters.OnMovementStateChanged().Add(id, [this](Engine::Object* sender, bool isMoving) {
            OnMovementStateChanged(sender, isMoving);
        });
        characters.OnUpdateAttackTargets().Add(id, [this] { OnUpdateAttackTargets(); });
        Engine::Handle<HeroAttackController> self(this);
        // Counterpart of OnOwnDeath: a hero whose health is restored may attack again. The
        // callback goes through a handle, which is checked before use in case the component is
        // gone.
        disposables->Add(characters.CharacterHPRestore()->Subscribe([self](ICharacterManager* restored) {
            HeroAttackController* attack = self.Get();
            if (attack && restored && restored == attack->characterManager) attack->SetAttackState(true);
        }));
    }
    // Has to come last, since the attack period it draws from depends on the stats, skill and
    // group service set above.
    RandomizeShootingTime();
}

void HeroAttackController::Dispose()
{
    if (eventsService && listening_) {
        listening_ = false;
        auto& characters = eventsService->CharacterEvents();
        const auto id = Services::Events::ListenerId::Of(this);
        characters.OnMovementStateChanged().Remove(id);
        characters.OnUpdateAttackTargets().Remove(id);
    }
    // A pending delay would otherwise still reset the attack timer of a controller that has been
    // disposed.
    if (shootDelay && shootDelay->IsActive()) shootDelay->Kill();
    AttackControllerBase::Dispose();
}

void HeroAttackController::SetClipSettings(bool useClips, const Data::WeaponInfo& weaponInfo)
{
    useClipsSystem = useClips;
    maxClipsCount = weaponInfo.clipsCount;
    // A newly set weapon starts with a full clip. The filling is a float because reloading adds
    // fractions of a clip in each step.
    currentClipFilling = static_cast<float>(weaponInfo.clipsCount);
    clipPerShot = weaponInfo.clipPerShot;
    clipReloadTime = weaponInfo.clipReloadTime;
    fullReload = weaponInfo.fullReload;
    actionReloading = weaponInfo.actionReloading;
}

void HeroAttackController::OnFirstFrame()
{
    AttackControllerBase::OnFirstFrame();
    if (!eventsService) return;
    Engine::Handle<HeroAttackController> self(this);
    disposables->Add(eventsService->CharacterEvents().CharacterDied()->Subscribe([self](ICharacterManager* died) {
        HeroAttackController* attack = self.Get();
        if (attack && died && died == attack->characterManager) attack->OnOwnDeath();
    }));
    disposables->Add(eventsService->LevelEvents().RoomChanged()->Subscribe([self](Level::LevelController*) {
        // Attacking stays off in the new room until another event, such as spawned enemies or a
        // target update, switches it on.
        if (HeroAttackController* attack = self.Get()) attack->SetAttackState(false);
    }));
}

void HeroAttackController::OnOwnDeath()
{
    // Takes back the priority this hero had put on its target, so that the enemy no longer looks
    // occupied to the heroes still alive. An empty target is ignored by AddEnemyPriority.
    if (heroAim) AddEnemyPriority(CharacterOf(target.Get()), -heroAim->AttackPriorityIncrement());
    if (eventsService) eventsService->CharacterEvents().ChangePlayerTarget(target.Get(), false);
    SetAttackState(false);
}

void HeroAttackController::OnEnable()
{
    // The component can be enabled before Initialize has fetched the services, so the events
    // service is fetched here if it is still empty.
    if (!eventsService) eventsService = Services::ServicesHub::Instance().EventsService();
    if (auto ua = Level::internal::TryUaService()) {
        isNullTarget = ua->Cheats().IsNullTarget();
        ua->Cheats().OnUpdated().Add(Services::Events::ListenerId::Of(this),
                                     [this](Ua::IUaCheats* cheats) { isNullTarget = cheats && cheats->IsNullTarget(); });
    }
    if (!eventsService) return;
    enabledListening_ = true;
    auto& characters = eventsService->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    // These listeners capture the plain `this` pointer, so OnDisable must remove them under the
    // same id. A hero driven by a behaviour skill is not switched on here, because that skill
    // decides when it attacks.
    characters.OnEnemiesSpawned().Add(id, [this](Engine::Object*) {
        if (!DrivenByBehaviour()) SetAttackState(true);
    });
    characters.OnCharacterPushed().Add(id, [this](Engine::Object* sender) {
        if (Services::Events::IsSameObject(sender, characterManager)) SetAttackState(false);
    });
    characters.OnCharacterAwakenAfterPush().Add(id, [this](Engine::Object* sender) {
        if (Services::Events::IsSameObject(sender, characterManager) && !DrivenByBehaviour()) SetAttackState(true);
    });
}

void HeroAttackController::OnDisable()
{
    const auto id = Services::Events::ListenerId::Of(this);
    // Removed ahead of the guard below, because OnEnable registers it even when there is no events
    // service.
    if (auto ua = Level::internal::TryUaService()) ua->Cheats().OnUpdated().Remove(id);
    if (!eventsService || !enabledListening_) return;
    enabledListening_ = false;
    auto& characters = eventsService->CharacterEvents();
    characters.OnEnemiesSpawned().Remove(id);
    characters.OnCharacterPushed().Remove(id);
    characters.OnCharacterAwakenAfterPush().Remove(id);
}

// True while the hero has a behaviour skill. The controller then stops its own clock and reload
// and no longer switches attacking on by itself.
bool HeroAttackController::DrivenByBehaviour() const
{
    ICharacterBehaviorSkillController* behaviour = characterManager ? characterManager->BehaviorSkillController() : nullptr;
    return behaviour && behaviour->HasSkill();
}

bool HeroAttackController::IsDead() const { return statsHandler && statsHandler->IsDead(); }

ICharacterManager* HeroAttackController::TargetCharacter() const
{
    // The character is kept as a plain pointer, so the handle of its root decides whether it may
    // still be used: once the root is gone, the result is null.
    return targetCharacterRoot.Get() ? targetCharacter : nullptr;
}

void HeroAttackController::AddEnemyPriority(ICharacterManager* character, float value)
{
    // The value is part of the score in GetNewTarget, where low wins, so a positive increment
    // pushes the other heroes towards enemies that are not yet targeted.
    if (enemyService && character) enemyService->ChangeAttackPriority(character, value);
}

bool HeroAttackController::IsInOverkillButIgnored(ICharacterManager* enemy) const
{
    if (!enemy) return false;
    Character::IStatsHandler* stats = enemy->StatsHandler();
    auto record = EnemyRecord(enemy);
    return stats && stats->IsDead() && record && record->overkillAimPriority == Data::EnemyPriorityType::None;
}

float HeroAttackController::GetAttackTime() const
{
    // The leader's clock times the shots of the whole group, so it runs at the mean attack speed:
    // heroes with speeds 1 and 3 give 2, which is then scaled and turned into a period. Other
    // cases use the base's own time.
    if (attackSkill && attackSkill->ShouldGroupAttack() && heroesGroupService &&
        heroesGroupService->IsLeader(characterManager, attackSkill.get())) {
        const auto& group = heroesGroupService->GetHeroesByAttackSkill(attackSkill.get());
        float sum = 0.0f;
        for (ICharacterManager* hero : group)
            if (Character::IStatsHandler* stats = hero->StatsHandler()) sum += stats->AttackSpeed();
        const float mean = group.empty() ? 0.0f : sum / static_cast<float>(group.size());
        return PeriodOf(attackSpeedScaler * mean);
    }
    return AttackControllerBase::GetAttackTime();
}

// ---------------------------------------------------------------- targets

void HeroAttackController::OnUpdateAttackTargets()
{
    if (!heroAim) return;
    // Off only for a hero that is moving and cannot shoot on the run; the other three combinations
    // switch attacking on.
    if (!DrivenByBehaviour()) SetAttackState(!(moving && !canRunAndShoot));
    ICharacterManager* current = TargetCharacter();
    // A standing hero keeps a valid target even if a better one exists, which prevents needless
    // switching. A moving hero searches again on each update, as its distances keep changing.
    if (!heroAim->IsEnemyValid(current) || IsInOverkillButIgnored(current) || moving) FindNewTarget();
}

void HeroAttackController::FindNewTarget()
{
    if (IsDead() || !heroAim) return;
    ICharacterManager* character = isNullTarget ? nullptr : heroAim->GetNewTarget();
    const bool groups = attackSkill && attackSkill->ShouldGroupAttack();
    const bool leader = heroesGroupService && heroesGroupService->IsLeader(characterManager, attackSkill.get());
    Engine::Transform* t = character && character->Root() ? character->Root()->GetTransform() : nullptr;
    // A hero that cannot shoot while running gets no rotation target, so it is not turned towards
    // the enemy, yet it still keeps that enemy as its target.
    Engine::Transform* rotation = moving && !canRunAndShoot ? nullptr : t;
    auto* events = eventsService.get();
    Engine::Object* self = dynamic_cast<Engine::Object*>(characterManager);
    if (!groups) {
        // Sent before the unchanged-target check below, because the rotation can change with
        // movement while the target stays the same.
        if (events) events->CharacterEvents().SetRotationTarget(self, rotation, false);
    } else if (leader) {
        if (events) events->CharacterEvents().SetRotationTarget(self, rotation, true);
    } else {
        t = nullptr; // followers hold no target of their own
    }
    Engine::Transform* current = target.Get();
    // Stops here for an unchanged target, so that priorities and target events are not booked
    // twice.
    if (t == current) return;
    // Going from no target to one draws a fresh random delay, so heroes that find a target
    // together do not all fire in the same step. Switching between two targets keeps the running
    // clock.
    if (!current && (canRunAndShoot || !moving)) RandomizeShootingTime();
    // Only a target the hero keeps counts against an enemy.
    const float increment = heroAim->AttackPriorityIncrement();
    // The old target gives the increment back before the new one receives it, which keeps the sum
    // this hero has booked at one increment at most. Null on either side is ignored.
    AddEnemyPriority(CharacterOf(current), -increment);
    AddEnemyPriority(CharacterOf(t), increment);
    if (events) {
        events->CharacterEvents().ChangePlayerTarget(current, false);
        events->CharacterEvents().ChangePlayerTarget(t, true);
    }
    target = t;
    targetCharacter = character;
    targetCharacterRoot = character ? character->Root() : nullptr;
}

void HeroAttackController::OnMovementStateChanged(Engine::Object* sender, bool isMoving)
{
    if (!Services::Events::IsSameObject(sender, characterManager)) return;
    moving = isMoving;
    if (canRunAndShoot) {
        // While running, the record's modifier becomes the speed scaler, and below, the running
        // angle replaces the skill's angle rather than multiplying it. On stopping, 1 and the
        // remembered defaults return.
        attackSpeedScaler = moving && heroInfo ? heroInfo->attackSpeedModifier : 1.0f;
        if (auto* range = dynamic_cast<Skills::RangeAttackSkill*>(attackSkill.get())) {
            range->shootAngle = moving && heroInfo ? heroInfo->attackAngleModifier : defaultAngle;
            range->randomizeDirectionInRange = moving ? true : defaultRandomizationValue;
        }
    }
    // The start of a movement ends here; the rest is for a hero that has just stopped, which needs
    // a new target and, if it could not shoot while running, a new shooting delay.
    if (moving) return;
    if (!DrivenByBehaviour()) SetAttackState(true);
    FindNewTarget();
    if (!canRunAndShoot) RandomizeShootingTime();
}

void HeroAttackController::RandomizeShootingTime()
{
    // The full period keeps the normal countdown from firing ahead of the delay, which is never
    // longer than that period. A delay still pending is killed so that two cannot overlap.
    currentAttackTimer = GetAttackTime();
    if (shootDelay && shootDelay->IsActive()) shootDelay->Kill();
    Engine::Vector2 range{0.0f, 1.0f};
    if (auto group = Data::DataHub::Instance().HeroesGroup()) range = group->shootingDelayRange;
    // With a range of 0 to 1, a draw of 0.7 and a period of 0.4, the delay is cut to 0.4.
    const float delay = std::clamp(Engine::Random::Range(range.x, range.y), 0.0f, GetAttackTime());
    Engine::Handle<HeroAttackController> self(this);
    shootDelay = Engine::Tweens::DelayedCall(delay, [self] {
        // A negative timer counts as run out, so the attack becomes due in a following physics
        // step.
        if (HeroAttackController* attack = self.Get()) attack->currentAttackTimer = -1.0f;
    });
    shootDelay->SetLink(GetGameObject());
}

// ---------------------------------------------------------------- attacks

void HeroAttackController::PhysicsStep(float deltaTime)
{
    if (DrivenByBehaviour()) return;
    if (useClipsSystem) ReloadStep(deltaTime);
    AttackControllerBase::PhysicsStep(deltaTime);
}

void HeroAttackController::Attack()
{
    if (!HasTarget() || isAttackBlocked || isReloading) {
        // Merely blocked or reloading: nothing; without a target only a buff attack strikes.
        if (HasTarget() || !dynamic_cast<const BuffAttackSkill*>(attackSkill.get())) return;
    }
    StartAttackProcess();
}

void HeroAttackController::StartAttackAfterHitEventAnimation()
{
    if (!eventsService) return;
    Engine::Handle<HeroAttackController> self(this);
    eventsService->CharacterEvents().FinishAttackTimer(
        dynamic_cast<Engine::Object*>(characterManager),
        [self] {
            HeroAttackController* attack = self.Get();
            // The target may have been lost between the start of the animation and its hit event,
            // so it is checked again before anything is fired.
            if (attack && attack->HasTarget()) attack->StartAttackProcess();
        },
        AttacksPerSecond(), customAttackTrigger);
}

void HeroAttackController::StartAttackProcess()
{
    if (IsDead()) return;
    // Too little in the clip cancels the shot. With `fullReload` the hero is then marked as
    // reloading, which blocks Attack until the clip is full again; the event also asks for the
    // effect.
    if (useClipsSystem && currentClipFilling < clipPerShot) {
        isReloading = fullReload;
        RaiseClipFilling(true);
        return;
    }
    if (attackSkill) {
        ICharacterManager* enemy = CharacterOf(target.Get());
        bool isCritical = false;
        const int damage = CalculateDamage(isCritical);
        // A buff attack can get here without a target, and then passes the zero vector as its aim.
        const Engine::Vector3 aim = target.Get() ? GetPredictedPosition() : Engine::Vector3::zero;
        if (attackSkill->ShouldGroupAttack()) {
            // A follower fires nothing of its own, since the leader's call covers the whole group,
            // but it still goes on to StartAttack.
            if (heroesGroupService && heroesGroupService->IsLeader(characterManager, attackSkill.get()))
                attackSkill->TryAttackInGroup(enemy, BulletOriginPosition(), aim, damage, isCritical, ProjectileLayer(),
                                              ShootingObstacleVfx(),
                                              heroesGroupService->GetHeroesByAttackSkill(attackSkill.get()));
        } else {
            attackSkill->TryAttack(enemy, BulletOriginPosition(), aim, damage, isCritical, ProjectileLayer(),
                                   ShootingObstacleVfx());
        }
    }
    StartAttack();
}

void HeroAttackController::StartAttack()
{
    isAttacking = false;
    if (eventsService) eventsService->CharacterEvents().CharacterAttack(characterManager);
    if (!useClipsSystem) return;
    // StartAttackProcess has checked that the clip holds at least one shot's worth, so coming from
    // there the filling cannot drop below zero.
    currentClipFilling -= clipPerShot;
    RaiseClipFilling(false);
}

void HeroAttackController::CallAnimationAttackInBase()
{
    if (!attackSkill || !attackSkill->ShouldGroupAttack() || !heroesGroupService || !eventsService) return;
    if (!heroesGroupService->IsLeader(characterManager, attackSkill.get())) return;
    const float speed = AttacksPerSecond();
    // A copy: a listener may change the squad's list.
    const auto group = heroesGroupService->GetHeroesByAttackSkill(attackSkill.get());
    for (ICharacterManager* hero : group) {
        if (hero == characterManager) continue;
        // Followers play the attack at the leader's rate with an empty callback, so their hit
        // events start no second attack. The leader itself is skipped above.
        eventsService->CharacterEvents().FinishAttackTimer(dynamic_cast<Engine::Object*>(hero), {}, speed,
                                                           customAttackTrigger);
    }
}

void HeroAttackController::ReloadStep(float deltaTime)
{
    const float capacity = static_cast<float>(maxClipsCount);
    if (Engine::Mathf::Approximately(currentClipFilling, capacity)) return;
    // With a target in hand, the clip refills only during a full reload or if the weapon may
    // reload in action; without a target it refills in any case.
    if (!isReloading && HasTarget() && !actionReloading) return;
    // The reload time is per clip: at 0.5 seconds, a step of 0.02 adds 0.04, so three clips take
    // 1.5 seconds. A time of zero or less fills everything in one step.
    currentClipFilling += clipReloadTime > 0.0f ? deltaTime / clipReloadTime : capacity;
    if (currentClipFilling >= capacity || Engine::Mathf::Approximately(currentClipFilling, capacity)) {
        // Cuts off any overshoot and sets the exact capacity, so the test at the top ends both the
        // reload and its events from the next step on.
        currentClipFilling = capacity;
        isReloading = false;
    }
    RaiseClipFilling(false);
}

void HeroAttackController::RaiseClipFilling(bool playVfx)
{
    if (eventsService)
        eventsService->CharacterEvents().ChangeClipFilling(characterManager, currentClipFilling, isReloading, playVfx);
}

void HeroAttackController::CustomDrawGizmos()
{
    Engine::Transform* t = target.Get();
    if (!t || !TargetCharacter()) return;
    Character::IStatsHandler* stats = TargetCharacter()->StatsHandler();
    if (stats && stats->IsDead()) return;
    Engine::Gizmos::color = Engine::Color::blue;
    Engine::Gizmos::DrawLine(GetTransform()->Position(), t->Position());
}

// ---------------------------------------------------------------- radius

void VisualRadiusPresenter::Initialize(const std::shared_ptr<Data::CharacterVfxsInfo>& characterVfxInfo, float radius)
{
    if (!characterVfxInfo) return;
    const std::string id = characterVfxInfo->GetIdPathByType(Data::VfxType::Radius);
    auto vfx = Data::DataHub::Instance().Vfx();
    if (id.empty() || !vfx) return;
    const std::string path = vfx->GetVFXPath(id);
    if (path.empty()) return;
    Engine::GameObject* effect = Services::SceneObjectPool::Get(path);
    if (!effect) return;
    Engine::Transform* transform = effect->GetTransform();
    // Parented without keeping the world placement. The local values are then set afresh, since a
    // pooled object may carry those of its last use.
    transform->SetParent(GetTransform(), false);
    transform->SetLocalPosition(Engine::Vector3::zero);
    transform->SetLocalRotation(Engine::Quaternion::identity);
    // Scaled by the radius on the ground axes only, so the effect grows in width but keeps its
    // height.
    transform->SetLocalScale({radius, 1.0f, radius});
    effect_ = effect;
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::HeroAttackController, "Brimrock.Character.Attack")
BRIM_COMPONENT(Brimrock::Combat::VisualRadiusPresenter, "Brimrock.Character.Attack")
