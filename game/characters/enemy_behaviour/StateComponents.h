// The animation side of the enemy behaviour states: StateBehaviour, placed on animator
// states, reports each exit of its state on the character family; the enemy's
// FinishStateAnimationController waits for the exit of one named state and then calls the
// states that wait for it.
#pragma once

#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "game/services/events/EventKinds.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class Animator;
}

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character::EnemyBehaviour::State {

class StateBehaviour final : public Engine::StateMachineBehaviour {
public:
    // Leaving the state performs the attack the animation side holds.
    bool useAttackSkill = false;
    BRIM_FIELDS(useAttackSkill)

    // Publishes ExitAttackAnimation(the animator's character, the state's short name hash,
    // useAttackSkill); nothing for an animator outside a character.
    void OnStateExit(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
    bool UpdatesEachStep() const override { return false; }

private:
    Engine::Handle<Engine::Component> characterManager_;
    bool searched_ = false;
};

class FinishStateAnimationController final : public Engine::MonoBehaviour {
public:
    // Waits for the exit of `animationName` by this character.
    void Initialize(ICharacterManager* characterManager, const std::string& animationName);
    // Called once when the awaited state is left, then forgotten.
    Services::Events::Listeners<>& OnAnimationStateEnded() { return onAnimationStateEnded_; }
    void OnAttackStateFinished(Engine::Object* sender, int hash, bool useAttackSkill);

    std::int32_t AnimationStateHash() const { return animationStateHash_; }
    void OnDestroy() override;

private:
    void Detach();

    Services::Events::ListenerList<> onAnimationStateEnded_;
    std::int32_t animationStateHash_ = 0;
    Engine::Handle<Engine::Animator> animator_;
    bool animatorTaken_ = false;
    ICharacterManager* characterManager_ = nullptr;
    const Engine::Object* ownObject_ = nullptr;
    bool listening_ = false;
    // The character the attack-exit listener is added for.
    const void* listenKey_ = nullptr;
    std::shared_ptr<Services::Events::IEventsService> events_;
};

} // namespace Brimrock::Character::EnemyBehaviour::State
