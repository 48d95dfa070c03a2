// Drives a character's animator from the game's character events and turns the model's
// animation events back into game actions: the attack animation starts when the
// character's attack timer elapses, at a speed at which the attack clips fill exactly one
// attack period, and the pending attack runs at the clip's hit moment (or when an attack
// state is left with its attack skill); walking is switched on and off; death, impaled
// death and overkill play; effects named by the clips play under the skin's effects
// root; an enemy's current custom trigger is kept for a ram's charge.
//
// The animator controller is content; what this component needs of it are the names
// below (parameters, triggers, the idle state) and attack clips whose names contain
// "attack" or "windup" in any letter case, with "OnHitEvent" and "OnVfxEvent" events.
//
// Heroes and enemies both get one from the asset services after the manager. Main thread
// only; the component lives with the character's root.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/services/helpers/AnimationEventsHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class ICharacterManager;

namespace Animations {

class AnimationsController final : public Engine::MonoBehaviour {
public:
    static constexpr const char* SpeedMultiplierName = "SpeedMultiplier";
    static constexpr const char* DashName = "dash";
    static constexpr const char* DeadName = "isDead";
    static constexpr const char* ImpaledName = "isImpaled";
    static constexpr const char* OverkillName = "overkill";
    static constexpr const char* AttackName = "attack";
    static constexpr const char* IsRunningName = "isWalking";
    static constexpr const char* IdleAnimName = "A_hero_Idle";

    static const std::int32_t SpeedMultiplier;
    static const std::int32_t Dash;
    static const std::int32_t Dead;
    static const std::int32_t Impaled;
    static const std::int32_t Overkill;
    static const std::int32_t Attack;
    static const std::int32_t IsRunning;
    static const std::int32_t IdleAnim;

    // Lower-case parts of the clip names that count as attack clips.
    std::string AttackAnimationName = "attack";
    std::string WindUpAnimationName = "windup";

    // Once, from the asset service. Without an animator among the root's children the
    // character plays nothing, and its attacks never land.
    void Initialize(ICharacterManager* characterManager, std::shared_ptr<Services::Events::IEventsService> eventsService,
                    bool isShowOverkill);

    Engine::Animator* CharacterAnimator() const { return characterAnimator.Get(); }
    Helpers::AnimationEventsHandler* EventsHandler() const { return animationEventsHandler.Get(); }
    const std::string& CustomTrigger() const { return customTrigger; }
    // Seconds of the animator's attack and wind-up clips together.
    float AttackClipsLength() const;

    void OnDestroy() override;

private:
    bool IsOwn(const void* sender) const;
    bool IsAlive() const;
    void OnAttackTimerElapsed(const std::function<void()>& action, float attackSpeed, const std::string& trigger);
    void OnHit();
    void OnVfx(Engine::GameObject* vfxObject);
    void Detach();
    void AddOwnListeners();
    void RemoveOwnListeners();

    ICharacterManager* characterManager = nullptr;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Engine::Handle<Engine::Animator> characterAnimator;
    Engine::Handle<Helpers::AnimationEventsHandler> animationEventsHandler;
    std::function<void()> attackAction;
    std::string customTrigger;
    bool isShowOverkill = false;
    bool attached_ = false;
    // The character the own-character listeners are added for (see AddOwnListeners).
    const void* listenKey_ = nullptr;
};

} // namespace Animations
} // namespace Brimrock::Character
