/*
 * Keeps the enemies of a room from their spawn to the removal of their bodies. Spawn requests, at
 * once or after a delay, meet in EnemySpawn, which enters the enemy in three lists that share one
 * index; PlayEntrance then reports it to whoever asked. An overkill takes the enemy out of those
 * lists, lets the body wait, sinks it and destroys it. A room change tears the old room down first
 * and then starts the timer, or waits for the first joystick move, that sets the spawner going.
 * Steps that can leave the room empty end in CheckIfAllKilled, which raises the clear event. Most
 * delayed callbacks hold a weak copy of `life` and do nothing once the service is gone.
 */
#include "game/level/enemies/EnemyService.h"

#include "engine/content/Resources.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/Observable.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterAppearHandler.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/enemies/EnemyHealthBarAccess.h"
#include "game/level/enemies/SpawnerEnvironment.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/level/spawn/SpawnableObject.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/VfxRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"

#include <algorithm>
#include <limits>

namespace Brimrock::Level {

namespace {

constexpr float SinkDepth = -3.0f;

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

// A cross-cast from the character interface to the engine object behind it; nullptr for a null
// enemy or a character that is not an engine object.
Engine::Object* AsObject(Character::ICharacterManager* enemy) { return dynamic_cast<Engine::Object*>(enemy); }

Engine::GameObject* SkinObject(Character::ICharacterManager* enemy)
{
    // The handler is an interface, so its scene object can be reached only if the implementation
    // is a component as well.
    auto* skin = dynamic_cast<Engine::Component*>(enemy->SkinHandler());
    return skin ? skin->GetGameObject() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- health-bar access

namespace {
EnemyHealthBarAccess& HealthBarAccessSlot()
{
    // Built on the first call, so a registration made during static initialization already finds
    // it. References handed out by Current stay valid and show later registrations.
    static EnemyHealthBarAccess access;
    return access;
}
} // namespace

// The whole set of calls is replaced, never merged, so a call left empty is gone; users test each
// one before calling it.
void EnemyHealthBarAccess::Register(EnemyHealthBarAccess access) { HealthBarAccessSlot() = std::move(access); }
const EnemyHealthBarAccess& EnemyHealthBarAccess::Current() { return HealthBarAccessSlot(); }

// ---------------------------------------------------------------- construction

EnemyService::EnemyService(std::shared_ptr<Services::Events::IEventsService> events)
    : eventsService(std::move(events)),
      smartSpawner(std::make_unique<SmartSpawner>(SpawnerEnvironment::FromGame(this, eventsService))),
      // Made here and not only in Initialize: an enemy may finish its overkill before the
      // game state initializes the service, and its sink timer needs a home.
      disposables(std::make_shared<Corvel::CompositeDisposable>())
{
    // Read before the subscriptions below, because it decides whether the joystick listener is
    // added at all.
    if (auto timings = Timings()) showEnemiesAfterPlayerMove = timings->showEnemiesAfterPlayerMove;
    uaService = internal::TryUaService();
    // Without the events service nothing is subscribed, the developer settings included.
    if (!eventsService) return;

    subscriptions.push_back(eventsService->CharacterEvents().CharacterOverkilled()->Subscribe(
        [this](const std::shared_ptr<OverkilledEventData>& data) { OnCharacterOverkilled(data); }));
    subscriptions.push_back(eventsService->LevelEvents().RoomChanged()->Subscribe(
        [this](LevelController* controller) { OnRoomChanged(controller); }));
    subscriptions.push_back(eventsService->LevelEvents().LevelFinished()->Subscribe(
        [this](const std::shared_ptr<LevelCompleteData>& data) { OnLevelFinished(data); }));
    if (showEnemiesAfterPlayerMove) {
        eventsService->InputEvents().OnChangeDirectionJoystick().Add(
            Services::Events::ListenerId::Of(this), [this](Engine::Vector2) { OnChangeDirectionJoystick(); });
    }
    if (uaService) {
        uaService->UaDebug().OnUpdated().Add(Services::Events::ListenerId::Of(this),
                                            [this](Ua::IUaDebug* settings) { OnSettingsUpdated(settings); });
    }
}

EnemyService::~EnemyService()
{
    // Goes first: the callbacks hold only weak copies of this token, so from here on they return
    // before touching a member.
    life.reset();
    for (auto& subscription : subscriptions) subscription->Dispose();
    if (eventsService && showEnemiesAfterPlayerMove)
        eventsService->InputEvents().OnChangeDirectionJoystick().Remove(Services::Events::ListenerId::Of(this));
    if (uaService) uaService->UaDebug().OnUpdated().Remove(Services::Events::ListenerId::Of(this));
    for (auto& tween : spawnTweens)
        if (tween) tween->Kill();
    // These calls capture the service without the `life` token, so killing them here is what stops
    // them from running on a destroyed service.
    for (auto& pending : destroyTweens)
        if (pending.tween) pending.tween->Kill();
    if (startSpawnDelayTween) startSpawnDelayTween->Kill();
    if (disposables && !disposables->IsDisposed()) disposables->Dispose();
}

// ---------------------------------------------------------------- lifecycle

void EnemyService::Initialize()
{
    disposables = std::make_shared<Corvel::CompositeDisposable>();
}

void EnemyService::Dispose()
{
    // Removes live enemies and bodies still waiting to sink, but leaves the sinks already under
    // way to the loop below.
    DestroyEnemies();
    // A copy, because DestroyEnemy erases from delayedDestroyCalls while the loop runs.
    const std::vector<Sinking> sinking = delayedDestroyCalls;
    for (const Sinking& entry : sinking) DestroyEnemy(entry.enemy, entry.handle);
    if (disposables && !disposables->IsDisposed()) disposables->Dispose();
}

// ---------------------------------------------------------------- priorities

void EnemyService::ChangeAttackPriority(Enemy* enemy, float value)
{
    if (!enemy) return;
    // A first change starts from 0: adding 2 and then -0.5 leaves 1.5. The sum lasts until the
    // enemy is destroyed or the room is torn down.
    attackedEnemiesPriorities[enemy] += value;
}

float EnemyService::GetAttackPriority(Enemy* enemy) const
{
    if (!enemy) return 0.0f;
    // Looked up with find and not with the index operator, so that asking about an enemy adds no
    // entry for it.
    auto found = attackedEnemiesPriorities.find(enemy);
    return found == attackedEnemiesPriorities.end() ? 0.0f : found->second;
}

// ---------------------------------------------------------------- spawning

EnemyService::Enemy* EnemyService::EnemySpawn(const std::string& mobId, const Engine::Vector3& position,
                                               bool needGenerateEvent)
{
    Engine::Vector3 spawnPosition = position;
    // A position set beforehand overrides the caller's for one spawn. It is used up before the
    // checks below, so a refused spawn consumes it too.
    if (nextSpawnPosition) {
        spawnPosition = *nextSpawnPosition;
        nextSpawnPosition.reset();
    }

    LevelController* level = ActiveLevel();
    Engine::Transform* parent = level ? level->GetTransform() : nullptr;

    // Without its record an enemy cannot be made: the spawn is refused, and the waves
    // count it as spawned so that the room can still be cleared.
    auto enemies = Data::DataHub::Instance().Enemies();
    if (!enemies) {
        RequiredContentMissing(std::string("the enemies record \"") + Data::DataPaths::Enemies + "\" is missing");
        return nullptr;
    }
    std::string path;
    // An unknown id is logged and costs only this spawn, while a missing list or an unloadable
    // record is reported to the active level.
    if (!enemies->infoPathsByIdes.TryGetValue(mobId, path)) {
        Corvel::CustomDebug::LogError("[EnemyService] The enemy entry '" + mobId +
                                      "' is not in the enemies record: nothing spawned");
        return nullptr;
    }
    std::shared_ptr<Data::EnemyInfo> record = Engine::Resources::Load<Data::EnemyInfo>(path);
    if (!record) {
        RequiredContentMissing("the record \"" + path + "\" of the enemy entry '" + mobId +
                               "' cannot be loaded; nothing spawned");
        return nullptr;
    }
    // The newest imported row of the id is the one that counts.
    const std::string id = record->Id();
    const auto& rows = enemies->RemoteData();
    // Walks from the end and stops at the first match: with the keys a, b, a the third row is
    // applied to an enemy a and the first is never reached. The key is the record's own id, not
    // `mobId`.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->key != id) continue;
        record->SetRemoteData(*row);
        break;
    }

    // The landing effect starts before the enemy is made, at the position after any override; a
    // record without such an effect simply skips it.
    if (Data::CharacterVfxsInfoPtr vfx = record->GetCharacterVfxsInfo()) {
        const std::string landing = vfx->GetIdPathByType(Data::VfxType::LandPosition);
        if (!landing.empty()) {
            if (auto vfxService = Hub().VfxService())
                vfxService->PlayVFX(landing, parent, spawnPosition, std::nullopt, std::nullopt, true, true);
        }
    }

    auto assets = Hub().AssetServices();
    // When no enemy comes back, none of the lists has been touched yet, so there is nothing to
    // undo.
    Enemy* enemy = assets ? assets->Enemy().InstantiateEnemy(mobId, parent, spawnPosition) : nullptr;
    if (!enemy) return nullptr;

    if (Engine::GameObject* root = enemy->Root()) {
        if (auto* behaviour = root->GetComponent<Character::IEnemyBehaviourController>()) {
            auto squad = Hub().HeroesGroupService();
            // Without a squad service the enemy starts with an empty list of targets.
            behaviour->SetTargets(squad ? squad->Heroes() : std::vector<Enemy*>{});
        }
    }
    // Callers that go on to PlayEntrance pass false, since the same event is raised there once the
    // enemy has appeared; true would announce it twice.
    if (needGenerateEvent && eventsService) eventsService->CharacterEvents().SpawnedEnemies(AsObject(enemy));

    // The three lists grow and shrink together: index i means the same enemy in each, so an
    // insertion or removal in one must be made in all.
    allEnemies.push_back(enemy);
    enemyHandles.emplace_back(enemy);
    enemyRecords.push_back(record);
    // Every enemy of the room may die and sink at once: the lists of bodies have room for
    // them from the spawn on (grown with the enemies' own list), not from the first death
    // after a new peak of a fight.
    if (destroyTweens.capacity() < allEnemies.size()) destroyTweens.reserve(allEnemies.capacity());
    if (delayedDestroyCalls.capacity() < allEnemies.size()) delayedDestroyCalls.reserve(allEnemies.capacity());
    return enemy;
}

void EnemyService::PlayEntrance(Enemy* enemy, EnemyCreated onCreated)
{
    const std::weak_ptr<int> alive = life;
    const Engine::Handle<Enemy> handle(enemy);
    // From here until the entrance completes the enemy holds the room open, even if it has already
    // left the live list.
    enteringEnemies.push_back(handle);
    auto completed = [this, alive, handle, onCreated](Engine::Object* character) {
        if (alive.expired()) return;
        // Removed before the check further down, which would otherwise still count this enemy as
        // entering and not clear the room.
        std::erase(enteringEnemies, handle);
        if (eventsService) eventsService->CharacterEvents().SpawnedEnemies(character);
        // Resolved after the event, so an enemy that is gone by then is not handed to the caller.
        Enemy* live = handle.Get();
        if (!live) return;
        if (onCreated) onCreated(live);
        // An enemy killed during its entrance left the room's live enemies before its wave
        // knew of it: the wave hears of the removal now, or it would wait for it forever.
        if (IndexOf(live) >= allEnemies.size()) {
            // Must follow onCreated, through which the wave learns of the enemy; a removal before
            // that would concern an enemy it does not know.
            smartSpawner->RemoveCharacter(live);
            CheckIfAllKilled();
        }
    };
    if (Character::ICharacterAppearHandler* appear = enemy->CharacterAppearHandler())
        appear->TryPerformAction(std::move(completed));
    else
        completed(AsObject(enemy)); // a character without an entrance has appeared at once
}

void EnemyService::DelayedEnemySpawn(const Engine::Vector3& position, const std::string& mobId, EnemyCreated onCreated)
{
    LevelController* level = ActiveLevel();
    // With no active level nothing is scheduled and onCreated is not called.
    if (!level) return;

    const auto timings = Timings();
    const float delay = timings ? timings->enemiesAppearDelay : 0.1f;
    const std::weak_ptr<int> alive = life;
    Engine::TweenPtr tween = Engine::Tweens::DelayedCall(
        delay,
        [this, alive, position, mobId, onCreated] {
            if (alive.expired()) return;
            Enemy* enemy = EnemySpawn(mobId, position, false);
            if (!enemy) {
                // Nothing appears; the caller is still told so that its wave is not held up,
                // and the room may now be cleared without it.
                if (onCreated) onCreated(nullptr);
                // The callback may have ended the service, so the token is tested again before a
                // member is used.
                if (!alive.expired()) CheckIfAllKilled();
                return;
            }
            PlayEntrance(enemy, onCreated);
        },
        true);
    tween->SetLink(level->GetGameObject());
    // Kept in the list so that a teardown of the room can cancel the spawn while it still waits.
    KeepSpawnTween(std::move(tween));
}

void EnemyService::EnemySpawnTryPerformAction(const std::string& mobId, const Engine::Vector3& position,
                                              EnemyCreated onCreated)
{
    // The same path as the delayed spawn without the wait: a refusal is reported to the wave
    // first, so that it is counted when the check asks whether all mobs have spawned.
    Enemy* enemy = EnemySpawn(mobId, position, false);
    if (!enemy) {
        if (onCreated) onCreated(nullptr);
        CheckIfAllKilled();
        return;
    }
    PlayEntrance(enemy, std::move(onCreated));
}

void EnemyService::DelayedObjectSpawn(const Engine::Vector3& position, SpawnableObject* specialObject,
                                      ObjectCreated onCreated)
{
    LevelController* level = ActiveLevel();
    if (!level) return;
    // The parent and the template may both be destroyed during the delay, so they are held as
    // handles; if either is gone, nothing is copied and onCreated is not called.
    const Engine::Handle<Engine::Transform> parent(level->GetTransform());
    const Engine::Handle<SpawnableObject> objectTemplate(specialObject);

    const auto timings = Timings();
    const float delay = timings ? timings->enemiesAppearDelay : 0.1f;
    const std::weak_ptr<int> alive = life;
    Engine::TweenPtr tween = Engine::Tweens::DelayedCall(
        delay,
        [alive, position, parent, objectTemplate, onCreated] {
            if (alive.expired()) return;
            SpawnableObject* original = objectTemplate.Get();
            Engine::Transform* under = parent.Get();
            if (!original || !under) return;
            SpawnableObject* copy = Engine::Instantiate(original, position, Engine::Quaternion::identity, under);
            if (copy && onCreated) onCreated(copy);
        },
        true);
    tween->SetLink(level->GetGameObject());
    KeepSpawnTween(std::move(tween));
}

void EnemyService::KeepSpawnTween(Engine::TweenPtr tween)
{
    // Finished calls are dropped whenever a new one is added, which keeps the list from growing
    // over a level.
    std::erase_if(spawnTweens, [](const Engine::TweenPtr& t) { return !t || !t->IsActive(); });
    spawnTweens.push_back(std::move(tween));
}

std::size_t EnemyService::PendingSpawnCount() const
{
    // Ended calls can stay in the list until the next one is added, so only active ones count.
    // Delayed objects count along with enemies.
    return static_cast<std::size_t>(std::count_if(spawnTweens.begin(), spawnTweens.end(),
                                                  [](const Engine::TweenPtr& t) { return t && t->IsActive(); }));
}

// ---------------------------------------------------------------- the live list

const std::vector<EnemyService::Enemy*>& EnemyService::Enemies() const
{
    // Destroys take effect at the end of a frame, so within one frame this removes nothing
    // new and a reader that loops over the list while asking again is not disturbed.
    PruneDeadEnemies();
    // This is the list itself and not a copy: a spawn or an overkill during a loop over it changes
    // what is being read.
    return allEnemies;
}

void EnemyService::PruneDeadEnemies() const
{
    // Goes backwards so that an erase moves only entries already visited: with 1 and 2 dead out of
    // four, erasing 2 moves 3 into its place and 1 is still where it was.
    for (std::size_t i = allEnemies.size(); i-- > 0;) {
        if (enemyHandles[i].IsAlive()) continue;
        allEnemies.erase(allEnemies.begin() + static_cast<std::ptrdiff_t>(i));
        enemyHandles.erase(enemyHandles.begin() + static_cast<std::ptrdiff_t>(i));
        enemyRecords.erase(enemyRecords.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::size_t EnemyService::IndexOf(const Enemy* enemy) const
{
    // Compares addresses only, so it may be asked about a destroyed enemy. The list's size is the
    // answer for one that is not listed.
    auto found = std::find(allEnemies.begin(), allEnemies.end(), enemy);
    return static_cast<std::size_t>(found - allEnemies.begin());
}

EnemyService::Enemy* EnemyService::GetNearestEnemy(const Engine::Vector3& position, float& distance) const
{
    Enemy* nearest = nullptr;
    // Stays at the largest float, with nullptr returned, when no living enemy is found, so callers
    // should test the pointer first.
    distance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < allEnemies.size(); ++i) {
        // Dead entries are stepped over rather than pruned, which leaves the list unchanged for a
        // caller that is looping over it.
        if (!enemyHandles[i].IsAlive()) continue;
        Engine::GameObject* root = allEnemies[i]->Root();
        if (!root) continue;
        const float d = Engine::Vector3::Distance(position, root->GetTransform()->Position());
        // Strictly nearer only: of equally near enemies the one spawned first stays.
        if (d < distance) {
            distance = d;
            nearest = allEnemies[i];
        }
    }
    return nearest;
}

// ---------------------------------------------------------------- the room loop

void EnemyService::OnRoomChanged(LevelController* controller)
{
    // Must come before the timer is started, because the teardown also kills the spawn timer.
    DestroyEnemies();
    playerMoved = false;
    LevelController* active = ActiveLevel();
    // The active level is preferred; the controller sent with the event serves only when there is
    // none.
    levelController = Engine::Handle<LevelController>(active ? active : controller);
    if (!showEnemiesAfterPlayerMove) StartSpawnTimer();
}

void EnemyService::OnChangeDirectionJoystick()
{
    // Only the first move after a room change starts the timer; later ones would restart the delay
    // again and again.
    if (playerMoved) return;
    playerMoved = true;
    StartSpawnTimer();
}

void EnemyService::StartSpawnTimer()
{
    LevelController* level = levelController.Get();
    if (!level) return;
    // Keeps at most one timer running, so the spawner is not started twice for a room.
    if (startSpawnDelayTween) startSpawnDelayTween->Kill();
    const auto timings = Timings();
    const float delay = timings ? timings->startSpawnDelay : 0.0f;
    const std::weak_ptr<int> alive = life;
    startSpawnDelayTween = Engine::Tweens::DelayedCall(
        delay,
        [this, alive] {
            if (alive.expired()) return;
            smartSpawner->StartSpawn();
            // If the start leaves nothing to fight, no death will ever prompt the check, so it is
            // made here.
            CheckIfAllKilled();
        },
        true);
    startSpawnDelayTween->SetLink(level->GetGameObject());
}

void EnemyService::OnLevelFinished(const std::shared_ptr<LevelCompleteData>&)
{
    // The spawner is stopped only when the squad has died, while the used patterns are reset
    // however the level ended.
    if (IsSquadDead()) smartSpawner->Deactivate();
    if (auto patterns = Data::DataHub::Instance().SpawnsData()) patterns->ResetUsedPatterns();
}

void EnemyService::CheckIfAllKilled()
{
    PruneDeadEnemies();
    // Enemies still making their entrance count as present, also when they died during it.
    std::erase_if(enteringEnemies, [](const Engine::Handle<Enemy>& entering) { return !entering.IsAlive(); });
    // All three must hold. With every wave spawned and the list empty, one enemy still making its
    // entrance is enough to keep the room open.
    if (!smartSpawner->AllMobsSpawned() || !allEnemies.empty() || !enteringEnemies.empty()) return;
    if (eventsService) {
        auto& characters = eventsService->CharacterEvents();
        // The switch diverts one clear to the tutorial event. It is lowered only once a clear gets
        // this far, so checks that return early above do not use it up.
        if (nextCompleteDisabled) characters.EnemiesKilledTutorial();
        else if (characters.OnAllEnemiesKilled().HasListeners()) characters.AllEnemiesKilled();
    }
    nextCompleteDisabled = false;
}

// ---------------------------------------------------------------- death and sinking

void EnemyService::OnCharacterOverkilled(const std::shared_ptr<OverkilledEventData>& data)
{
    Enemy* enemy = data ? data->CharacterManager() : nullptr;
    const std::size_t index = enemy ? IndexOf(enemy) : allEnemies.size();
    // The event covers all characters. One that is not a listed enemy, such as a hero or an enemy
    // already removed, only prompts the question whether the squad is dead.
    if (index >= allEnemies.size()) {
        if (IsSquadDead()) smartSpawner->Deactivate();
        return;
    }

    smartSpawner->RemoveCharacter(enemy);
    DisposeEnemy(enemy);
    // The spawner may have moved on (and spawned) meanwhile; find the enemy again.
    const std::size_t at = IndexOf(enemy);
    const Engine::Handle<Enemy> handle = at < allEnemies.size() ? enemyHandles[at] : Engine::Handle<Enemy>(enemy);
    if (at < allEnemies.size()) {
        allEnemies.erase(allEnemies.begin() + static_cast<std::ptrdiff_t>(at));
        enemyHandles.erase(enemyHandles.begin() + static_cast<std::ptrdiff_t>(at));
        enemyRecords.erase(enemyRecords.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The room can clear as soon as the enemy has left the lists; the wait and the sink of its
    // body do not hold it up.
    CheckIfAllKilled();

    // Listeners of the clear event may have torn the room down, so the handle is asked before the
    // pointer is used.
    Engine::GameObject* root = handle.IsAlive() ? enemy->Root() : nullptr;
    if (!root) return;
    const auto timings = Timings();
    const float delay = timings ? timings->enemiesDestroyDelay : 1.0f;
    // The call carries no more than fits in its own room; the body's handle waits in the
    // list of pending sinks. Those the service has not started yet it kills when it goes.
    Engine::TweenPtr tween = Engine::Tweens::DelayedCall(
        delay,
        [this, enemy] {
            const auto pending = std::find_if(destroyTweens.begin(), destroyTweens.end(),
                                              [enemy](const PendingSink& p) { return p.enemy == enemy; });
            if (pending == destroyTweens.end()) return;
            // A copy and not a reference, since StartSink erases the entry it is read from.
            const Engine::Handle<Enemy> body = pending->handle;
            StartSink(enemy, body);
        },
        true);
    tween->SetLink(root);
    destroyTweens.push_back(PendingSink{std::move(tween), enemy, handle});
}

void EnemyService::StartSink(Enemy* enemy, const Engine::Handle<Enemy>& handle)
{
    // Done before the tests, so the entry leaves the waiting list even when the body is already
    // gone.
    std::erase_if(destroyTweens, [enemy](const PendingSink& p) { return p.enemy == enemy; });
    if (!handle.IsAlive()) return;
    Engine::GameObject* root = enemy->Root();
    if (!root) return;

    // A kinematic body is no longer moved by gravity or collisions, which would work against the
    // sinking motion.
    if (auto* body = root->GetComponentInChildren<Engine::Rigidbody>()) body->SetIsKinematic(true);
    enemy->SetIsBlocked(true);

    const auto timings = Timings();
    // The timer and the movement share this duration, so the body is destroyed about when it
    // reaches its depth.
    const float duration = timings ? timings->enemiesDeathAnimDuration : 4.0f;
    const std::weak_ptr<int> alive = life;
    auto timer = Engine::Observable::Timer(duration)->Subscribe([this, alive, enemy, handle](std::int64_t) {
        if (alive.expired()) return;
        // A sink that ended leaves the set: the set holds the sinks under way, not every
        // sink of the level. (The timer's own list keeps it until this call returns.)
        for (const Sinking& s : delayedDestroyCalls)
            if (s.enemy == enemy && disposables && !disposables->IsDisposed()) disposables->Remove(s.timer);
        // Raised while the enemy still exists, so that listeners can read it; after DestroyEnemy
        // they could not rely on it.
        if (handle.IsAlive() && eventsService) eventsService->CharacterEvents().PreDestroyCharacter(enemy);
        DestroyEnemy(enemy, handle);
    });
    // A set disposed by the end of the last game is replaced: the new game's sinks need one.
    if (!disposables || disposables->IsDisposed()) disposables = std::make_shared<Corvel::CompositeDisposable>();
    disposables->Add(timer);
    delayedDestroyCalls.push_back(Sinking{enemy, handle, timer});
    Engine::TransformTweens::LocalMoveY(root->GetTransform(), SinkDepth, duration);
}

void EnemyService::DisposeEnemy(Enemy* enemy)
{
    if (Engine::GameObject* root = enemy->Root()) {
        // Lent: bodies are disposed in the middle of a fight.
        static Engine::BufferLender<std::vector<Engine::IDisposable*>> partLists;
        // The parts are gathered first and disposed afterwards, because a Dispose that adds or
        // removes components would disturb a loop over the root's own list. Only the root's
        // components are taken, not those of its children, and the object itself stays for the
        // sink.
        auto parts = partLists.Borrow();
        for (const auto& component : root->Components())
            if (auto* part = Engine::ComponentCast<Engine::IDisposable>(component.get()); part && component->IsAlive())
                parts->push_back(part);
        for (Engine::IDisposable* part : *parts) part->Dispose();
    }
    if (auto patterns = Data::DataHub::Instance().SpawnsData()) patterns->ResetUsedPatterns();
}

void EnemyService::DestroyEnemy(Enemy* enemy, const Engine::Handle<Enemy>& handle)
{
    // Up to the handle test the pointer serves only as a key, so the records are cleaned up even
    // for an enemy that is already gone.
    std::erase_if(delayedDestroyCalls, [enemy](const Sinking& s) { return s.enemy == enemy; });
    // Its entry goes with it, so a later enemy made at the same address starts from 0.
    attackedEnemiesPriorities.erase(enemy);
    if (!handle.IsAlive()) return;
    Engine::GameObject* root = enemy->Root();
    if (!root) return;
    // Has to run before the destroy, while the objects below the root can still be found through
    // its transform.
    Services::SceneObjectPool::DeactivatePoolItemsByTransform(root->GetTransform());
    Engine::Destroy(root);
}

void EnemyService::DestroyEnemies()
{
    // Waiting spawns are cancelled first, so that none of them adds an enemy to a room being torn
    // down. No clear check is made in this method: a room torn down is not a room won.
    for (auto& tween : spawnTweens)
        if (tween) tween->Kill();
    spawnTweens.clear();

    // Corpses whose sink had not started yet are finished now rather than left standing.
    const std::vector<PendingSink> pending = std::move(destroyTweens);
    // The loop works on its own list, so listeners called from it find no entries of the old room
    // here.
    destroyTweens.clear();
    for (const PendingSink& entry : pending) {
        // Otherwise the delayed call could still come for a body that is finished here.
        if (entry.tween) entry.tween->Kill();
        if (!entry.handle.IsAlive()) continue;
        if (eventsService) eventsService->CharacterEvents().PreDestroyCharacter(entry.enemy);
        DestroyEnemy(entry.enemy, entry.handle);
    }

    // Copies, because disposing an enemy runs foreign code that may change the live lists during
    // the loop.
    const std::vector<Enemy*> live = allEnemies;
    const std::vector<Engine::Handle<Enemy>> handles = enemyHandles;
    for (std::size_t i = 0; i < live.size(); ++i) {
        // Asked for each enemy in turn, since disposing an earlier one may have destroyed it.
        if (!handles[i].IsAlive()) continue;
        DisposeEnemy(live[i]);
        DestroyEnemy(live[i], handles[i]);
    }
    allEnemies.clear();
    enemyHandles.clear();
    enemyRecords.clear();
    enteringEnemies.clear();

    smartSpawner->Dispose();
    if (startSpawnDelayTween) {
        startSpawnDelayTween->Kill();
        startSpawnDelayTween.reset();
    }
    attackedEnemiesPriorities.clear();
}

// ---------------------------------------------------------------- developer health bars

void EnemyService::OnSettingsUpdated(Ua::IUaDebug* settings)
{
    if (!settings) return;
    const bool enabled = settings->AreHealthBarsEnabled();
    // The event comes with every settings update; only a real change of this switch goes on to the
    // bars.
    if (enabled == lastAreHealthBarsEnabled) return;
    lastAreHealthBarsEnabled = enabled;

    // The loop below uses the pointers without asking the handles, so dead entries have to go
    // first.
    PruneDeadEnemies();
    const EnemyHealthBarAccess& access = EnemyHealthBarAccess::Current();
    auto assets = Hub().AssetServices();
    for (std::size_t i = 0; i < allEnemies.size(); ++i) {
        Enemy* enemy = allEnemies[i];
        Engine::GameObject* root = enemy->Root();
        if (!root) continue;
        Engine::Component* handler = access.find ? access.find(root) : nullptr;
        // A missing bar is made whichever way the switch was turned, and the call after it then
        // sets its state: turned off, the new bar is shown and at once made inactive.
        if (!handler && assets) {
            handler = assets->Enemy().AddHealthBar(enemy, SkinObject(enemy), enemyRecords[i]);
            if (handler && access.show) access.show(handler, true);
        }
        if (handler && access.setBarActive) access.setBarActive(handler, enabled, true);
    }
}

// ---------------------------------------------------------------- collaborators

void EnemyService::RequiredContentMissing(const std::string& what) const
{
    // The level decides how to fail when there is one; the log is only the fallback.
    if (LevelController* level = ActiveLevel()) level->FailForMissingContent(what);
    else Corvel::CustomDebug::LogError("[EnemyService] " + what);
}

LevelController* EnemyService::ActiveLevel() const
{
    auto levels = Hub().LevelService();
    return levels ? levels->ActiveLevelController() : nullptr;
}

bool EnemyService::IsSquadDead() const
{
    auto squad = Hub().HeroesGroupService();
    // Without a squad service the answer is false, so a missing squad never stops the spawner.
    return squad && squad->IsEveryoneDead();
}

// Fetched anew on each call and possibly null, which is why the callers carry their own default
// durations.
std::shared_ptr<Data::GameTimingsData> EnemyService::Timings() const { return Data::DataHub::Instance().GameTimings(); }

} // namespace Brimrock::Level
