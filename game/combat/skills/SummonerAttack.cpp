/*
 * Summons minions for a character, tracks them up to a limit and can kill them off when the
 * summoner dies. Initialize builds a shared state that holds a copy of the settings, the minion
 * list and the subscriptions. TryAttack picks a point and number of passes, and a timer later
 * spawns the minions from that state. The per-frame update switches the attack on or off by the
 * number of living minions, and death events shrink the list or start the killing. Timers and
 * listeners owned by the state refer to it weakly, while the killing's calls hold it strongly
 * because they must outlast the skill.
 */
#include "game/combat/skills/SummonerAttack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/IAttackController.h"
#include "game/level/IEnemyService.h"
#include "game/level/IVfxService.h"
#include "game/level/assets/SnapshotStyles.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/HitRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Combat {

namespace {

using Character::ICharacterManager;
using Skills::SummonerAttackSkill;

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

// The raw pointer serves to match a death event to its entry and must not be followed, as the
// minion may already be destroyed. The handle reads as null in that case.
struct Minion {
    ICharacterManager* manager = nullptr; // compared only; read through `handle`
    Engine::Handle<ICharacterManager> handle;
};

// What a bound copy holds. Shared with the killing's delayed calls, which outlive the skill.
struct SummonerState {
    // The copy's settings, kept apart from the copy: deferred work never reaches the copy.
    std::shared_ptr<const SummonerAttackSkill> settings;
    Engine::Handle<ICharacterManager> owner;
    Engine::Handle<ICharacterManager> enemy; // the target of the latest attack
    // Holds the timer for the passes and those for the ground effects. Disposing it cancels
    // whatever of the summoning is still pending.
    std::shared_ptr<Engine::CompositeDisposable> spawnProcess; // the current summoning's timers
    std::vector<Minion> spawnedMinions;
    std::vector<Minion> spawnedMinionsDestroyedCache;
    Engine::DisposablePtr updateEveryFrame;
    Engine::CompositeDisposable ownerSubscriptions;
};

// One subject for all summoners, created on first use, so a subscriber can come before the first
// skill is bound.
const std::shared_ptr<Engine::Subject<ICharacterManager*>>& SummonedSubject()
{
    static const auto subject = std::make_shared<Engine::Subject<ICharacterManager*>>();
    return subject;
}

// Null before Initialize. The cast relies on Initialize having stored a SummonerState in this
// slot.
SummonerState* StateOf(const SummonerAttackSkill& skill) { return static_cast<SummonerState*>(skill.runtimeState.get()); }

Engine::Transform* RootOf(ICharacterManager* manager)
{
    Engine::GameObject* root = manager ? manager->Root() : nullptr;
    return root ? root->GetTransform() : nullptr;
}

// The manager must not be null. A character without a stats handler counts as alive.
bool IsDead(ICharacterManager* manager)
{
    Character::IStatsHandler* stats = manager->StatsHandler();
    return stats && stats->IsDead();
}

// Minions destroyed without a death (the room went) no longer count.
void ForgetGone(SummonerState& state)
{
    std::erase_if(state.spawnedMinions, [](const Minion& minion) { return !minion.handle.Get(); });
}

void DisposeSpawnProcess(SummonerState& state)
{
    if (state.spawnProcess) state.spawnProcess->Dispose();
    state.spawnProcess.reset();
}

// Halfway between the summoner and the squad's average position, on height 0: a summoner at (0, 1,
// 0) and a squad at (6, 0, 4) give (3, 0, 2). Without a squad service it is the spot below or
// above the summoner on that plane.
Engine::Vector3 SpawnPoint(ICharacterManager* owner)
{
    Engine::Transform* root = RootOf(owner);
    const Engine::Vector3 from = root ? root->Position() : Engine::Vector3::zero;
    auto squad = Hub().HeroesGroupService();
    const Engine::Vector3 to = squad ? squad->AveragePosition() : from;
    Engine::Vector3 point = (from + to) * 0.5f;
    point.y = 0.0f;
    return point;
}

// Cuts the configured passes down to the room left under the limit. With a limit of 5 and 3
// living, one pass stays one, while three passes become two; at 5 living the answer is 0. Entries
// of destroyed minions must be dropped beforehand, or they take up room here.
int PassesFor(const SummonerAttackSkill& skill, const SummonerState& state)
{
    const int limit = skill.limitMinionSpawnCount;
    const int live = static_cast<int>(state.spawnedMinions.size());
    const int passes = skill.minionSpawnCount;
    if (live >= limit) return 0;
    if (live + passes < limit) return passes;
    return limit - live;
}

Engine::AnimationCurve DefaultFallCurve()
{
    Engine::AnimationCurve curve;
    curve.AddKey(0.0f, -1.0f);
    curve.AddKey(1.2f, 0.0f);
    return curve;
}

void SummonMinion(const SummonerAttackSkill& skill, const std::shared_ptr<SummonerState>& state,
                  const std::string& id, const Engine::Vector3& point)
{
    auto enemies = Hub().EnemyService();
    ICharacterManager* minion = enemies ? enemies->EnemySpawn(id, point, false) : nullptr;
    Engine::Transform* root = RootOf(minion);
    // A failed spawn, or a minion without a root, is not recorded or announced.
    if (!root) return;
    Level::SnapshotStyles::MarkMinion(minion);
    // A positive offset puts the minion below the point: with 2 and a point at height 0 it is set
    // to height -2. A negative one puts it above.
    root->SetPosition(point - Engine::Vector3::up * skill.spawnPointMinionOffsetY);
    // Recorded at the spawn, so a minion counts toward the limit while it is still moving into
    // place. SpawnedEnemies follows when the move completes, and only if the minion still exists
    // by then.
    state->spawnedMinions.push_back({minion, Engine::Handle<ICharacterManager>(minion)});
    const Engine::Handle<ICharacterManager> handle(minion);
    Engine::TransformTweens::Move(root, point, skill.startFallDurationSeconds)
        ->SetEase(skill.startFallCurve.Length() > 0 ? skill.startFallCurve : DefaultFallCurve())
        ->SetLink(root->GetGameObject())
        ->OnComplete([handle] {
            ICharacterManager* live = handle.Get();
            auto events = Hub().EventsService();
            if (live && events) events->CharacterEvents().SpawnedEnemies(dynamic_cast<Engine::Object*>(live));
        });
    // Listeners run inside this call, after the minion has entered the list, so they can already
    // find it through Minions.
    SummonedSubject()->OnNext(minion);
    // A listener above may have ended the summoning, for instance through the summoner's death,
    // which clears the process. The ground effect's timer would then have nothing to belong to.
    if (!state->spawnProcess) return;
    const std::string groundVfx = skill.spawnMinionGroundVfx;
    Engine::AddTo(Engine::Observable::Timer(skill.delayMinionSpawnGroundFxSeconds)->Subscribe([groundVfx, point](std::int64_t) {
        if (groundVfx.empty()) return;
        if (auto vfx = Hub().VfxService()) vfx->PlayVFX(groundVfx, nullptr, point);
    }),
                  state->spawnProcess);
}

// One pass spawns a minion for each id the current location returns for the type mask, so a pass
// can bring several minions or none.
void RunPasses(const SummonerAttackSkill& skill, const std::shared_ptr<SummonerState>& state, int passes,
               const Engine::Vector3& point)
{
    for (int pass = 0; pass < passes; ++pass) {
        auto locations = Data::DataHub::Instance().Locations();
        Data::LocationPtr location = locations ? locations->CurrentLocation() : nullptr;
        if (!location) return;
        for (const std::string& id : location->GetMobsIdsByTypesMask(skill.minionTypes)) {
            // Scales a random point of the unit circle: (0.5, -0.5) with a radius of 4 around (3,
            // 0, 2) places the minion at (5, 0, 0).
            const Engine::Vector2 r = Engine::Random::InsideUnitCircle();
            SummonMinion(skill, state, id,
                         {point.x + r.x * skill.minionSpawnRadius, 0.0f, point.z + r.y * skill.minionSpawnRadius});
        }
    }
}

void PlayWindUp(const SummonerAttackSkill& skill, ICharacterManager* owner)
{
    if (skill.bookWindUpVfx.empty()) return;
    Engine::Transform* root = RootOf(owner);
    if (!root) return;
    // The call comes after a delay, so it looks the owner up again through the handle. The link
    // ties the call to the root object as well.
    const Engine::Handle<ICharacterManager> handle(owner);
    const std::string id = skill.bookWindUpVfx;
    Engine::Tweens::DelayedCall(
        skill.delayShowBookWindUpVfxSeconds,
        [handle, id] {
            ICharacterManager* live = handle.Get();
            Character::ISkinHandler* skin = live ? live->SkinHandler() : nullptr;
            Engine::Transform* anchor = skin ? skin->WeaponRoot() : nullptr;
            // Without a skin or a weapon root the effect is anchored to the character's root.
            if (!anchor) anchor = RootOf(live);
            if (!anchor) return;
            if (auto vfx = Hub().VfxService()) vfx->PlayVFX(id, anchor, anchor->Position());
        },
        false)
        ->SetLink(root->GetGameObject());
}

void TryAttack(SummonerAttackSkill& skill, const Skills::AttackRequest& request)
{
    auto state = std::static_pointer_cast<SummonerState>(skill.runtimeState);
    if (!state) return;
    // Kept beyond this attack: the killing uses the latest target to choose its push direction.
    state->enemy = request.enemy;
    // Must come before PassesFor, which counts the entries of the list.
    ForgetGone(*state);
    const Engine::Vector3 point = SpawnPoint(skill.characterManager);
    // A new attack replaces the one before: if that one's timer has not fired yet, its minions do
    // not appear.
    DisposeSpawnProcess(*state);
    state->spawnProcess = std::make_shared<Engine::CompositeDisposable>();
    const int passes = PassesFor(skill, *state);

    if (!skill.spawnVfx.empty()) {
        auto vfx = Hub().VfxService();
        if (Engine::GameObject* circle = vfx ? vfx->PlayVFX(skill.spawnVfx, nullptr, point) : nullptr) {
            Engine::Transform* t = circle->GetTransform();
            t->SetLocalScale(Engine::Vector3::one);
            // The radius is doubled because scale sets the width: a radius of 4 leads to a scale
            // of 8, so an effect one unit wide covers the spawn circle.
            Engine::TransformTweens::Scale(t, Engine::Vector3::one * (2.0f * skill.minionSpawnRadius),
                                           skill.durationSpawnFxScaleSeconds);
        }
        // The passes start when the circle has had time to reach full size. Their number was fixed
        // at the attack and is not worked out again. The callback holds the state weakly, since
        // the state owns this timer and a strong reference would form a cycle.
        Engine::AddTo(Engine::Observable::Timer(skill.durationSpawnFxScaleSeconds)
                          ->Subscribe([weak = std::weak_ptr<SummonerState>(state), passes, point](std::int64_t) {
                              if (auto live = weak.lock()) RunPasses(*live->settings, live, passes, point);
                          }),
                      state->spawnProcess);
    }
    PlayWindUp(skill, skill.characterManager);
}

// One delayed killing hit (see the banner).
void KillMinion(const SummonerAttackSkill& skill, const std::shared_ptr<SummonerState>& state, const Minion& minion,
                bool showEffect)
{
    ICharacterManager* target = minion.handle.Get();
    Engine::Transform* root = RootOf(target);
    // The hit was scheduled earlier, so the minion may have died or been destroyed in the
    // meantime. Stopping here spares it a second death.
    if (!root || IsDead(target)) return;
    if (showEffect && skill.showFxMinionAndSummonerDestroy && !skill.minionDestroyVfx.empty()) {
        if (auto vfx = Hub().VfxService()) vfx->PlayVFX(skill.minionDestroyVfx, root, root->Position());
    }
    auto events = Hub().EventsService();
    if (!events) return;
    ICharacterManager* owner = state->owner.Get();
    ICharacterManager* enemy = state->enemy.Get();
    Engine::Transform* ownerRoot = RootOf(owner);
    Engine::Transform* enemyRoot = RootOf(enemy);
    // Minions are pushed along the line from the summoner to its latest target. When either of
    // them is gone, the minion is pushed backward from its own facing.
    const Engine::Vector3 force = ownerRoot && enemyRoot ? (enemyRoot->Position() - ownerRoot->Position()).Normalized()
                                                         : -root->Forward();
    auto info = target->CharacterInfo();
    // The damage equals the base health: a minion with 120 base hp takes a hit of 120, however
    // much it has left. Without character info the hit carries 0.
    const int damage = info ? info->BaseStats().hp : 0;
    events->CharacterEvents().DamageCharacter(Services::Events::HitRecords::Make(
        dynamic_cast<Engine::Object*>(owner), target, damage, true, force, skill.minionPushSettings,
        enemyRoot ? enemyRoot->GetGameObject() : nullptr, Services::Events::DamageType::None, false));
}

// The killing's calls hold the state: they run even after the skill is disposed.
void StartKilling(const SummonerAttackSkill& skill, const std::shared_ptr<SummonerState>& state)
{
    // Taken from the state rather than from `skill`, because the reference need not be valid when
    // the calls run.
    const std::shared_ptr<const SummonerAttackSkill> settings = state->settings;
    Engine::Tweens::DelayedCall(
        skill.delayBetweenDieAndDestroyMinionsSeconds,
        [settings, state] {
            // The list is read when the delay ends, not at the summoner's death, so minions that
            // died in between are not scheduled.
            ForgetGone(*state);
            // Works on a copy, since deaths remove entries from spawnedMinions and would shift the
            // positions the effect rule below depends on.
            state->spawnedMinionsDestroyedCache = state->spawnedMinions;
            const auto& cache = state->spawnedMinionsDestroyedCache;
            for (std::size_t i = 0; i < cache.size(); ++i) {
                // With the skip setting on, the effect plays for positions 0, 2 and 4 but not for
                // 1 and 3, which halves the effects of a large group. The hit itself is dealt
                // either way.
                const bool showEffect = !(settings->skipHonestDestroyMinionVfxFx && i % 2 == 1);
                const Minion minion = cache[i];
                // A random delay per minion spreads the deaths over the interval instead of
                // putting them in one frame.
                const float delay = Engine::Random::Range(0.0f, settings->destroyMinionsDelayIntervalSeconds);
                Engine::Tweens::DelayedCall(
                    delay, [settings, state, minion, showEffect] { KillMinion(*settings, state, minion, showEffect); },
                    false);
            }
        },
        false);
}

void SummonerDied(const SummonerAttackSkill& skill, const std::shared_ptr<SummonerState>& state)
{
    // Comes first so that a summoning still under way cannot add minions after the death.
    DisposeSpawnProcess(*state);
    if (skill.canDestroyMinions) StartKilling(skill, state);
    if (skill.showFxMinionAndSummonerDestroy && !skill.mobDestroyVfx.empty()) {
        Engine::Transform* root = RootOf(state->owner.Get());
        auto vfx = Hub().VfxService();
        if (root && vfx) vfx->PlayVFX(skill.mobDestroyVfx, root, root->Position());
    }
}

// Ends the timers and listeners but leaves the state on the skill, so Minions can still read the
// list and a killing already started goes on. Before Initialize it does nothing.
void Dispose(SummonerAttackSkill& skill)
{
    SummonerState* state = StateOf(skill);
    if (!state) return;
    DisposeSpawnProcess(*state);
    if (state->updateEveryFrame) state->updateEveryFrame->Dispose();
    state->updateEveryFrame.reset();
    state->ownerSubscriptions.Dispose();
}

void Initialize(SummonerAttackSkill& skill)
{
    // Binding again first ends the old state's update and listeners; otherwise two updates could
    // set the same attack state.
    if (StateOf(skill)) Dispose(skill);
    auto state = std::make_shared<SummonerState>();
    skill.runtimeState = state;
    // Done before the settings are copied, so that the copy has a curve as well.
    if (skill.startFallCurve.Length() == 0) skill.startFallCurve = DefaultFallCurve();
    auto settings = std::make_shared<SummonerAttackSkill>(skill);
    // The copied runtime state points to the new state, which is about to own the copy. Left in
    // place, it would close a reference cycle and neither would be freed.
    settings->runtimeState.reset();
    state->settings = settings;
    ICharacterManager* owner = skill.characterManager;
    state->owner = owner;
    const std::weak_ptr<SummonerState> weak = state;
    state->updateEveryFrame = Engine::Observable::EveryUpdate()->Subscribe([weak](std::int64_t) {
        auto live = weak.lock();
        ICharacterManager* summoner = live ? live->owner.Get() : nullptr;
        IAttackController* attack = summoner ? summoner->AttackController() : nullptr;
        if (!attack) return;
        ForgetGone(*live);
        // Evaluated each frame: with a limit of 4 the attack is on at 3 living minions and off at
        // 4, and a minion's death turns it on again at the next update.
        attack->SetSkillAttackState(static_cast<int>(live->spawnedMinions.size()) <
                                    live->settings->limitMinionSpawnCount);
    });

    auto events = Hub().EventsService();
    Engine::GameObject* root = owner ? owner->Root() : nullptr;
    // Without the service or a root the update above stays active, but no deaths are heard.
    if (!events || !root) return;
    auto& characters = events->CharacterEvents();
    const auto* enemyInfo = dynamic_cast<const Data::EnemyInfo*>(skill.characterInfo.get());
    const bool overkill = enemyInfo && enemyInfo->enableOverkill;
    // For an enemy with overkill enabled the overkill event stands in for the death as the start
    // of the killing. The death listener below then ignores the owner, so SummonerDied does not
    // run for both events.
    if (overkill) {
        auto subscription = characters.CharacterOverkilled()->Subscribe(
            [weak, owner](const std::shared_ptr<Level::OverkilledEventData>& data) {
                auto live = weak.lock();
                if (live && data && data->CharacterManager() == owner) SummonerDied(*live->settings, live);
            });
        state->ownerSubscriptions.Add(subscription);
        Engine::AddTo(subscription, root);
    }
    auto died = characters.CharacterDied()->Subscribe([weak, owner, overkill](ICharacterManager* dead) {
        auto live = weak.lock();
        if (!live || !dead) return;
        auto& minions = live->spawnedMinions;
        // The dead character is compared by address alone. A minion's own death leaves the list
        // here, which frees its place under the limit.
        const auto it = std::find_if(minions.begin(), minions.end(), [dead](const Minion& m) { return m.manager == dead; });
        if (it != minions.end()) {
            minions.erase(it);
            return;
        }
        if (dead == owner && !overkill) SummonerDied(*live->settings, live);
    });
    state->ownerSubscriptions.Add(died);
    // Tied to the root as well as to the state, so the listener ends with whichever goes first.
    Engine::AddTo(died, root);
}

// Runs during static initialisation and gives the skill data its three handlers.
const bool registered = [] {
    auto& runtime = SummonerAttackSkill::Runtime();
    runtime.initialize = &Initialize;
    runtime.tryAttack = &TryAttack;
    runtime.dispose = &Dispose;
    return true;
}();

} // namespace

std::vector<ICharacterManager*> SummonerAttack::Minions(const SummonerAttackSkill& skill)
{
    std::vector<ICharacterManager*> minions;
    // Destroyed minions can stay in the list until the next clean-up, so they are filtered here
    // without changing the state. An unbound skill gives an empty result.
    if (const SummonerState* state = StateOf(skill))
        for (const Minion& minion : state->spawnedMinions)
            if (ICharacterManager* live = minion.handle.Get()) minions.push_back(live);
    return minions;
}

const Engine::ObservablePtr<ICharacterManager*>& SummonerAttack::MinionSummoned()
{
    // Exposes the shared subject as a plain observable. The static keeps the returned reference
    // valid between calls.
    static const Engine::ObservablePtr<ICharacterManager*> stream = SummonedSubject();
    return stream;
}

} // namespace Brimrock::Combat
