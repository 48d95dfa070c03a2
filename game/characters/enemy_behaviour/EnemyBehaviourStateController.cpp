/*
 * Runs one pattern of an enemy from start to finish. Initialize sets up what will end the pattern
 * (a timer, an arrival, a collision, an animation, a zone or a custom event), and whichever comes
 * first leads to FinishState, which detaches the finish listeners, handles the effects and calls
 * back so that the next pattern can start. Leave is the other way out: it detaches without effects
 * or callback. Arrival and obstacle events go through one component on the enemy's object that its
 * patterns share. The manager and the mover are held as raw pointers, so a handle to the manager's
 * component decides whether they may still be used.
 */
#include "game/characters/enemy_behaviour/EnemyBehaviourStateController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/rx/AddTo.h"
#include "engine/core/Objects.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/enemy_behaviour/EnemyRadiusChecker.h"
#include "game/characters/enemy_behaviour/StateComponents.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/level/IVfxService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

namespace Brimrock::Character::EnemyBehaviour {

using Data::BehaviourStateFinishType;
using Data::EnemyActionType;
using Services::Events::ListenerId;

namespace {
// How long a start effect lingers once its particles stop, when it is not destroyed at once.
constexpr float StartVfxLinger = 2.0f;
} // namespace

// An enemy's arrival and obstacle listeners, added once per enemy object: its patterns arm
// and disarm them as they start and finish, where a listener of their own, added and
// removed on every change of pattern, cost allocations each time. A delivery reaches the
// patterns armed when it came to this enemy, in the order they were armed: one armed
// during it (the next pattern, started by the one that finished) waits for the next
// event, as a listener added during a delivery does.
class EnemyFinishListeners final : public Engine::MonoBehaviour {
public:
    // The values index added_, keys_ and armed_, so they must stay 0 and 1.
    enum Kind { TargetReached = 0, Collisions = 1 };

    // The pattern must have its ownObject_ set already, since the listener's key is taken from it.
    // Arming does not look for duplicates; the pattern's own listens flags keep it from being
    // armed twice.
    void Arm(Kind kind, EnemyBehaviourStateController* pattern,
             const std::shared_ptr<Services::Events::IEventsService>& events)
    {
        if (!events) return;
        if (events != events_) {
            RemoveListeners();
            events_ = events;
        }
        // Each listener is added for the enemy its patterns belong to; a pattern of another
        // character armed beside them (none does so in play) makes it plain again.
        const void* own = Services::Events::ListenerKey(pattern->ownObject_);
        // The old listener is removed while keys_ still holds the key it was added with. Example:
        // added for enemy A and now armed by a pattern of B. If A's pattern is still armed, the
        // key becomes null and a plain listener serves both; if the list is empty, the listener is
        // simply added again for B. Once plain, it stays plain until RemoveListeners clears it.
        if (added_[kind] && keys_[kind] && keys_[kind] != own) {
            RemoveListener(kind);
            keys_[kind] = armed_[kind].empty() ? own : nullptr;
        } else if (!added_[kind]) {
            keys_[kind] = own;
        }
        if (!added_[kind]) AddListener(kind);
        armed_[kind].push_back(pattern);
    }

    // Takes out one entry, the latest armed, and does nothing when the pattern is not in the list.
    // The listener on the event stays added even when the list becomes empty, so the next pattern
    // can arm without adding it again.
    void Disarm(Kind kind, EnemyBehaviourStateController* pattern)
    {
        auto& list = armed_[kind];
        for (std::size_t i = list.size(); i-- > 0;) {
            if (list[i] != pattern) continue;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }

    // The event callbacks capture this component, so they have to go before it does.
    void OnDestroy() override { RemoveListeners(); }

private:
    // The sender's type picks the list: arrivals come with an Engine::Object, obstacle hits with
    // an ICharacterManager. The pointers are copied first because a pattern that finishes here
    // disarms itself, and the next one may arm itself, in the very list being delivered.
    template <class Sender>
    void Deliver(Sender* sender)
    {
        constexpr Kind kind = std::is_same_v<Sender, Engine::Object> ? TargetReached : Collisions;
        const auto& list = armed_[kind];
        if (list.empty()) return;
        // The armed patterns as the delivery found them; an enemy runs one pattern at a time.
        constexpr std::size_t Inline = 4;
        // Up to four patterns fit on the stack, so the usual delivery allocates nothing; with five
        // or more the whole list is copied into the vector instead.
        std::array<EnemyBehaviourStateController*, Inline> inlined{};
        std::vector<EnemyBehaviourStateController*> spilled;
        const std::size_t count = list.size();
        if (count > Inline) spilled = list;
        else std::copy(list.begin(), list.end(), inlined.begin());
        EnemyBehaviourStateController* const* found = count > Inline ? spilled.data() : inlined.data();
        for (std::size_t i = 0; i < count; ++i) {
            // This must be decided at compile time: the two handlers take different sender types,
            // and the branch not taken would not compile.
            if constexpr (kind == TargetReached)
                found[i]->OnTargetReached(sender);
            else
                found[i]->OnCollideWithObject(sender);
        }
    }

    // Needs events_ and keys_[kind] to be set already. With a key the listener is added for that
    // enemy alone; without one it hears every character, and the patterns' own IsOwn check does
    // the filtering.
    void AddListener(Kind kind)
    {
        added_[kind] = true;
        auto& characters = events_->CharacterEvents();
        const void* key = keys_[kind];
        if (kind == TargetReached) {
            auto deliver = [this](Engine::Object* sender) { Deliver(sender); };
            if (key) characters.OnCharacterTargetReached().AddFor(key, ListenerId::Of(this), deliver);
            else characters.OnCharacterTargetReached().Add(ListenerId::Of(this), deliver);
        } else {
            auto deliver = [this](ICharacterManager* sender, bool) { Deliver(sender); };
            if (key) characters.OnCollisionWithObstacle().AddFor(key, ListenerId::Of(this), deliver);
            else characters.OnCollisionWithObstacle().Add(ListenerId::Of(this), deliver);
        }
    }

    // Removes the listener the same way it was added, with or without the key. The key must
    // therefore stay unchanged between AddListener and this call.
    void RemoveListener(Kind kind)
    {
        if (!added_[kind]) return;
        added_[kind] = false;
        if (!events_) return;
        auto& characters = events_->CharacterEvents();
        const void* key = keys_[kind];
        if (kind == TargetReached) {
            if (key) characters.OnCharacterTargetReached().RemoveFor(key, ListenerId::Of(this));
            else characters.OnCharacterTargetReached().Remove(ListenerId::Of(this));
        } else {
            if (key) characters.OnCollisionWithObstacle().RemoveFor(key, ListenerId::Of(this));
            else characters.OnCollisionWithObstacle().Remove(ListenerId::Of(this));
        }
    }

    // The keys and the service are cleared last, because both removals still read them. The armed
    // patterns are left in their lists.
    void RemoveListeners()
    {
        RemoveListener(TargetReached);
        RemoveListener(Collisions);
        keys_[TargetReached] = keys_[Collisions] = nullptr;
        events_.reset();
    }

    // The service the listeners are added to; null before the first Arm and after RemoveListeners.
    std::shared_ptr<Services::Events::IEventsService> events_;
    bool added_[2] = {false, false};
    // The enemy each listener is added for; none while it is plain.
    const void* keys_[2] = {nullptr, nullptr};
    // Raw pointers, not owned. A pattern takes itself out when it finishes, is left or is
    // destroyed.
    std::vector<EnemyBehaviourStateController*> armed_[2];
};

// Only takes in the pattern's settings; no listener, timer or effect starts before Initialize.
EnemyBehaviourStateController::EnemyBehaviourStateController(const Data::IEnemyBehaviourInfo& source,
                                                             std::shared_ptr<Services::Events::IEventsService> events)
    : actionType(source.ActionType()),
      skipAnimationWithCallActionType(source.SkipAnimationWithCallActionType()),
      attackSkill(source.AttackSkill()),
      movementSkill(source.MovementSkill()),
      eventsService(std::move(events)),
      stateFinishType(source.StateFinishType()),
      movementType(source.MovementType()),
      stateTime(source.StateTime()),
      maximumFollowingDistance(source.MaximumFollowingDistance()),
      minimumFollowingDistance(source.MinimumFollowingDistance()),
      endStateOnCollision(source.EndStateOnCollision()),
      fixRotationOnPlayer(source.FixRotationOnPlayer()),
      collideWithPlayer(source.CollideWithPlayer()),
      playerCollisionRadius(source.PlayerCollisionRadius()),
      collideWithWalls(source.CollideWithWalls()),
      wallCollisionRadius(source.WallCollisionRadius()),
      damageOnCollision(source.DamageOnCollision()),
      radius(source.Radius()),
      canCheckBehindWalls(source.CanCheckBehindWalls()),
      isRandomTimer(source.IsRandomTimer()),
      isCustomAttack(source.IsCustomAttack()),
      isOnceUsed(source.IsOnceUsed()),
      useCustomActionTrigger(source.UseCustomActionTrigger()),
      animationClipName(source.AnimationClipName()),
      customTriggerName(source.CustomTriggerName()),
      agroVFX(source.AgroVFX()),
      randomPercents(source.RandomPercents()),
      onStateStartVFX(source.OnStateStartVFX()),
      onStateFinishVFX(source.OnStateFinishVFX()),
      destroyStartVFXOnStateFinish(source.DestroyStartVFXOnStateFinish()),
      destroyInstantly(source.DestroyInstantly()),
      overrideDistance(source.OverrideDistance()),
      distanceToTarget(source.DistanceToTarget()),
      movementSpeedCurve(source.MovementSpeedCurve())
{
}

// The shared component's lists and the spawn event refer to this pattern by address, so it must be
// taken out of them before its memory goes. Both calls do nothing when there is nothing to detach.
EnemyBehaviourStateController::~EnemyBehaviourStateController()
{
    StopFinishListeners();
    StopSpawnListener();
}

// An equal address is not enough: the manager's component must also still exist, so an event
// arriving after the enemy is gone is ignored.
bool EnemyBehaviourStateController::IsOwn(const Engine::Object* sender) const
{
    return sender && sender == ownObject_ && managerComponent.Get();
}

bool EnemyBehaviourStateController::IsOwn(const ICharacterManager* sender) const
{
    return sender && sender == characterManager && managerComponent.Get();
}

// A manager that no longer exists counts as dead, and is tested first because characterManager is
// a raw pointer. An enemy without a stats handler counts as alive.
bool EnemyBehaviourStateController::IsEnemyDead() const
{
    if (!managerComponent.Get()) return true;
    IStatsHandler* stats = characterManager->StatsHandler();
    return stats && stats->IsDead();
}

// Falls back to the object carrying the manager's component when the manager gives no root; null
// once the manager is gone.
Engine::GameObject* EnemyBehaviourStateController::EnemyObject() const
{
    if (!managerComponent.Get()) return nullptr;
    if (Engine::GameObject* root = characterManager->Root()) return root;
    return managerComponent.Get()->GetGameObject();
}

Engine::Transform* EnemyBehaviourStateController::EnemyTransform() const
{
    Engine::GameObject* object = EnemyObject();
    return object ? object->GetTransform() : nullptr;
}

// Hands out the raw mover_ only while the manager exists. Callers must still expect null, as the
// manager may have no mover of the expected type.
EnemyMovementController* EnemyBehaviourStateController::Mover() const
{
    return managerComponent.Get() ? mover_ : nullptr;
}

// Points the mover's running skill at this enemy with a new stopping distance, then gives it the
// mover's present speed. Does nothing when no skill is running.
void EnemyBehaviourStateController::ReinitializeRunningSkill(float stoppingDistance)
{
    EnemyMovementController* mover = Mover();
    Skills::MovementSkillPtr running = mover ? mover->MovementSkill() : nullptr;
    if (!running) return;
    running->Initialize(EnemyTransform(), characterManager, stoppingDistance);
    running->SetMovementSpeed(mover->CurrentMovementSpeed());
}

Engine::GameObject* EnemyBehaviourStateController::PlayEffect(const std::string& id) const
{
    if (id.empty()) return nullptr;
    auto vfx = Services::ServicesHub::Instance().VfxService();
    return vfx ? vfx->PlayVFX(id, EnemyTransform(), std::nullopt, std::nullopt, std::nullopt, true, true) : nullptr;
}

// Called at each start of the pattern, which may be a repeat of the same one, so the listens flags
// guard against adding a listener twice. managerComponent has to be set before EnemyTransform,
// EnemyObject or Mover is used, since all three return null without it.
void EnemyBehaviourStateController::Initialize(ICharacterManager* manager, const Data::CharacterVfxsInfoPtr& vfxs,
                                               std::function<void()> onFinished)
{
    characterManager = manager;
    managerComponent = dynamic_cast<Engine::Component*>(manager);
    // Looked up once: every enemy hears every enemy's events, each compared by address.
    ownObject_ = dynamic_cast<Engine::Object*>(manager);
    mover_ = manager ? dynamic_cast<EnemyMovementController*>(manager->MovementController()) : nullptr;
    vfxsInfo = vfxs;
    onStateFinished = std::move(onFinished);
    // Zero means no timer: CustomFixedUpdate then does nothing.
    currentTimer = 0.0f;
    if (Engine::Transform* root = EnemyTransform()) startPosition = root->Position();
    if (!enemyManager) enemyManager = manager;

    // A movement pattern ignores stateFinishType. It ends when its time is up, on arrival, at the
    // maximum distance from its start or, if so set, on a collision. With a stateTime of zero the
    // timer is off, and the distance check and speed curve, which run behind it, are off too.
    if (actionType == EnemyActionType::Movement) {
        currentTimer = stateTime;
        ReinitializeRunningSkill(distanceToTarget);
        ListenTargetReached();
        if (endStateOnCollision) ListenCollisions();
    } else {
        switch (stateFinishType) {
        case BehaviourStateFinishType::Time:
            // Despite its name, randomPercents is used here as a range in seconds: with x = 1.5
            // and y = 3 the pattern lasts between 1.5 and 3 seconds, and stateTime is not used.
            currentTimer = isRandomTimer ? Engine::Random::Range(randomPercents.x, randomPercents.y) : stateTime;
            break;
        case BehaviourStateFinishType::AnimationFinish:
            if (Engine::GameObject* object = EnemyObject()) {
                auto* animation = object->GetOrAddComponent<State::FinishStateAnimationController>();
                stateAnimationController = animation;
                if (!listensAnimation_) {
                    listensAnimation_ = true;
                    animation->OnAnimationStateEnded().Add(ListenerId::Of(this), [this] { OnAnimationStateEnded(); });
                }
                animation->Initialize(manager, animationClipName);
            }
            break;
        case BehaviourStateFinishType::TargetReached:
            ListenTargetReached();
            // Only the stopping distance of the skill already running is replaced; without the
            // override the skill keeps the one it has.
            if (overrideDistance) {
                EnemyMovementController* mover = Mover();
                if (Skills::MovementSkillPtr running = mover ? mover->MovementSkill() : nullptr)
                    running->Initialize(EnemyTransform(), manager, distanceToTarget);
            }
            break;
        case BehaviourStateFinishType::RadiusEnter:
            if (Engine::GameObject* object = EnemyObject()) {
                EnemyRadiusChecker* checker = object->GetComponent<EnemyRadiusChecker>();
                // A checker created here gets its radius only when this enemy's spawn is
                // announced, in OnEnemiesSpawned. One left by an earlier pattern is set up at once
                // with this pattern's values.
                if (!checker) {
                    checker = object->AddComponent<EnemyRadiusChecker>();
                    if (eventsService && !listensSpawn_) {
                        listensSpawn_ = true;
                        eventsService->CharacterEvents().OnEnemiesSpawned().Add(
                            ListenerId::Of(this), [this](Engine::Object* sender) { OnEnemiesSpawned(sender); });
                    }
                } else {
                    checker->Initialize(radius, canCheckBehindWalls);
                }
                radiusChecker = checker;
                if (!listensZone_) {
                    listensZone_ = true;
                    checker->OnZoneEntered().Add(ListenerId::Of(this), [this] { ZoneEntered(); });
                }
            }
            break;
        case BehaviourStateFinishType::CustomEvent:
            // This event carries every character's finish, hence the check of the sender. The
            // subscription is disposed in StopFinishListeners, so a repeated start subscribes
            // afresh.
            if (eventsService && !customEventListener_) {
                customEventListener_ = eventsService->CharacterEvents().OnCustomFinishState()->Subscribe(
                    [this](ICharacterManager* sender) {
                        if (IsOwn(sender)) FinishState();
                    });
            }
            break;
        // Neither timer nor listener is set up, so the pattern runs until it is left from outside.
        case BehaviourStateFinishType::None:
        case BehaviourStateFinishType::NonFinishable:
            break;
        }
    }
    // Kept so that FinishState can stop and destroy this effect; null when none was played.
    startVFXObject = PlayEffect(onStateStartVFX);
}

// Counts the timer down by the fixed step. Once it runs out the method returns straight after
// FinishState, because the callback may already have started this same pattern again with a new
// timer and start position.
void EnemyBehaviourStateController::CustomFixedUpdate()
{
    if (currentTimer <= 0.0f) return;
    currentTimer -= Engine::Time::FixedDeltaTime();
    if (currentTimer <= 0.0f) {
        FinishState();
        return;
    }
    if (actionType != EnemyActionType::Movement) return;
    EnemyMovementController* mover = Mover();
    // Not held past the speed: a state that ends below hands the copy back to its mover,
    // which keeps it for a later state only when nobody else holds it.
    if (Skills::IMovementSkill* running = mover ? mover->MovementSkill().get() : nullptr) {
        float speed = mover->CurrentMovementSpeed();
        // The curve is read at the elapsed share of the time: with stateTime 4 and 1 second left,
        // (4 - 1) / 4 = 0.75, and the mover's speed is multiplied by the curve's value there. An
        // empty curve leaves the speed as it is.
        if (movementSpeedCurve.Length() > 0 && stateTime > 0.0f)
            speed *= movementSpeedCurve.Evaluate((stateTime - currentTimer) / stateTime);
        running->SetMovementSpeed(speed);
    }
    Engine::Transform* root = EnemyTransform();
    // Measured in a straight line from the start position, not along the path, so an enemy that
    // circles near its start is not stopped by it. Reaching the exact distance already finishes
    // the pattern.
    if (root && Engine::Vector3::Distance(root->Position(), startPosition) >= maximumFollowingDistance) FinishState();
}

void EnemyBehaviourStateController::Dispose() { StopSpawnListener(); }

// Ends the pattern quietly when something else takes over: no finish effect, no finish event and
// no callback, so no next pattern is started from here. Clearing the timer keeps a later
// CustomFixedUpdate from finishing it.
void EnemyBehaviourStateController::Leave()
{
    StopFinishListeners();
    currentTimer = 0.0f;
    if (EnemyRadiusChecker* checker = radiusChecker.Get()) {
        if (listensZone_) checker->OnZoneEntered().Remove(ListenerId::Of(this));
        checker->Disable();
    }
    listensZone_ = false;
    StopSpawnListener();
}

// The listeners go first, so that a second arrival or collision cannot finish the pattern again. A
// dead or vanished enemy stops there, without effects or callback, and so starts no further
// pattern.
void EnemyBehaviourStateController::FinishState()
{
    StopFinishListeners();
    if (IsEnemyDead()) return;

    // Must come before the callback, since a restart of this pattern overwrites startVFXObject.
    // Unless destroyInstantly is set, emission stops and the object stays for StartVfxLinger
    // seconds, so live particles can fade out.
    if (destroyStartVFXOnStateFinish) {
        if (Engine::GameObject* effect = startVFXObject.Get()) {
            if (auto* particles = effect->GetComponentInChildren<Engine::ParticleSystem>()) particles->Stop();
            Engine::Destroy(effect, destroyInstantly ? 0.0f : StartVfxLinger);
        }
    }
    PlayEffect(onStateFinishVFX);
    if (eventsService) eventsService->CharacterEvents().FinishState(characterManager);
    // A copy: the callback starts the next pattern, which may be this one again.
    if (auto callback = onStateFinished) callback();
}

// Finds or adds the component on the enemy's object and remembers it by handle, so it is looked up
// again if it has been destroyed. Null when the enemy has no object.
EnemyFinishListeners* EnemyBehaviourStateController::FinishListeners()
{
    if (EnemyFinishListeners* listeners = finishListeners_.Get()) return listeners;
    Engine::GameObject* object = EnemyObject();
    if (!object) return nullptr;
    EnemyFinishListeners* listeners = object->GetOrAddComponent<EnemyFinishListeners>();
    finishListeners_ = listeners;
    return listeners;
}

// The flag is set only once a component is found, so a failed attempt can be repeated at the next
// start. It also keeps this to one entry in the list, which matters because Disarm removes just
// one.
void EnemyBehaviourStateController::ListenTargetReached()
{
    if (!eventsService || listensTargetReached_) return;
    EnemyFinishListeners* listeners = FinishListeners();
    if (!listeners) return;
    listensTargetReached_ = true;
    listeners->Arm(EnemyFinishListeners::TargetReached, this, eventsService);
}

void EnemyBehaviourStateController::ListenCollisions()
{
    if (!eventsService || listensCollisions_) return;
    EnemyFinishListeners* listeners = FinishListeners();
    if (!listeners) return;
    listensCollisions_ = true;
    listeners->Arm(EnemyFinishListeners::Collisions, this, eventsService);
}

// Can be called any number of times; FinishState, Leave and the destructor all do so. The flags
// are cleared even if the shared component is already gone, so that the next start can arm again.
// The spawn and zone listeners are not touched here.
void EnemyBehaviourStateController::StopFinishListeners()
{
    if (EnemyFinishListeners* listeners = finishListeners_.Get()) {
        if (listensTargetReached_) listeners->Disarm(EnemyFinishListeners::TargetReached, this);
        if (listensCollisions_) listeners->Disarm(EnemyFinishListeners::Collisions, this);
    }
    listensTargetReached_ = false;
    listensCollisions_ = false;
    if (customEventListener_) {
        customEventListener_->Dispose();
        customEventListener_.reset();
    }
    if (listensAnimation_) {
        if (State::FinishStateAnimationController* animation = stateAnimationController.Get())
            animation->OnAnimationStateEnded().Remove(ListenerId::Of(this));
        listensAnimation_ = false;
    }
}

void EnemyBehaviourStateController::StopSpawnListener()
{
    if (!listensSpawn_) return;
    listensSpawn_ = false;
    if (eventsService) eventsService->CharacterEvents().OnEnemiesSpawned().Remove(ListenerId::Of(this));
}

// The check matters when the shared listener is plain and passes on other characters' arrivals as
// well.
void EnemyBehaviourStateController::OnTargetReached(Engine::Object* sender)
{
    if (IsOwn(sender)) FinishState();
}

void EnemyBehaviourStateController::OnCollideWithObject(ICharacterManager* sender)
{
    if (IsOwn(sender)) FinishState();
}

// Needs no sender check: the animation component sits on this enemy's own object.
void EnemyBehaviourStateController::OnAnimationStateEnded() { FinishState(); }

// The checker is detached and disabled first, so that the zone cannot be reported again while the
// pattern finishes. The next radius pattern enables it through its own Initialize.
void EnemyBehaviourStateController::ZoneEntered()
{
    if (EnemyRadiusChecker* checker = radiusChecker.Get()) {
        checker->OnZoneEntered().Remove(ListenerId::Of(this));
        checker->Disable();
    }
    listensZone_ = false;

    const std::string agro = vfxsInfo ? vfxsInfo->GetIdPathByType(Data::VfxType::Agro) : std::string();
    if (!agro.empty()) {
        PlayEffect(agro);
        if (Engine::GameObject* root = EnemyObject(); root && eventsService) {
            const Engine::Handle<Engine::Transform> where(root->GetTransform());
            ICharacterManager* self = characterManager;
            // Captures copies instead of this, because the subscription is tied to the enemy's
            // root object and may outlive the pattern. self is only compared, never dereferenced,
            // and the handle gives null if the transform is gone by then.
            Engine::AddTo(eventsService->CharacterEvents().CharacterDied()->Subscribe([self, where, agro](ICharacterManager* died) {
                if (died != self) return;
                auto vfx = Services::ServicesHub::Instance().VfxService();
                if (Engine::Transform* at = where.Get(); at && vfx) vfx->StopVfx(agro, at);
            }),
                          root);
        }
    }
    FinishState();
}

// Sets up the checker that Initialize created, then stops listening, as one announcement of this
// enemy is enough. Other enemies' announcements are passed over and leave the listener in place.
void EnemyBehaviourStateController::OnEnemiesSpawned(Engine::Object* sender)
{
    if (!IsOwn(sender)) return;
    if (EnemyRadiusChecker* checker = radiusChecker.Get()) checker->Initialize(radius, canCheckBehindWalls);
    StopSpawnListener();
}

} // namespace Brimrock::Character::EnemyBehaviour

BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::EnemyFinishListeners, "Brimrock.Character.EnemyBehaviour")
