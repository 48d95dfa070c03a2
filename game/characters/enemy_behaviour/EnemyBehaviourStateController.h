// One behaviour pattern of an enemy at run time: the settings of its content record, and
// the rule that ends it (a time, the end of an animation state, the movement skill's
// arrival, a hero entering the aggro radius, a custom event, a body collision, or a
// scripted move that went far enough). When it ends it plays its finish effect, announces
// CharacterEvents.FinishState and calls the behaviour controller back, which starts the
// next pattern inside that call. An enemy that is dead ends nothing: no effect, no event,
// no next pattern.
//
// The behaviour controller is the only caller of Initialize, CustomFixedUpdate, Dispose,
// FinishState and Leave. Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "game/characters/IEnemyBehaviourStateController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {
class EnemyMovementController;
class EnemyManager;
}

namespace Brimrock::Character::EnemyBehaviour {

class EnemyRadiusChecker;
class EnemyFinishListeners;
namespace State {
class FinishStateAnimationController;
}

class EnemyBehaviourStateController final : public IEnemyBehaviourStateController {
public:
    EnemyBehaviourStateController(const Data::IEnemyBehaviourInfo& source,
                                  std::shared_ptr<Services::Events::IEventsService> eventsService);
    ~EnemyBehaviourStateController() override;
    EnemyBehaviourStateController(const EnemyBehaviourStateController&) = delete;
    EnemyBehaviourStateController& operator=(const EnemyBehaviourStateController&) = delete;

    // --- the copied settings ---
    Data::EnemyActionType ActionType() const override { return actionType; }
    bool SkipAnimationWithCallActionType() const override { return skipAnimationWithCallActionType; }
    float StateTime() const override { return stateTime; }
    bool UseCustomActionTrigger() const override { return useCustomActionTrigger; }
    std::string CustomTriggerName() const override { return customTriggerName; }
    std::string AnimationClipName() const override { return animationClipName; }
    bool IsRandomTimer() const override { return isRandomTimer; }
    bool IsOnceUsed() const override { return isOnceUsed; }
    Engine::Vector2 RandomPercents() const override { return randomPercents; }
    bool IsCustomAttack() const override { return isCustomAttack; }
    Skills::AttackSkillPtr AttackSkill() const override { return attackSkill; }
    Skills::MovementSkillPtr MovementSkill() const override { return movementSkill; }
    Data::BehaviourStateFinishType StateFinishType() const override { return stateFinishType; }
    Data::MovementStateType MovementType() const override { return movementType; }
    float MinimumFollowingDistance() const override { return minimumFollowingDistance; }
    float MaximumFollowingDistance() const override { return maximumFollowingDistance; }
    bool FixRotationOnPlayer() const override { return fixRotationOnPlayer; }
    bool CollideWithPlayer() const override { return collideWithPlayer; }
    bool CollideWithWalls() const override { return collideWithWalls; }
    bool DamageOnCollision() const override { return damageOnCollision; }
    bool EndStateOnCollision() const override { return endStateOnCollision; }
    std::optional<float> PlayerCollisionRadius() const override { return playerCollisionRadius; }
    std::optional<float> WallCollisionRadius() const override { return wallCollisionRadius; }

    // --- running it ---
    void Initialize(ICharacterManager* characterManager, const Data::CharacterVfxsInfoPtr& vfxsInfo,
                    std::function<void()> onStateFinished) override;
    void CustomFixedUpdate() override;
    void Dispose() override;
    void FinishState() override;
    // The controller starts another pattern without this one's finish (a revival, a
    // knock-back off the mesh): every finish listener goes and its radius sphere is
    // switched off, so a late event cannot start a further pattern.
    void Leave();

    // Read-outs for tests and tools.
    float CurrentTimer() const { return currentTimer; }
    float Radius() const { return radius; }
    bool CanCheckBehindWalls() const { return canCheckBehindWalls; }
    float DistanceToTarget() const { return distanceToTarget; }
    bool OverrideDistance() const { return overrideDistance; }
    const Engine::AnimationCurve& MovementSpeedCurve() const { return movementSpeedCurve; }

private:
    friend class EnemyFinishListeners;

    EnemyFinishListeners* FinishListeners();
    void ListenTargetReached();
    void ListenCollisions();
    void StopFinishListeners();
    void StopSpawnListener();
    void OnTargetReached(Engine::Object* sender);
    void OnCollideWithObject(ICharacterManager* sender);
    void OnAnimationStateEnded();
    void ZoneEntered();
    void OnEnemiesSpawned(Engine::Object* sender);
    bool IsOwn(const Engine::Object* sender) const;
    bool IsOwn(const ICharacterManager* sender) const;
    bool IsEnemyDead() const;
    Engine::GameObject* EnemyObject() const;
    Engine::Transform* EnemyTransform() const;
    EnemyMovementController* Mover() const;
    void ReinitializeRunningSkill(float stoppingDistance);
    Engine::GameObject* PlayEffect(const std::string& id) const;

    Data::EnemyActionType actionType = Data::EnemyActionType::None;
    bool skipAnimationWithCallActionType = false;
    Skills::AttackSkillPtr attackSkill;
    Skills::MovementSkillPtr movementSkill;
    ICharacterManager* characterManager = nullptr;
    Engine::Handle<Engine::Component> managerComponent;
    const Engine::Object* ownObject_ = nullptr;
    EnemyMovementController* mover_ = nullptr;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    ICharacterManager* enemyManager = nullptr;
    Data::BehaviourStateFinishType stateFinishType = Data::BehaviourStateFinishType::None;
    Data::MovementStateType movementType = Data::MovementStateType::None;
    float stateTime = 0.0f;
    float currentTimer = 0.0f;
    float maximumFollowingDistance = 0.0f;
    float minimumFollowingDistance = 0.0f;
    bool endStateOnCollision = false;
    bool fixRotationOnPlayer = false;
    bool collideWithPlayer = false;
    float playerCollisionRadius = 0.0f;
    bool collideWithWalls = false;
    float wallCollisionRadius = 0.0f;
    bool damageOnCollision = false;
    float radius = 0.0f;
    bool canCheckBehindWalls = false;
    bool isRandomTimer = false;
    bool isCustomAttack = false;
    bool isOnceUsed = false;
    bool useCustomActionTrigger = false;
    std::string animationClipName;
    std::string customTriggerName;
    std::string agroVFX;
    Data::CharacterVfxsInfoPtr vfxsInfo;
    Engine::Vector2 randomPercents;
    Engine::Vector3 startPosition;
    std::string onStateStartVFX;
    std::string onStateFinishVFX;
    bool destroyStartVFXOnStateFinish = false;
    bool destroyInstantly = false;
    Engine::Handle<Engine::GameObject> startVFXObject;
    bool overrideDistance = false;
    float distanceToTarget = 0.0f;
    Engine::AnimationCurve movementSpeedCurve;
    std::function<void()> onStateFinished;
    Engine::Handle<State::FinishStateAnimationController> stateAnimationController;
    Engine::Handle<EnemyRadiusChecker> radiusChecker;

    // The enemy's arrival and obstacle listeners, which this pattern arms while it runs.
    Engine::Handle<EnemyFinishListeners> finishListeners_;
    bool listensTargetReached_ = false;
    bool listensCollisions_ = false;
    bool listensAnimation_ = false;
    bool listensZone_ = false;
    bool listensSpawn_ = false;
    Engine::DisposablePtr customEventListener_;
};

} // namespace Brimrock::Character::EnemyBehaviour
