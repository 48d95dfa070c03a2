/*
 * Carries the end of an animator state to whoever waits for it, by way of the character events.
 * One side publishes each exit with the character and the state's name hash; the other subscribes
 * for one character, drops exits with another hash and, on a match, unsubscribes before calling
 * its own listeners. Each wait therefore needs its own Initialize.
 */
#include "game/characters/enemy_behaviour/StateComponents.h"

#include "engine/anim/Animator.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character::EnemyBehaviour::State {

using Services::Events::ListenerId;

void StateBehaviour::OnStateExit(Engine::Animator* animator, const Engine::AnimatorStateInfo& stateInfo, int)
{
    // Set even when no manager is found, so the parent search runs once per behaviour.
    if (!searched_ && animator) {
        searched_ = true;
        if (auto* manager = animator->GetGameObject()->GetComponentInParent<ICharacterManager>())
            characterManager_ = dynamic_cast<Engine::Component*>(manager);
    }
    auto* manager = dynamic_cast<ICharacterManager*>(characterManager_.Get());
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!manager || !events) return;
    events->CharacterEvents().ExitAttackAnimation(manager, stateInfo.shortNameHash, useAttackSkill);
}

void FinishStateAnimationController::Initialize(ICharacterManager* characterManager, const std::string& animationName)
{
    if (!animatorTaken_) {
        animatorTaken_ = true;
        animator_ = GetGameObject()->GetComponentInChildren<Engine::Animator>();
    }
    characterManager_ = characterManager;
    // Events carry the sender as an Engine::Object, whose address can differ from the interface
    // pointer's, so the cast result is what gets compared.
    ownObject_ = dynamic_cast<Engine::Object*>(characterManager);
    animationStateHash_ = Engine::Animator::StringToHash(animationName);
    // Added for the own character only; a start for another character moves it there.
    if (listening_ && listenKey_ != Services::Events::ListenerKey(ownObject_)) Detach();
    // A repeated call for the same character keeps the one subscription and only swaps the hash:
    // after "A" then "B", only the exit of B ends the wait.
    if (listening_) return;
    events_ = Services::ServicesHub::Instance().EventsService();
    if (!events_) return;
    listening_ = true;
    listenKey_ = Services::Events::ListenerKey(ownObject_);
    events_->CharacterEvents().OnAttackAnimationExit().AddFor(
        listenKey_, ListenerId::Of(this), [this](Engine::Object* sender, int hash, bool useAttackSkill) {
            OnAttackStateFinished(sender, hash, useAttackSkill);
        });
}

void FinishStateAnimationController::OnAttackStateFinished(Engine::Object* sender, int hash, bool)
{
    if (!sender || sender != ownObject_ || hash != animationStateHash_) return;
    // Must precede Invoke: a listener may call Initialize again, which would return early while
    // listening_ is still true, and a later Detach would cancel that new wait.
    Detach();
    onAnimationStateEnded_.Invoke();
}

void FinishStateAnimationController::Detach()
{
    if (!listening_) return;
    listening_ = false;
    events_->CharacterEvents().OnAttackAnimationExit().RemoveFor(listenKey_, ListenerId::Of(this));
    listenKey_ = nullptr;
}

// The subscribed lambda captures this, so it must not outlive the component.
void FinishStateAnimationController::OnDestroy() { Detach(); }

} // namespace Brimrock::Character::EnemyBehaviour::State

BRIM_RECORD(Brimrock::Character::EnemyBehaviour::State::StateBehaviour, "Brimrock.Character.EnemyBehaviour.State",
            .Base<Engine::StateMachineBehaviour>())
BRIM_COMPONENT(Brimrock::Character::EnemyBehaviour::State::FinishStateAnimationController,
               "Brimrock.Character.EnemyBehaviour.State")
