// An enemy's behaviour state machine, on its root: the record's patterns in order, one
// running at a time. Each pattern start tells the mover and the attack component what to
// do (chase and strike, wander, stand, or a scripted move with body collisions) and, for
// a pushable enemy, puts its skin's model on the charging layer for a ram once the
// wind-up is over (on the enemies' layer otherwise); each finish starts the next pattern,
// wrapping around. The enemy's target is kept on the
// nearest living hero; the enemy is frozen until its spawn announcement, while it flies
// from a knock-back (it may still strike), at its death and while no hero lives.
//
// Lifecycle: the enemy manager adds the component and calls Initialize once (the first
// pattern starts there, before any target); the enemy service calls SetTargets with the
// squad and announces the enemy as spawned; the heroes group service calls SetTargets
// again after a revival. Disabling the component detaches its plain-event handlers and
// disposes every pattern. Main thread only; a pattern that finishes while it is being
// started starts the next one from inside that start.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/enemy_behaviour/EnemyBehaviourStateController.h"
#include "game/characters/enemy_behaviour/RandomMapPlacer.h"

#include <memory>
#include <optional>
#include <vector>

namespace Engine {
class Transform;
}
namespace Brimrock::Combat {
class IAttackController;
}
namespace Brimrock::Level {
class ILevelService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {
class EnemyMovementController;
}

namespace Brimrock::Character::EnemyBehaviour {

class EnemyBehaviourController final : public Engine::MonoBehaviour, public IEnemyBehaviourController {
public:
    using PatternPtr = std::shared_ptr<EnemyBehaviourStateController>;

    // --- IEnemyBehaviourController ---
    Data::EnemyActionType CurrentActionType() const override { return currentActionType; }
    int CurrentBehaviourIndex() const override { return currentBehaviourIndex; }
    IEnemyBehaviourStateController* GetCurrentBehaviour() const override;
    void SetTargets(const std::vector<ICharacterManager*>& targets) override;

    // Once, by the enemy manager.
    void Initialize(std::shared_ptr<Data::EnemyInfo> enemyInfo, EnemyMovementController* movement,
                    Combat::IAttackController* attackController, ICharacterManager* manager);

    // Starts the next pattern in order, or the first of `preferredAction` (nothing when it
    // already runs).
    void UpdateCurrentPattern(Data::EnemyActionType preferredAction);
    // Configures the mover and the attack component for the pattern just started.
    void SetPattern(Data::EnemyActionType actionType);
    // The nearest living hero; `forceAssignment` also hands it to an idle mover and attack.
    void UpdateTarget(bool forceAssignment);
    void FreezeStates(bool isMoving, bool isAttacking);
    Engine::Transform* GetNearestHero() const;

    // Read-outs for tests and tools.
    const std::vector<PatternPtr>& BehaviourPatterns() const { return behaviourPatterns; }
    const std::vector<PatternPtr>& DeletedPatterns() const { return deletedPatterns; }
    EnemyBehaviourStateController* RunningPattern() const { return currentEnemyBehaviorController.get(); }
    Engine::Transform* Target() const { return target.Get(); }
    const RandomMapPlacer* MapPlacer() const { return randomMapPlacer.get(); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void AddPushListeners();
    void RemovePushListeners();
    void OnEnemiesSpawned(Engine::Object* sender);
    void OnCharacterDied(ICharacterManager* character);
    void OnCharacterPushed(Engine::Object* sender);
    void OnCharacterAwakenAfterPush(Engine::Object* sender);
    void OnHpRestored();
    bool IsOwn(const Engine::Object* sender) const;
    void SetUpMovement(const EnemyBehaviourStateController* pattern);
    // At a pattern start of a pushable enemy: a one-shot scheduler call (after the running
    // ram skill's wind-up, else on the next frame) puts the skin's active model on the
    // charging layer while the then-running pattern rams, else back on the enemies' layer.
    void ScheduleSkinLayer();
    void ApplySkinLayer();
    // The goal of a fixed-position move toward the target, or none when the straight way
    // leaves the mesh before the hero.
    std::optional<Engine::Vector3> FixedFollowingPoint(const EnemyBehaviourStateController& pattern,
                                                       const Engine::Vector3& start, const Engine::Vector3& hero) const;

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Level::ILevelService> levelService;
    std::vector<PatternPtr> behaviourPatterns;
    std::vector<PatternPtr> deletedPatterns;
    Skills::AttackSkillPtr defaultAttackSkill;
    Combat::IAttackController* attackController = nullptr;
    EnemyMovementController* movementController = nullptr;
    ICharacterManager* characterManager = nullptr;
    const Engine::Object* ownObject_ = nullptr;
    int currentBehaviourIndex = -1;
    std::shared_ptr<Data::EnemyInfo> enemyInfo;
    Engine::Handle<Engine::Transform> target;
    struct Candidate {
        Engine::Handle<Engine::Transform> root;
        // The manager's component: its handle tells whether the character still exists.
        Engine::Handle<Engine::Component> alive;
        ICharacterManager* character = nullptr;
    };
    // The heroes to choose the target from; none are looked for before Initialize.
    std::vector<Candidate> candidates_;
    bool hasCandidates_ = false;
    std::unique_ptr<RandomMapPlacer> randomMapPlacer;
    Data::EnemyActionType currentActionType = Data::EnemyActionType::None;
    PatternPtr currentEnemyBehaviorController;

    // The running pattern is the one whose finish called for the next.
    bool finishing_ = false;
    // A following or back-off move set up before any target: set up again with the first.
    bool movementAwaitsTarget_ = false;
    bool hpRestoreAttached_ = false;
    bool attached_ = false;
    // The character the push listeners are added for.
    const void* pushKey_ = nullptr;
    // Nested pattern starts in progress (a skipped pattern starts the next inside its own).
    int startDepth_ = 0;
    Engine::DisposablePtr diedSubscription_;
};

} // namespace Brimrock::Character::EnemyBehaviour
