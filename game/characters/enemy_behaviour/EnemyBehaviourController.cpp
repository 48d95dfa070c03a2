/*
 * Runs an enemy's behaviour patterns one at a time and points its mover and attack controller
 * where the running pattern needs them. Awake must come before Initialize, which turns the enemy
 * record into patterns, starts one and leaves the enemy blocked until its own spawn event.
 * SetTargets supplies the heroes; each physics step then ticks the pattern and looks for the
 * nearest living hero. A pattern's finish callback leads back to UpdateCurrentPattern, which picks
 * the successor, so pattern changes can nest inside one another. Spawn, death, push and
 * health-restore events block or release the enemy along the way.
 */
#include "game/characters/enemy_behaviour/EnemyBehaviourController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/AddTo.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ICharacterPushHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/enemy_behaviour/Boss.h"
#include "game/characters/movement/EnemyMovementController.h"
#include "game/characters/physics/PhysicsConstants.h"
#include "game/characters/presentation/SkinHandler.h"
#include "game/combat/IAttackController.h"
#include "game/level/ILevelService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/EnemyCollisionHandler.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/navigation/NavMeshHelper.h"
#include "game/services/physics/LayerManager.h"

#include <algorithm>

namespace Brimrock::Character::EnemyBehaviour {

using Data::BehaviourStateFinishType;
using Data::EnemyActionType;
using Data::MovementStateType;
using Services::Events::ListenerId;

namespace {

// A null skill is no ram: the cast of a null pointer yields null. Callers rely on this and read
// WindUpTime only after a true answer.
bool IsRam(const Skills::MovementSkillPtr& skill)
{
    return dynamic_cast<const Skills::RamMovementSkill*>(skill.get()) != nullptr;
}

// These two types work out a fixed destination from the hero's position during set-up, so they
// cannot start without one. PlayerFollowing can: it takes a null target, and the forced
// UpdateTarget in SetTargets hands the hero over later.
bool NeedsTargetToSetUp(MovementStateType type)
{
    return type == MovementStateType::FixedPositionFollowing || type == MovementStateType::DistanceBreaking;
}

} // namespace

void EnemyBehaviourController::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    eventsService = hub.EventsService();
    levelService = hub.LevelService();
    randomMapPlacer = std::make_unique<RandomMapPlacer>(levelService.get(), GetTransform());
}

// Subscribes once, however often the component is enabled. The subscription is tied to this
// component, and the handle in the callback turns a late call into nothing once the controller is
// gone.
void EnemyBehaviourController::Start()
{
    if (!eventsService || diedSubscription_) return;
    const Engine::Handle<EnemyBehaviourController> self(this);
    diedSubscription_ = Engine::AddTo(eventsService->CharacterEvents().CharacterDied()->Subscribe([self](ICharacterManager* died) {
        if (EnemyBehaviourController* controller = self.Get()) controller->OnCharacterDied(died);
    }),
                                      this);
}

// May run before Initialize has set ownObject_. The push listeners are then registered under the
// key of a null object, and Initialize moves them to the real character.
void EnemyBehaviourController::OnEnable()
{
    if (!eventsService || attached_) return;
    attached_ = true;
    auto& characters = eventsService->CharacterEvents();
    const auto id = ListenerId::Of(this);
    characters.OnEnemiesSpawned().Add(id, [this](Engine::Object* sender) { OnEnemiesSpawned(sender); });
    AddPushListeners();
}

// Added for the own character only; each acts only on its own character's pushes.
void EnemyBehaviourController::AddPushListeners()
{
    auto& characters = eventsService->CharacterEvents();
    const auto id = ListenerId::Of(this);
    // The key is remembered because ownObject_ can change between adding and removing; removal has
    // to use the key the listeners were added under.
    pushKey_ = Services::Events::ListenerKey(ownObject_);
    characters.OnCharacterPushed().AddFor(pushKey_, id, [this](Engine::Object* sender) { OnCharacterPushed(sender); });
    characters.OnCharacterAwakenAfterPush().AddFor(pushKey_, id,
                                                   [this](Engine::Object* sender) { OnCharacterAwakenAfterPush(sender); });
}

void EnemyBehaviourController::RemovePushListeners()
{
    auto& characters = eventsService->CharacterEvents();
    const auto id = ListenerId::Of(this);
    characters.OnCharacterPushed().RemoveFor(pushKey_, id);
    characters.OnCharacterAwakenAfterPush().RemoveFor(pushKey_, id);
    pushKey_ = nullptr;
}

void EnemyBehaviourController::OnDisable()
{
    if (eventsService && attached_) {
        auto& characters = eventsService->CharacterEvents();
        const auto id = ListenerId::Of(this);
        characters.OnEnemiesSpawned().Remove(id);
        RemovePushListeners();
    }
    attached_ = false;
    // deletedPatterns is disposed too, because a once-used pattern is moved there as soon as it
    // starts and may still be the running one.
    for (const auto* list : {&behaviourPatterns, &deletedPatterns})
        for (const PatternPtr& pattern : *list) pattern->Dispose();
}

IEnemyBehaviourStateController* EnemyBehaviourController::GetCurrentBehaviour() const
{
    if (currentBehaviourIndex >= 0 && currentBehaviourIndex < static_cast<int>(behaviourPatterns.size()))
        return behaviourPatterns[static_cast<std::size_t>(currentBehaviourIndex)].get();
    return currentEnemyBehaviorController.get();
}

// The null test matters before Initialize: without it a null sender would equal a null ownObject_
// and count as this enemy.
bool EnemyBehaviourController::IsOwn(const Engine::Object* sender) const { return sender && sender == ownObject_; }

// Needs the services and randomMapPlacer from Awake. Controllers and default attack skill are
// stored before the first pattern starts, because starting it already uses them.
void EnemyBehaviourController::Initialize(std::shared_ptr<Data::EnemyInfo> info, EnemyMovementController* movement,
                                          Combat::IAttackController* attack, ICharacterManager* manager)
{
    enemyInfo = std::move(info);
    movementController = movement;
    attackController = attack;
    characterManager = manager;
    // A cross-cast from the character contract to the engine object, the form in which events name
    // their sender. It gives null for a null manager.
    ownObject_ = dynamic_cast<Engine::Object*>(manager);
    // The push listeners follow the character they are for.
    if (eventsService && attached_ && pushKey_ != Services::Events::ListenerKey(ownObject_)) {
        // Remove before add: removal reads the old pushKey_, which AddPushListeners overwrites.
        RemovePushListeners();
        AddPushListeners();
    }
    defaultAttackSkill = enemyInfo ? enemyInfo->attackSkill : nullptr;

    if (enemyInfo && !enemyInfo->behaviourPatterns.empty()) {
        for (const Data::EnemyBehaviourInfoPtr& record : enemyInfo->behaviourPatterns)
            if (record) behaviourPatterns.push_back(std::make_shared<EnemyBehaviourStateController>(*record, eventsService));
    }
    if (!behaviourPatterns.empty())
        UpdateCurrentPattern(EnemyActionType::None);
    else
        SetPattern(EnemyActionType::AttackBehavior);

    GetTransform()->SetRotation(Engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    // Comes after the pattern start so that the enemy is set up but stands still; OnEnemiesSpawned
    // for this character releases it.
    FreezeStates(false, false);
    // An empty list that counts as set differs from no list: from now on UpdateTarget finds no
    // hero and blocks the enemy, where before it returned without doing anything.
    hasCandidates_ = true;
    candidates_.clear();
}

// Starts the first pattern with the preferred action, or the next in the cycle when the preference
// is None or matches no pattern. Asking for the pattern at the current index changes nothing, so
// it runs on without a restart.
void EnemyBehaviourController::UpdateCurrentPattern(EnemyActionType preferredAction)
{
    // The flag is read and cleared at once, so it describes just this call. It is set by the
    // finish callback, whose pattern has already ended and must not be left a second time.
    const bool fromFinish = finishing_;
    finishing_ = false;

    std::optional<std::size_t> chosen;
    if (preferredAction != EnemyActionType::None) {
        const auto found = std::find_if(behaviourPatterns.begin(), behaviourPatterns.end(),
                                        [preferredAction](const PatternPtr& p) { return p->ActionType() == preferredAction; });
        if (found != behaviourPatterns.end()) {
            const auto index = static_cast<std::size_t>(found - behaviourPatterns.begin());
            if (static_cast<int>(index) == currentBehaviourIndex) return;
            chosen = index;
        }
    }

    // The running pattern ends here without its own finish: it must not start another.
    if (currentEnemyBehaviorController && !fromFinish) currentEnemyBehaviorController->Leave();
    movementAwaitsTarget_ = false;

    if (behaviourPatterns.empty()) {
        // Nothing left to cycle through: the enemy chases and strikes as one without patterns.
        currentEnemyBehaviorController.reset();
        SetPattern(EnemyActionType::AttackBehavior);
        return;
    }
    // The remainder wraps the cycle: with three patterns, index 1 leads to 2, and index 2 leads to
    // 3 % 3 = 0.
    if (!chosen) chosen = static_cast<std::size_t>(currentBehaviourIndex + 1) % behaviourPatterns.size();
    currentBehaviourIndex = static_cast<int>(*chosen);
    PatternPtr pattern = behaviourPatterns[*chosen];
    currentEnemyBehaviorController = pattern;

    // A pushable enemy is not knocked back while it charges, and walks upright at its height.
    auto* pushes = GetGameObject()->GetComponent<ICharacterPushHandler>();
    // The body is looked up only for an enemy with a push handler, so the constraints of one that
    // cannot be pushed stay untouched.
    Engine::Rigidbody* body = pushes ? GetGameObject()->GetComponent<Engine::Rigidbody>() : nullptr;
    // The previous pattern's push block and body constraints are lifted before the movement skill
    // is replaced, and set anew for the new skill further down.
    if (pushes) pushes->SetFreezePushes(false);
    if (body) body->SetConstraints(PhysicsConstants::DefaultRigidbodyConstraints);
    if (movementController) {
        movementController->UpdateMovementSkill(pattern->MovementSkill(),
                                                pattern->ActionType() == EnemyActionType::AttackBehavior);
    }
    if (pushes) {
        pushes->SetFreezePushes(IsRam(pattern->MovementSkill()));
        // Must follow UpdateMovementSkill: the delay is read from the skill the mover holds at
        // this moment.
        ScheduleSkinLayer();
    }
    if (body) body->SetConstraints(PhysicsConstants::RigidbodyConstraintsFreezeY);
    // Clears the hero the previous pattern may have been chasing. SetPattern below gives the mover
    // its new target or point.
    if (movementController) movementController->ChangeDestinationTarget(nullptr);

    const Engine::Handle<EnemyBehaviourController> self(this);
    // The callback holds a handle, not the pattern or a bare pointer, so a finish that arrives
    // after the controller is gone does nothing. It marks the change as coming from a finish
    // before asking for the next pattern.
    pattern->Initialize(characterManager, enemyInfo ? enemyInfo->GetCharacterVfxsInfo() : nullptr, [self] {
        EnemyBehaviourController* controller = self.Get();
        if (!controller) return;
        controller->finishing_ = true;
        controller->UpdateCurrentPattern(EnemyActionType::None);
    });

    // Counts starts nested in one another: SetPattern can reach SetUpMovement, which may finish
    // the pattern on the spot and so enter this method again. SetUpMovement reads the depth to
    // stop such a ring.
    ++startDepth_;
    SetPattern(pattern->ActionType());
    --startDepth_;
    // A pattern skipped while it was set up has already started the next one.
    if (currentEnemyBehaviorController != pattern) return;

    // The pattern leaves the cycle at its start, not at its end. It keeps running through
    // currentEnemyBehaviorController, and deletedPatterns holds it for OnDisable.
    if (pattern->IsOnceUsed() && pattern->StateFinishType() == BehaviourStateFinishType::RadiusEnter) {
        deletedPatterns.push_back(pattern);
        behaviourPatterns.erase(behaviourPatterns.begin() + static_cast<std::ptrdiff_t>(*chosen));
    }
    if (eventsService) eventsService->CharacterEvents().ChangeState(characterManager);
}

// Delays the layer change by a ram's wind-up, so the model changes layer when the wind-up is over;
// any other skill gives a delay of 0.
void EnemyBehaviourController::ScheduleSkinLayer()
{
    Corvel::Scheduling::IScheduler* scheduler = Corvel::Scheduling::Scheduler::Instance();
    if (!scheduler) return;
    const Skills::MovementSkillPtr running = movementController ? movementController->MovementSkill() : nullptr;
    const float delay = IsRam(running) ? running->WindUpTime() : 0.0f;
    const Engine::Handle<EnemyBehaviourController> self(this);
    scheduler->CallMethodWithDelay(
        this,
        [self] {
            if (EnemyBehaviourController* controller = self.Get()) controller->ApplySkinLayer();
        },
        delay, false);
}

void EnemyBehaviourController::ApplySkinLayer()
{
    auto* skin = characterManager ? dynamic_cast<Skins::SkinHandler*>(characterManager->SkinHandler()) : nullptr;
    Engine::GameObject* model = skin ? skin->AciveSkin() : nullptr;
    if (!model) return;
    // Read when the call runs: a pattern that ended during the wind-up has put the model
    // back already, and its successor decides.
    const bool ramming = currentEnemyBehaviorController && IsRam(currentEnemyBehaviorController->MovementSkill());
    model->SetLayer(ramming ? Services::LayerManager::EnemyRadiusLayer() : Services::LayerManager::EnemyLayer());
}

// Hands the attack controller its skill and trigger first, then sets targets by action type.
// Without a pattern, or with one that brings no attack of its own, the default skill applies. The
// target may still be null here; the forced assignment in SetTargets fills it in.
void EnemyBehaviourController::SetPattern(EnemyActionType actionType)
{
    currentActionType = actionType;
    const EnemyBehaviourStateController* pattern = currentEnemyBehaviorController.get();
    const Skills::AttackSkillPtr skill = pattern && pattern->IsCustomAttack() ? pattern->AttackSkill() : defaultAttackSkill;
    const std::string trigger = pattern && pattern->UseCustomActionTrigger() ? pattern->CustomTriggerName() : std::string();
    if (attackController) attackController->SetAttackSkill(skill, trigger);

    switch (actionType) {
    case EnemyActionType::None:
        break;
    case EnemyActionType::AttackBehavior:
        if (movementController) movementController->ChangeDestinationTarget(target.Get());
        if (attackController) attackController->SetAttackTarget(target.Get());
        break;
    case EnemyActionType::RandomMovement:
        if (movementController)
            movementController->ChangeDestinationPoint(
                randomMapPlacer->GetRandomPlace(GetTransform(), movementController->MovementSkill()));
        if (attackController) attackController->SetAttackTarget(nullptr);
        break;
    case EnemyActionType::RandomIdle:
        if (movementController) movementController->ChangeDestinationPoint(std::nullopt);
        if (attackController) attackController->SetAttackTarget(nullptr);
        break;
    case EnemyActionType::Movement:
        if (pattern) SetUpMovement(pattern);
        break;
    }
}

// Finds the point a FixedPositionFollowing pattern walks to, or nothing when the navigation mesh
// ends before the hero. The hero's distance is clamped to the pattern's range: with a range of 5
// to 8, a hero 3 units away gives a goal 5 away, past the hero, and one 12 away gives a goal 8
// away.
std::optional<Engine::Vector3> EnemyBehaviourController::FixedFollowingPoint(const EnemyBehaviourStateController& pattern,
                                                                             const Engine::Vector3& start,
                                                                             const Engine::Vector3& hero) const
{
    const Engine::Vector3 toHero = hero - start;
    const float heroDistance = toHero.Magnitude();
    Engine::Vector3 goal = hero;
    if (heroDistance < pattern.MinimumFollowingDistance())
        goal = start + toHero.Normalized() * pattern.MinimumFollowingDistance();
    if (heroDistance > pattern.MaximumFollowingDistance())
        goal = start + toHero.Normalized() * pattern.MaximumFollowingDistance();

    const float reach = Engine::Vector3::Distance(start, goal);
    Engine::Vector3 step = goal - start;
    step.y = 0.0f;
    // The step is one unit long and level. A zero direction stays below the length test that
    // follows; without that test the probe would stand still and the loop would not end.
    step = step.Normalized();
    // With the hero straight above or at the enemy there is no way to walk.
    if (step.SqrMagnitude() < 0.5f) return std::nullopt;

    // Walks from the enemy in unit steps while the mesh carries it. With a reach of 4.5 the points
    // at 0, 1, 2, 3 and 4 are tested, and the one at 5 is returned.
    Engine::Vector3 probe = start;
    while (Engine::Vector3::Distance(probe, start) <= reach) {
        if (Services::NavMeshHelper::OnSurface(probe)) {
            probe += step;
            continue;
        }
        // The mesh ended here. That is good enough once the probe is at least as far as the hero:
        // with the hero at 3 and the goal at 5, an edge met at 4 returns that point, while an edge
        // met at 2 returns nothing and the pattern is skipped.
        if (Engine::Vector3::Distance(probe, start) >= heroDistance) return probe;
        return std::nullopt;
    }
    return probe;
}

void EnemyBehaviourController::SetUpMovement(const EnemyBehaviourStateController* pattern)
{
    const Engine::Vector3 start = GetTransform()->Position();
    bool endStateOnCollision = pattern->EndStateOnCollision();
    Engine::Transform* hero = target.Get();
    const MovementStateType type = pattern->MovementType();

    if (movementController)
        movementController->ChangeDestinationTarget(type == MovementStateType::PlayerFollowing ? hero : nullptr);
    if (attackController) attackController->SetAttackTarget(nullptr);

    // Returns before the collision handler is set up. SetTargets sees the flag and runs this whole
    // method again once a hero is known.
    if (NeedsTargetToSetUp(type) && !hero) {
        movementAwaitsTarget_ = true;
        return;
    }
    if (type == MovementStateType::FixedPositionFollowing) {
        const std::optional<Engine::Vector3> goal = FixedFollowingPoint(*pattern, start, hero->Position());
        if (!goal) {
            // Skipped: the next pattern starts now. A list of nothing but skipped patterns
            // would start them in a ring forever, so after one round the pattern runs on
            // without a destination until its own finish.
            if (startDepth_ <= static_cast<int>(behaviourPatterns.size()) + 1) {
                // Finishing starts the successor inside this call, so the method must return at
                // once; going on would configure the collision handler for the pattern just left.
                // With two patterns that both get skipped, depths 1 to 3 skip and depth 4 stays.
                currentEnemyBehaviorController->FinishState();
                return;
            }
            if (movementController) movementController->ChangeDestinationPoint(std::nullopt);
        } else {
            if (movementController) movementController->ChangeDestinationPoint(*goal);
            // With a walkable goal found, a collision no longer ends the state, whatever the
            // pattern says.
            endStateOnCollision = false;
        }
    } else if (type == MovementStateType::DistanceBreaking) {
        // This vector runs from the enemy to the hero; subtracting its direction gives the
        // retreat. With the enemy at x = 0, the hero at x = 4 and a distance of 3, the destination
        // is x = -3: the distance counts from the enemy's start, not from the hero.
        Engine::Vector3 away = hero->Position() - start;
        if (movementController) {
            movementController->ChangeDestinationPoint(start - away.Normalized() * pattern->MinimumFollowingDistance());
            movementController->ChangeRotationTarget(pattern->FixRotationOnPlayer() ? hero : nullptr);
        }
    }

    auto* collisions = GetGameObject()->GetOrAddComponent<Helpers::EnemyCollisionHandler>();
    const Skills::MovementSkillPtr running = movementController ? movementController->MovementSkill() : nullptr;
    // The component is reused from pattern to pattern, so each set-up passes every setting again.
    // An empty radius stands for a pattern that does not collide with walls or with the player.
    collisions->Initialize(characterManager, attackController, endStateOnCollision,
                           pattern->CollideWithWalls() ? pattern->WallCollisionRadius() : std::nullopt,
                           pattern->CollideWithPlayer() ? pattern->PlayerCollisionRadius() : std::nullopt,
                           pattern->DamageOnCollision(), IsRam(running) && running ? running->WindUpTime() : 0.0f);
    if (eventsService)
        eventsService->CharacterEvents().CustomAnimationTriggerSet(
            characterManager, pattern->UseCustomActionTrigger() ? pattern->CustomTriggerName() : std::string());
}

void EnemyBehaviourController::SetTargets(const std::vector<ICharacterManager*>& targets)
{
    hasCandidates_ = true;
    candidates_.clear();
    for (ICharacterManager* character : targets) {
        // Drops null entries and characters that are not engine components, since the liveness
        // handle below needs a component.
        auto* component = dynamic_cast<Engine::Component*>(character);
        if (!component) continue;
        Engine::GameObject* root = character->Root() ? character->Root() : component->GetGameObject();
        candidates_.push_back({Engine::Handle<Engine::Transform>(root->GetTransform()),
                               Engine::Handle<Engine::Component>(component), character});
    }
    // SetTargets runs again on every health restore, so the flag keeps the subscription to one.
    if (!hpRestoreAttached_ && eventsService) {
        hpRestoreAttached_ = true;
        const Engine::Handle<EnemyBehaviourController> self(this);
        Engine::AddTo(eventsService->CharacterEvents().CharacterHPRestore()->Subscribe([self](ICharacterManager*) {
            if (EnemyBehaviourController* controller = self.Get()) controller->OnHpRestored();
        }),
                      this);
    }
    UpdateTarget(true);

    if (movementAwaitsTarget_ && target.Get() && currentActionType == EnemyActionType::Movement &&
        currentEnemyBehaviorController) {
        // Runs after the forced UpdateTarget, which has just given the attack controller the hero;
        // SetUpMovement takes that target away again for the movement pattern.
        movementAwaitsTarget_ = false;
        SetUpMovement(currentEnemyBehaviorController.get());
    }
}

// Reacts to any character's restore and rebuilds the candidates from the squad. Without a squad
// service the list is empty, which blocks the enemy until the release below.
void EnemyBehaviourController::OnHpRestored()
{
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    SetTargets(squad ? squad->Heroes() : std::vector<ICharacterManager*>{});
    UpdateTarget(true);
    IStatsHandler* stats = characterManager ? characterManager->StatsHandler() : nullptr;
    // A dead enemy's body stays where it fell.
    if (stats && stats->IsDead()) return;
    FreezeStates(true, true);
    UpdateCurrentPattern(EnemyActionType::None);
}

Engine::Transform* EnemyBehaviourController::GetNearestHero() const
{
    if (!hasCandidates_) return nullptr;
    const Engine::Vector3 from = GetTransform()->Position();
    Engine::Transform* nearest = nullptr;
    float best = 0.0f;
    for (const Candidate& hero : candidates_) {
        Engine::Transform* candidate = hero.root.Get();
        if (!candidate) continue;
        // Squared distances order the heroes the same way and save the square root. On a tie the
        // earlier candidate stays.
        const float distance = (candidate->Position() - from).SqrMagnitude();
        // Whether the hero still counts is asked only of one that would be taken: the
        // first nearest of the living is the same whichever order the tests run in.
        if (nearest && !(distance < best)) continue;
        // The handle shows whether the component still exists, so it must be asked before the raw
        // character pointer is used. A hero without stats counts as living.
        if (!hero.alive.Get()) continue;
        IStatsHandler* stats = hero.character->StatsHandler();
        if (stats && stats->IsDead()) continue;
        nearest = candidate;
        best = distance;
    }
    return nearest;
}

// Follows the nearest living hero. Without force, only a controller that already has a target is
// switched, so a pattern that cleared its attack target keeps it cleared. With no hero left the
// enemy is blocked, and finding one later does not release it here; the event handlers do that.
void EnemyBehaviourController::UpdateTarget(bool forceAssignment)
{
    if (!hasCandidates_) return;
    Engine::Transform* nearest = GetNearestHero();
    if (!nearest) {
        FreezeStates(false, false);
        return;
    }
    // Ends here even with forceAssignment: a hero that is already the target is not handed out
    // again.
    if (nearest == target.Get()) return;
    // Stored even when neither controller takes it, so that the next attack pattern starts on the
    // current hero.
    target = nearest;
    if (attackController && (attackController->HasTarget() || forceAssignment)) attackController->SetAttackTarget(nearest);
    if (movementController && (movementController->Target() || forceAssignment))
        movementController->ChangeDestinationTarget(nearest);
}

// True lets the enemy act and false blocks it, despite the name. The mover's free state is
// switched off in both cases.
void EnemyBehaviourController::FreezeStates(bool isMoving, bool isAttacking)
{
    if (movementController) movementController->SetMovementState(isMoving, false);
    if (attackController) attackController->SetAttackState(isAttacking);
}

void EnemyBehaviourController::FixedUpdate()
{
    // A copy: the pattern may finish and the next one start inside the step.
    if (PatternPtr running = currentEnemyBehaviorController) running->CustomFixedUpdate();
    UpdateTarget(false);
}

void EnemyBehaviourController::OnEnemiesSpawned(Engine::Object* sender)
{
    if (IsOwn(sender)) FreezeStates(true, true);
}

void EnemyBehaviourController::OnCharacterDied(ICharacterManager* character)
{
    if (!character) return;
    if (character == characterManager) {
        FreezeStates(false, false);
        return;
    }
    Engine::Transform* current = target.Get();
    Engine::GameObject* root = character->Root();
    // Only the death of the current target matters here. The assignment is forced so that both
    // controllers get the replacement at once.
    if (current && root && root->GetTransform() == current) UpdateTarget(true);
}

void EnemyBehaviourController::OnCharacterPushed(Engine::Object* sender)
{
    // A push stops the walk but leaves attacking allowed until the enemy gets up again.
    if (IsOwn(sender)) FreezeStates(false, true);
}

void EnemyBehaviourController::OnCharacterAwakenAfterPush(Engine::Object* sender)
{
    if (!IsOwn(sender)) return;
    IStatsHandler* stats = characterManager ? characterManager->StatsHandler() : nullptr;
    if (stats && stats->IsDead()) return;
    FreezeStates(true, true);
    // A push can leave the enemy on a tile that is not available; only then is a wander pattern
    // sought to bring it to another place.
    if (RandomMapPlacer::CheckTileAvailability(GetTransform()->Position())) return;
    const bool canWander = std::any_of(behaviourPatterns.begin(), behaviourPatterns.end(), [](const PatternPtr& p) {
        return p->ActionType() == EnemyActionType::RandomMovement;
    });
    // Asked for only when such a pattern exists: otherwise UpdateCurrentPattern would fall back to
    // the next one in the cycle and cut the running pattern short.
    if (canWander) UpdateCurrentPattern(EnemyActionType::RandomMovement);
}

} // namespace Brimrock::Character::EnemyBehaviour

BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::EnemyBehaviourController, "Brimrock.Character.EnemyBehaviour")
BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::Boss, "Brimrock.Character.EnemyBehaviour")
