/*
 * Ties one character's animator to the game's character events and passes the model's animation
 * events back. Initialize finds the animator, hooks the relay on its model and subscribes; from
 * then on events drive the code. An attack arrives as a timer event that sets the playback speed,
 * fires a trigger and stores the action in attackAction; OnHit or the animation-exit listener runs
 * that action later. Listeners keyed by character are added and removed by hand, while the others
 * are bound to an object through AddTo and compare the event's character with characterManager.
 */
#include "game/characters/presentation/AnimationsController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/IVfxService.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/AnimationEventsHandler.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <string_view>
#include <cctype>

namespace Brimrock::Character::Animations {

const std::int32_t AnimationsController::SpeedMultiplier = Engine::Animator::StringToHash(SpeedMultiplierName);
const std::int32_t AnimationsController::Dash = Engine::Animator::StringToHash(DashName);
const std::int32_t AnimationsController::Dead = Engine::Animator::StringToHash(DeadName);
const std::int32_t AnimationsController::Impaled = Engine::Animator::StringToHash(ImpaledName);
const std::int32_t AnimationsController::Overkill = Engine::Animator::StringToHash(OverkillName);
const std::int32_t AnimationsController::Attack = Engine::Animator::StringToHash(AttackName);
const std::int32_t AnimationsController::IsRunning = Engine::Animator::StringToHash(IsRunningName);
const std::int32_t AnimationsController::IdleAnim = Engine::Animator::StringToHash(IdleAnimName);

namespace {

// Whether `part` occurs in `name` read in lower case; compared in place, since every
// attack asks it of every clip.
bool ContainsLowered(std::string_view name, std::string_view part)
{
    if (part.size() > name.size()) return false;
    // Tries each start position in turn: "Hero_Attack01" matches "attack" at i = 5, once k has
    // reached 6. Only `name` is lowered, so `part` must already be lower case; an empty `part`
    // matches every name. The cast to unsigned char is needed because std::tolower is undefined
    // for negative char values.
    for (std::size_t i = 0; i + part.size() <= name.size(); ++i) {
        std::size_t k = 0;
        while (k < part.size() && static_cast<char>(std::tolower(static_cast<unsigned char>(name[i + k]))) == part[k]) ++k;
        if (k == part.size()) return true;
    }
    return false;
}

} // namespace

// The cast to const void* yields the address of the complete object. Senders arrive as
// Engine::Object* and the manager is held as ICharacterManager*, two bases whose addresses may
// differ within one object, so comparing them uncast could miss a match. A null sender is never
// the own character.
bool AnimationsController::IsOwn(const void* sender) const { return sender && sender == dynamic_cast<const void*>(characterManager); }

bool AnimationsController::IsAlive() const
{
    // A character without a manager or without stats counts as alive, so its attacks still
    // animate.
    IStatsHandler* stats = characterManager ? characterManager->StatsHandler() : nullptr;
    return !stats || !stats->IsDead();
}

void AnimationsController::Initialize(ICharacterManager* manager, std::shared_ptr<Services::Events::IEventsService> events,
                                      bool showOverkill)
{
    characterManager = manager;
    eventsService = std::move(events);
    isShowOverkill = showOverkill;
    // Without a manager or a root, the search for the animator starts at this component's own
    // object.
    Engine::GameObject* root = manager && manager->Root() ? manager->Root() : GetGameObject();
    characterAnimator = root->GetComponentInChildren<Engine::Animator>(true);
    if (Engine::Animator* animator = characterAnimator.Get()) {
        Engine::GameObject* model = animator->GetGameObject();
        auto* relay = model->GetComponent<Helpers::AnimationEventsHandler>();
        // An existing relay is reused, so a repeated Initialize replaces its two callbacks instead
        // of adding a second relay that would report each hit twice.
        if (!relay) relay = model->AddComponent<Helpers::AnimationEventsHandler>();
        // The relay sits on the model and may outlive this controller, so its callbacks hold a
        // handle and do nothing once the controller is gone.
        Engine::Handle<AnimationsController> self(this);
        relay->OnHit = [self] {
            if (AnimationsController* controller = self.Get()) controller->OnHit();
        };
        relay->OnVfx = [self](Engine::GameObject* vfx) {
            if (AnimationsController* controller = self.Get()) controller->OnVfx(vfx);
        };
        animationEventsHandler = relay;
    }
    // A second start for another character moves the own-character listeners to it.
    if (attached_ && eventsService && listenKey_ != Services::Events::ListenerKey(characterManager)) {
        RemoveOwnListeners();
        AddOwnListeners();
    }
    // The subscriptions below are made once. They read characterManager when an event arrives, so
    // they follow a later change of character without being made again.
    if (!eventsService || attached_) return;
    attached_ = true;
    AddOwnListeners();
    auto& characters = eventsService->CharacterEvents();

    Engine::Handle<AnimationsController> self(this);
    // Bound to the root, unlike the subscriptions below, which are bound to this component. Play
    // goes straight to the idle state and needs no trigger to leave the death pose.
    Engine::AddTo(characters.CharacterHPRestore()->Subscribe([self](ICharacterManager* restored) {
        AnimationsController* controller = self.Get();
        if (!controller || !restored || restored != controller->characterManager) return;
        if (Engine::Animator* animator = controller->characterAnimator.Get()) animator->Play(IdleAnim);
    }),
                  root);
    // Exactly one of the two routes leads to the death animation. With overkill shown, its start
    // fires Overkill and its end fires Dead, and CharacterDied is not listened to here; otherwise
    // CharacterDied picks Impaled or Dead at once.
    if (isShowOverkill) {
        Engine::AddTo(characters.CharacterOverkillStarted()->Subscribe([self](ICharacterManager* enemy) {
            AnimationsController* controller = self.Get();
            if (!controller || enemy != controller->characterManager) return;
            if (Engine::Animator* animator = controller->characterAnimator.Get()) animator->SetTrigger(Overkill);
        }),
                      this);
        Engine::AddTo(characters.CharacterOverkilled()->Subscribe([self](const std::shared_ptr<Level::OverkilledEventData>& data) {
            AnimationsController* controller = self.Get();
            if (!controller || !data || data->CharacterManager() != controller->characterManager) return;
            if (Engine::Animator* animator = controller->characterAnimator.Get()) animator->SetTrigger(Dead);
        }),
                      this);
    } else {
        Engine::AddTo(characters.CharacterDied()->Subscribe([self](ICharacterManager* died) {
            AnimationsController* controller = self.Get();
            if (!controller || died != controller->characterManager) return;
            if (Engine::Animator* animator = controller->characterAnimator.Get())
                animator->SetTrigger(died->IsImpaled() ? Impaled : Dead);
        }),
                      this);
    }
}

float AnimationsController::AttackClipsLength() const
{
    Engine::Animator* animator = characterAnimator.Get();
    if (!animator) return 0.0f;
    float sum = 0.0f;
    for (const auto& clip : animator->AnimationClips()) {
        if (!clip) continue;
        const std::string& name = clip->Name();
        // One condition with "or", so a clip whose name holds both parts is added only once.
        if (ContainsLowered(name, AttackAnimationName) || ContainsLowered(name, WindUpAnimationName))
            sum += clip->length;
    }
    return sum;
}

void AnimationsController::OnAttackTimerElapsed(const std::function<void()>& action, float attackSpeed,
                                                const std::string& trigger)
{
    // A dead character's timers are ignored.
    if (!IsAlive()) return;
    // Leaving here also leaves attackAction as it was: without an animator no hit moment would
    // come to run the new action.
    Engine::Animator* animator = characterAnimator.Get();
    if (!animator) return;
    // The attack clips together last one attack period.
    animator->SetFloat(SpeedMultiplier, AttackClipsLength() * attackSpeed);
    // An empty trigger name means the standard attack; any other name is passed on as it is, so an
    // attack can choose its own animation.
    if (trigger.empty())
        animator->SetTrigger(Attack);
    else
        animator->SetTrigger(trigger);
    // Replaces the previous attack's action and stays stored after running, until the next attack
    // replaces it.
    attackAction = action;
}

void AnimationsController::OnHit()
{
    // Raised for every hit moment, even with no action stored, and before the action runs, so
    // listeners hear of the hit ahead of its effects.
    if (eventsService) eventsService->CharacterEvents().AnimationEventAttackHit(characterManager);
    if (attackAction) {
        // A copy: the attack may hand over the next one.
        auto action = attackAction;
        action();
    }
}

void AnimationsController::OnVfx(Engine::GameObject* vfxObject)
{
    if (!vfxObject) return;
    auto vfx = Services::ServicesHub::Instance().VfxService();
    // The object from the clip only supplies the effect's name. Without a manager or skin the
    // effect is requested with a null root.
    ISkinHandler* skin = characterManager ? characterManager->SkinHandler() : nullptr;
    if (vfx) vfx->PlayVFX(vfxObject->Name(), skin ? skin->EffectsRoot() : nullptr, std::nullopt, std::nullopt, std::nullopt,
                          true, true);
}

// Added for the character's own key: each acts only on its own character's events.
void AnimationsController::AddOwnListeners()
{
    auto& characters = eventsService->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    // The key is remembered because Initialize overwrites characterManager before it calls
    // RemoveOwnListeners; a key worked out at that point would belong to the new character and
    // leave the old listeners in place. The lambdas below capture `this` directly, so they must be
    // removed before the component goes.
    const void* key = listenKey_ = Services::Events::ListenerKey(characterManager);
    characters.OnDashOccured().AddFor(key, id, [this](Engine::Object* sender) {
        if (!IsOwn(dynamic_cast<const void*>(sender))) return;
        if (Engine::Animator* animator = characterAnimator.Get()) animator->SetTrigger(Dash);
    });
    characters.OnAttackTimerElapsed().AddFor(
        key, id, [this](Engine::Object* sender, const std::function<void()>& action, float speed, const std::string& trigger) {
            if (IsOwn(dynamic_cast<const void*>(sender))) OnAttackTimerElapsed(action, speed, trigger);
        });
    characters.OnMovementStateChanged().AddFor(key, id, [this](Engine::Object* sender, bool moving) {
        if (!IsOwn(dynamic_cast<const void*>(sender))) return;
        Engine::Animator* animator = characterAnimator.Get();
        if (!animator) return;
        // Attacks write the same multiplier, so it is set back to 1 here; otherwise the walk would
        // play at the speed of the last attack.
        animator->SetFloat(SpeedMultiplier, 1.0f);
        animator->SetBool(IsRunning, moving);
    });
    characters.OnAttackAnimationExit().AddFor(key, id, [this](Engine::Object* sender, int, bool useAttackSkill) {
        if (IsOwn(dynamic_cast<const void*>(sender)) && useAttackSkill && attackAction) {
            // Run from a copy, as in OnHit: if the action led to a new attack, assigning
            // attackAction would destroy the function while it was still executing.
            auto action = attackAction;
            action();
        }
    });
    // The custom trigger works in two steps: the "setted" event below stores a name, and this one
    // fires it. The name is kept after firing, so it can be fired again, and an empty name never
    // overwrites a stored one.
    characters.OnCustomAnimationTriggerCalled().AddFor(key, id, [this](ICharacterManager* manager) {
        if (manager != characterManager || customTrigger.empty()) return;
        if (Engine::Animator* animator = characterAnimator.Get()) animator->SetTrigger(customTrigger);
    });
    characters.OnCustomAnimationTriggerSetted().AddFor(key, id, [this](ICharacterManager* manager, const std::string& name) {
        if (manager == characterManager && !name.empty()) customTrigger = name;
    });
}

void AnimationsController::RemoveOwnListeners()
{
    auto& characters = eventsService->CharacterEvents();
    const auto id = Services::Events::ListenerId::Of(this);
    const void* key = listenKey_;
    characters.OnDashOccured().RemoveFor(key, id);
    characters.OnAttackTimerElapsed().RemoveFor(key, id);
    characters.OnMovementStateChanged().RemoveFor(key, id);
    characters.OnAttackAnimationExit().RemoveFor(key, id);
    characters.OnCustomAnimationTriggerCalled().RemoveFor(key, id);
    characters.OnCustomAnimationTriggerSetted().RemoveFor(key, id);
    listenKey_ = nullptr;
}

void AnimationsController::Detach()
{
    if (!eventsService || !attached_) return;
    // Clearing the flag makes a second Detach do nothing. The subscriptions made through AddTo are
    // not touched here.
    attached_ = false;
    RemoveOwnListeners();
}

void AnimationsController::OnDestroy() { Detach(); }

} // namespace Brimrock::Character::Animations

BRIM_COMPONENT(Brimrock::Character::Animations::AnimationsController, "Brimrock.Character.Animations")
