/*
 * Makes needles that hang in the air for a moment and then fly, with every delay run by a timer.
 * The functions are hooked into the skill record's runtime table at load, and Initialize gives
 * each skill copy a state object that the timers, event listeners and queries share. A
 * single-target attack runs in volleys: needles appear one by one, launch together, and the next
 * volley follows after a pause. A group attack splits the targets into stages and gives each
 * member a needle with a launch timer of its own. Stop cancels whatever is pending, and each new
 * attack calls it before starting.
 */
#include "game/combat/skills/IceNeedlesAttack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/combat/weapons/Weapon.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <cmath>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Skills::IceNeedlesAttackSkill;

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

// A made needle, or an empty slot (no object could be had).
struct Needle {
    // Raw pointer, to be used only through Live, which first checks that the object still exists
    // and is active.
    IBulletBehaviour* behaviour = nullptr;
    Engine::Handle<Engine::GameObject> object;
    IBulletBehaviour* Live() const
    {
        Engine::GameObject* o = object.Get();
        return o && o->ActiveSelf() ? behaviour : nullptr;
    }
};

// What one attack aims at; deferred volleys hold the enemy by handle.
struct Shot {
    Engine::Handle<ICharacterManager> enemy;
    Engine::Vector3 target;
    int damage = 0;
    bool isCritical = false;
    int layer = 0;
};

// The copy's run-time state; owned by the copy, reached by its timers through weak references.
struct NeedlesState {
    IceNeedlesAttackSkill* skill = nullptr;
    Engine::Handle<ICharacterManager> owner;
    // Index, within the current pattern, of the point the next needle starts from. It runs on
    // across the volleys of one attack and returns to 0 in Stop.
    int lastBulletRoot = 0;
    int attackCount = 0;
    // The attackCount last seen by NextPatternPoint; a difference between the two means a new
    // attack has begun and the pattern must advance.
    int lastAttackCount = 0;
    // Counts from 1; 0 means no pattern has been used yet.
    int currentBulletPatter = 0;
    std::vector<Needle> bulletsInProcess;
    std::vector<Engine::DisposablePtr> bulletsPrepareProcessDisposable;
    Engine::DisposablePtr releaseWait;
    // Volleys launched so far in the current attack. It also tells StartVolley which volley it is
    // sizing.
    int dischargeCurrentCount = 0;
    Engine::DisposablePtr dischargeDelayProcess;
    bool isMoving = false;
    // Set while there is an attack for Stop to undo; Stop does nothing when it is empty. In a
    // group attack it also holds all the timers.
    std::shared_ptr<Engine::CompositeDisposable> stagesDisposable;
    // Only the sizes of the stages are read later; the character pointers are never followed, so
    // they may outlive their characters.
    std::vector<std::vector<ICharacterManager*>> stagesCache;
    bool reportedNoGroupPoints = false;
    std::shared_ptr<Services::Events::IEventsService> events;
    Engine::CompositeDisposable ownerSubscriptions;
    bool listening = false;
    // The owner the movement listener is added for.
    const void* ownerKey = nullptr;

    ~NeedlesState()
    {
        // Timers reach the state weakly, but the event listeners hold it by raw pointer, so they
        // must be removed before the memory goes.
        for (auto& timer : bulletsPrepareProcessDisposable)
            if (timer) timer->Dispose();
        if (releaseWait) releaseWait->Dispose();
        if (dischargeDelayProcess) dischargeDelayProcess->Dispose();
        if (stagesDisposable) stagesDisposable->Dispose();
        ownerSubscriptions.Dispose();
        RemoveListeners();
    }
    void RemoveListeners()
    {
        if (!listening || !events) return;
        listening = false;
        const auto id = Services::Events::ListenerId::Of(this);
        events->CharacterEvents().OnMovementStateChanged().RemoveFor(ownerKey, id);
        events->CharacterEvents().OnPlayerTargetChanged().Remove(id);
    }
};

NeedlesState* StateOf(const IceNeedlesAttackSkill& skill) { return static_cast<NeedlesState*>(skill.runtimeState.get()); }

Engine::Transform* RootOf(ICharacterManager* manager)
{
    Engine::GameObject* root = manager ? manager->Root() : nullptr;
    return root ? root->GetTransform() : nullptr;
}

bool OwnerGone(const NeedlesState& state)
{
    // An owner that still exists but has no skin handler counts as gone too, which ends pending
    // volleys without a launch.
    ICharacterManager* owner = state.owner.Get();
    return !owner || !owner->SkinHandler();
}

Weapon::Weapon* WeaponOf(const NeedlesState& state)
{
    ICharacterManager* owner = state.owner.Get();
    Character::ISkinHandler* skin = owner ? owner->SkinHandler() : nullptr;
    return skin ? skin->GetWeapon() : nullptr;
}

void DisposeOf(Engine::DisposablePtr& disposable)
{
    if (disposable) disposable->Dispose();
    disposable.reset();
}

// StopPrepareShootingProcess.
void Stop(NeedlesState& state)
{
    // Every attack path sets this before it starts a timer, so an empty pointer means nothing is
    // pending.
    if (!state.stagesDisposable) return;
    for (auto& timer : state.bulletsPrepareProcessDisposable) DisposeOf(timer);
    state.bulletsPrepareProcessDisposable.clear();
    DisposeOf(state.releaseWait);
    // The list is taken out of the state first, so code that came back here while a needle is
    // turned off would find it empty. Volley needles leave the list at launch, so those already
    // flying are not turned off.
    const std::vector<Needle> needles = std::move(state.bulletsInProcess);
    state.bulletsInProcess.clear();
    for (const Needle& needle : needles)
        if (IBulletBehaviour* live = needle.Live(); live && !live->WasDestroyed()) live->TurnObjectOff();
    state.dischargeCurrentCount = 0;
    DisposeOf(state.dischargeDelayProcess);
    state.lastBulletRoot = 0;
    auto stages = std::move(state.stagesDisposable);
    state.stagesDisposable.reset();
    stages->Dispose();
}

Engine::Vector3 NextPatternPoint(NeedlesState& state)
{
    Weapon::Weapon* weapon = WeaponOf(state);
    const int patterns = weapon ? static_cast<int>(weapon->MultipleBulletPoints().size()) : 0;
    // The pattern advances once per attack, not per needle or volley. With 3 patterns successive
    // attacks use 1, 2, 3, 1. With none the number stays at 1 and the fallback below applies.
    if (state.attackCount != state.lastAttackCount) {
        state.lastAttackCount = state.attackCount;
        if (++state.currentBulletPatter > patterns) state.currentBulletPatter = 1;
    }
    // Never negative: an attack raises attackCount before its first needle, so the first call here
    // has already moved the number from 0 to 1.
    const int index = state.currentBulletPatter - 1;
    if (index >= patterns) {
        Engine::Transform* root = weapon ? weapon->BulletRoot() : nullptr;
        if (!root) root = RootOf(state.owner.Get());
        return root ? root->Position() : Engine::Vector3::zero;
    }
    const auto& points = weapon->MultipleBulletPoints()[static_cast<std::size_t>(index)].Points;
    // Needles go round the points of the pattern: with 3 points, five needles take 0, 1, 2, 0, 1.
    if (state.lastBulletRoot < static_cast<int>(points.size())) {
        if (Engine::Transform* point = points[static_cast<std::size_t>(state.lastBulletRoot)].Get()) {
            state.lastBulletRoot = (state.lastBulletRoot + 1) % static_cast<int>(points.size());
            return point->Position();
        }
    }
    return Engine::Vector3::zero;
}

Engine::Vector3 GroupPoint(NeedlesState& state, std::size_t index)
{
    auto squad = Hub().HeroesGroupService();
    Engine::Vector3 centre = squad ? squad->AveragePosition() : Engine::Vector3::zero;
    // The centre is put at height 0 so that the needle's height comes only from how far the weapon
    // point lies above the owner's root.
    centre.y = 0.0f;
    Engine::Transform* ownerRoot = RootOf(state.owner.Get());
    Weapon::Weapon* weapon = WeaponOf(state);
    Engine::Transform* point = nullptr;
    if (weapon && !weapon->GroupMultipleBulletPoints().empty()) {
        const auto& points = weapon->GroupMultipleBulletPoints();
        // The index wraps, so more needles than points reuse them: needle 5 of 4 points takes
        // point 1.
        point = points[index % points.size()].Get();
    } else {
        // Logged once per state, not once per needle; a new Initialize starts with the flag
        // cleared.
        if (!state.reportedNoGroupPoints) {
            state.reportedNoGroupPoints = true;
            Corvel::CustomDebug::LogWarning(
                "[IceNeedlesAttackSkill] the weapon has no groupMultipleBulletPoints: group needles start at the squad "
                "centre plus the bullet root's offset");
        }
        point = weapon ? weapon->BulletRoot() : nullptr;
    }
    if (!point || !ownerRoot) return centre;
    // Carries the point's offset from the owner over to the squad centre. With the centre at (4,
    // 0, 2), the owner at (1, 0, 1) and the point at (1, 2, 1), the needle starts at (4, 2, 2).
    return centre + (point->Position() - ownerRoot->Position());
}

Needle MakeNeedle(NeedlesState& state, const Engine::Vector3& from, const Shot& shot)
{
    // Each early return below hands back an empty slot instead of failing. Callers still list it,
    // because a volley launches only when its list reaches the planned count.
    IceNeedlesAttackSkill& skill = *state.skill;
    Needle needle;
    if (!RangeAttack::IsBulletTypeListed(skill.projectileType, skill.Id())) return needle;
    auto assets = Hub().AssetServices();
    if (!assets) return needle;
    auto levels = Hub().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    Engine::GameObject* object = assets->Bullet().GetBullet(skill.projectileType, level ? level->GetTransform() : nullptr);
    if (!object) return needle;
    // The full vector gives the flight length, the normalised one the heading: from (0, 1, 0) to
    // (3, 1, 4) the length is 5 and the heading (0.6, 0, 0.8).
    const Engine::Vector3 way = shot.target - from;
    const Engine::Vector3 direction = way.Normalized();
    Engine::Transform* transform = object->GetTransform();
    transform->SetPosition(from);
    // A needle made exactly on its target has no heading to look along, so it keeps the rotation
    // it came with.
    if (direction.SqrMagnitude() > 0.0f)
        transform->SetRotation(Engine::Quaternion::LookRotation(direction, Engine::Vector3::up));
    ICharacterManager* owner = state.owner.Get();
    if (Combat::AbilitiesHandler* abilities = owner ? owner->AbilitiesHandler() : nullptr) abilities->AddBulletBuffs(object);
    IBulletBehaviour* behaviour = RangeAttack::GetBulletBehaviour(object);
    // Needles never ricochet nor go through: both flags are the copy's ricochet flag.
    behaviour->Initialize(owner, shot.enemy.Get(), shot.layer, skill.enemyHitFx, skill.bulletSpeed, way.Magnitude(),
                          skill.bulletRange, skill.bulletSpeedCurve, skill.canRicochet, skill.canRicochet, nullptr);
    behaviour->SetStats(direction, skill.animationCurve, false, skill.aimAtPlayer, shot.damage, shot.isCritical,
                        skill.pierceableTypes, std::nullopt);
    behaviour->AddBuff(skill.buffs);
    // Holds the needle in place; Activate(true) launches it later, from Release or from its own
    // timer in a group attack.
    behaviour->Activate(false);
    if (auto vfx = Hub().VfxService(); vfx && !skill.spawnFx.empty()) vfx->PlayVFX(skill.spawnFx, nullptr, from);
    // Starts invisible at scale 0 and grows to full size, with the tween linked to the needle's
    // object.
    transform->SetLocalScale(Engine::Vector3::zero);
    Engine::TransformTweens::Scale(transform, Engine::Vector3::one, skill.durationBulletScaleAtSpawnSeconds)
        ->SetLink(object);
    needle.behaviour = behaviour;
    needle.object = object;
    return needle;
}

// Declared ahead because Release and StartVolley schedule each other.
void StartVolley(const std::shared_ptr<NeedlesState>& state, const Shot& shot);

void Release(const std::shared_ptr<NeedlesState>& state, const Shot& shot)
{
    if (OwnerGone(*state)) return;
    IceNeedlesAttackSkill& skill = *state->skill;
    // The movement listener stops an attack when the state changes; this check catches one that
    // began while the owner was already moving. Stop also drops the remaining volleys.
    if (!skill.canShootingAtMove && state->isMoving) {
        Stop(*state);
        return;
    }
    for (const Needle& needle : state->bulletsInProcess)
        if (IBulletBehaviour* live = needle.Live()) live->Activate(true);
    // Launched needles leave the list, so the next volley counts its own needles from zero.
    state->bulletsInProcess.clear();
    for (auto& timer : state->bulletsPrepareProcessDisposable) DisposeOf(timer);
    state->bulletsPrepareProcessDisposable.clear();
    // With a dischargeCount of 3 the first and second release schedule another volley and the
    // third returns here. A count of 1 or less gives a single volley.
    if (++state->dischargeCurrentCount >= skill.dischargeCount) return;
    const std::weak_ptr<NeedlesState> weak = state;
    DisposeOf(state->dischargeDelayProcess);
    // The shot is captured by value, so later volleys keep the aim point, damage and critical flag
    // of the original attack. Only the enemy is looked up afresh, through its handle.
    state->dischargeDelayProcess = Engine::Observable::Timer(skill.dischargeDelay)->Subscribe([weak, shot](std::int64_t) {
        auto live = weak.lock();
        if (live && !OwnerGone(*live)) StartVolley(live, shot);
    });
}

void StartVolley(const std::shared_ptr<NeedlesState>& state, const Shot& shot)
{
    if (OwnerGone(*state)) return;
    IceNeedlesAttackSkill& skill = *state->skill;
    // No volley timer is added to this set; it exists so that Stop sees an attack under way.
    state->stagesDisposable = std::make_shared<Engine::CompositeDisposable>();
    const int count = IceNeedlesAttack::NeedlesInVolley(skill.projectilesCount, skill.dischargeCount,
                                                        state->dischargeCurrentCount);
    // Without a needle no timer starts, so Release never runs and the attack ends here.
    if (count <= 0) return;
    const std::weak_ptr<NeedlesState> weak = state;
    // Needle i appears after i * betweenSpawnDelay: with 0.1 and 4 needles, at 0, 0.1, 0.2 and 0.3
    // seconds.
    for (int i = 0; i < count; ++i) {
        state->bulletsPrepareProcessDisposable.push_back(
            Engine::Observable::Timer(static_cast<double>(i) * skill.betweenSpawnDelay)
                ->Subscribe([weak, shot, count](std::int64_t) {
                    auto live = weak.lock();
                    if (!live || OwnerGone(*live)) return;
                    live->bulletsInProcess.push_back(MakeNeedle(*live, NextPatternPoint(*live), shot));
                    // The timer that fills the last slot starts the common wait, so
                    // shootAfterSpawnDelay counts from the last needle made. Empty slots count as
                    // well; otherwise one missing object would hold back the whole volley.
                    if (static_cast<int>(live->bulletsInProcess.size()) != count) return;
                    DisposeOf(live->releaseWait);
                    live->releaseWait = Engine::Observable::Timer(live->skill->shootAfterSpawnDelay)
                                            ->Subscribe([weak, shot](std::int64_t) {
                                                if (auto again = weak.lock()) Release(again, shot);
                                            });
                }));
    }
}

void TryAttack(IceNeedlesAttackSkill& skill, const Skills::AttackRequest& request)
{
    auto state = std::static_pointer_cast<NeedlesState>(skill.runtimeState);
    if (!state) return;
    // Raised first so the pattern advances. Stop must come before StartVolley: it sets the volley
    // count back to 0, by which the first volley is sized.
    ++state->attackCount;
    Stop(*state);
    StartVolley(state, {request.enemy, request.aimPoint, request.damage, request.isCritical, request.layer});
}

// SetCharactersToStages.
void SetCharactersToStages(NeedlesState& state, const std::vector<ICharacterManager*>& group, int stages)
{
    state.stagesCache.clear();
    const int n = static_cast<int>(group.size());
    int k = 0;
    int stage = 0;
    while (k < n) {
        // The first round gives one member to each new stage. As there are never more stages than
        // members, no stage stays empty.
        int take = 1;
        if (stage >= static_cast<int>(state.stagesCache.size())) {
            state.stagesCache.emplace_back();
        } else {
            // Later rounds add a random share bounded by a percentage of those still waiting. With
            // 10 members, 3 stages and 50 percent, 7 remain after the first round and the bound is
            // ceil(3.5) = 4. The share is at least 1, so the loop always ends.
            const int bound = static_cast<int>(
                std::ceil(static_cast<double>(state.skill->characterCountMaxPercent) * (n - k) * 0.01));
            take = bound > 1 ? Engine::Random::Range(1, bound) : 1;
        }
        for (int i = 0; i < take && k < n; ++i) state.stagesCache[static_cast<std::size_t>(stage)].push_back(group[k++]);
        stage = (stage + 1) % stages;
    }
}

void TryAttackInGroup(IceNeedlesAttackSkill& skill, const Skills::AttackRequest& request)
{
    auto state = std::static_pointer_cast<NeedlesState>(skill.runtimeState);
    if (!state || !request.group || request.group->empty()) return;
    ++state->attackCount;
    // At least one stage, even when maxStagesCountGroup is 0, because the stage index is taken
    // modulo this number.
    const int stages = std::max(1, std::min(static_cast<int>(request.group->size()), skill.maxStagesCountGroup));
    SetCharactersToStages(*state, *request.group, stages);
    Stop(*state);
    state->stagesDisposable = std::make_shared<Engine::CompositeDisposable>();
    const std::weak_ptr<NeedlesState> weak = state;
    const Shot shot{request.enemy, request.aimPoint, request.damage, request.isCritical, request.layer};
    // Ties each timer to this attack's own set: once Stop has disposed it, a late callback does
    // nothing, even if a newer attack has a set of its own.
    const std::weak_ptr<Engine::CompositeDisposable> process = state->stagesDisposable;
    for (std::size_t j = 0; j < state->stagesCache.size(); ++j) {
        const int members = static_cast<int>(state->stagesCache[j].size());
        state->stagesDisposable->Add(
            Engine::Observable::Timer(static_cast<double>(j) * skill.betweenSpawnStageDelayInGroup)
                ->Subscribe([weak, process, shot, members](std::int64_t) {
                    auto live = weak.lock();
                    auto set = process.lock();
                    if (!live || !set || set->IsDisposed()) return;
                    for (int m = 0; m < members; ++m) {
                        // Delays add up: with 1.0 between stages and 0.2 between needles, the
                        // third needle of the second stage appears at 1.0 + 2 * 0.2 = 1.4 seconds.
                        set->Add(Engine::Observable::Timer(static_cast<double>(m) *
                                                           live->skill->betweenSpawnProjectileDelayInGroup)
                                     ->Subscribe([weak, process, shot](std::int64_t) {
                                         auto state = weak.lock();
                                         auto timers = process.lock();
                                         if (!state || !timers || timers->IsDisposed()) return;
                                         // The list size serves as a running number across all
                                         // stages, so the needles take the weapon's group points
                                         // in turn.
                                         const Engine::Vector3 from = GroupPoint(*state, state->bulletsInProcess.size());
                                         const Needle needle = MakeNeedle(*state, from, shot);
                                         // Group needles stay listed after launch, so the
                                         // numbering goes on and a change of target can still
                                         // reach them in flight.
                                         state->bulletsInProcess.push_back(needle);
                                         timers->Add(Engine::Observable::Timer(state->skill->betweenAttackSpawnInGroup)
                                                         ->Subscribe([needle](std::int64_t) {
                                                             // Holds its own copy of the slot, and Live makes it
                                                             // do nothing if the needle has been turned off
                                                             // meanwhile.
                                                             if (IBulletBehaviour* b = needle.Live()) b->Activate(true);
                                                         }));
                                     }));
                    }
                }));
    }
}

void OnPlayerTargetChanged(NeedlesState& state, Engine::Transform* target, bool enable)
{
    // A target being switched off changes nothing; needles keep the enemy they have.
    if (!enable || !target) return;
    auto* character = target->GetGameObject()->GetComponent<ICharacterManager>();
    if (!character) return;
    const float limit = state.skill->changeTargetTrajectoryPercent;
    // Needles past the limit keep their course; one exactly at it still turns. Volley needles are
    // listed only until launch, so this reaches just the waiting ones.
    for (const Needle& needle : state.bulletsInProcess)
        if (IBulletBehaviour* live = needle.Live(); live && live->Progress() <= limit) live->ReInitTarget(character);
}

void Dispose(IceNeedlesAttackSkill& skill)
{
    NeedlesState* state = StateOf(skill);
    if (!state) return;
    // The state object itself stays with the skill, so the queries at the end of the file still
    // answer after this.
    Stop(*state);
    state->RemoveListeners();
    state->ownerSubscriptions.Dispose();
}

void Initialize(IceNeedlesAttackSkill& skill)
{
    // Binding a copy again first stops the old state's attack and removes its listeners.
    if (StateOf(skill)) Dispose(skill);
    auto state = std::make_shared<NeedlesState>();
    skill.runtimeState = state;
    state->skill = &skill;
    ICharacterManager* owner = skill.characterManager;
    state->owner = owner;
    state->events = Hub().EventsService();
    // The state is already in place, so attacks work without the events service; they just do not
    // react to movement, target changes or the owner's death.
    if (!state->events) return;
    auto& characters = state->events->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(state.get());
    NeedlesState* raw = state.get();
    state->listening = true;
    // Kept in the state because the listener must be removed under the same key, even when the
    // owner no longer exists.
    state->ownerKey = Services::Events::ListenerKey(owner);
    characters.OnMovementStateChanged().AddFor(state->ownerKey, id, [raw](Engine::Object* sender, bool moving) {
        if (!Services::Events::IsSameObject(sender, raw->owner.Get())) return;
        raw->isMoving = moving;
        // Any change of movement, a start or a halt, drops the attack.
        if (!raw->skill->canShootingAtMove) Stop(*raw);
    });
    characters.OnPlayerTargetChanged().Add(
        id, [raw](Engine::Transform* target, bool enable) { OnPlayerTargetChanged(*raw, target, enable); });
    Engine::GameObject* root = owner ? owner->Root() : nullptr;
    if (!root) return;
    const std::weak_ptr<NeedlesState> weak = state;
    // The owner pointer is only compared here, never followed.
    auto died = characters.SubscribeCharacterDiedOf(owner, [weak, owner](ICharacterManager* dead) {
        if (auto live = weak.lock(); live && dead == owner) Stop(*live);
    });
    // Held twice: the subscription ends with the state or with the owner's root, whichever goes
    // first.
    state->ownerSubscriptions.Add(died);
    Engine::AddTo(died, root);
}

// The variable exists so that the lambda runs during static initialisation and fills the table.
const bool registered = [] {
    auto& runtime = IceNeedlesAttackSkill::Runtime();
    runtime.initialize = &Initialize;
    runtime.tryAttack = &TryAttack;
    runtime.tryAttackInGroup = &TryAttackInGroup;
    runtime.dispose = &Dispose;
    return true;
}();

} // namespace

int IceNeedlesAttack::NeedlesInVolley(int projectilesCount, int dischargeCount, int volley)
{
    // A count of 0 or less is treated as one volley, which also keeps the division valid.
    const int d = std::max(1, dischargeCount);
    if (projectilesCount <= 0) return 0;
    // Rounds up: 5 needles in 2 volleys give (5 + 1) / 2 = 3. On an uneven split the first volley
    // takes one fewer, so they go out as 2 and 3; 6 in 2 go as 3 and 3. A size of 1 is not
    // reduced, so the first volley is never empty.
    const int a = (projectilesCount + d - 1) / d;
    if (volley == 0 && projectilesCount % d != 0) return a > 1 ? a - 1 : a;
    return a;
}

std::vector<IBulletBehaviour*> IceNeedlesAttack::ActiveBullets(const IceNeedlesAttackSkill& skill)
{
    std::vector<IBulletBehaviour*> bullets;
    if (const NeedlesState* state = StateOf(skill))
        for (const Needle& needle : state->bulletsInProcess)
            if (IBulletBehaviour* live = needle.Live()) bullets.push_back(live);
    return bullets;
}

int IceNeedlesAttack::DischargeCount(const IceNeedlesAttackSkill& skill)
{
    const NeedlesState* state = StateOf(skill);
    return state ? state->dischargeCurrentCount : 0;
}

std::vector<int> IceNeedlesAttack::StageSizes(const IceNeedlesAttackSkill& skill)
{
    std::vector<int> sizes;
    // Describes the latest group attack; neither Stop nor a single-target attack clears it.
    if (const NeedlesState* state = StateOf(skill))
        for (const auto& stage : state->stagesCache) sizes.push_back(static_cast<int>(stage.size()));
    return sizes;
}

} // namespace Brimrock::Combat
