/*
 * Builds and tears down the parts that heroes and enemies have in common. StoreRoot comes first:
 * the steps that add a component to the root do nothing without one. CreateStatsHandler has to
 * precede AddBuffsHandler, which passes the stats pointer on, and the mover and abilities slots
 * must be filled before the steps that use them. OnDestroy ends the listening that these steps
 * began.
 */
#include "game/characters/managers/CharacterManager.h"

#include "engine/core/GameObject.h"
#include "game/characters/IMovementController.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/abilities/ProjectileAbilities.h"
#include "game/combat/buffs/BuffsHandler.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

void CharacterManager::SetIsBlocked(bool value)
{
    isInBlock_ = value;
    // Sent after the write, so a listener that asks IsBlocked gets the new value.
    if (auto events = Services::ServicesHub::Instance().EventsService()) events->CharacterEvents().CharacterBlocked(this);
}

void CharacterManager::StoreRoot(Engine::GameObject* root, Skins::SkinHandler* skin)
{
    root_ = root;
    skinHandler_ = skin;
}

void CharacterManager::CreateStatsHandler(const Character::Stats& stats, std::unique_ptr<IDamageFilter> filter,
                                          std::unique_ptr<ComboCounter> combo)
{
    // Before the stats handler hears its first hit, so every holder of a death nova can
    // tell the health this character had before a hit.
    Combat::HealthBeforeHit::Watch(Services::ServicesHub::Instance().EventsService());
    statsHandler_ = std::make_unique<Character::StatsHandler>(stats, this, std::move(filter), std::move(combo));
}

void CharacterManager::CreateSoundHandler() { soundHandler_ = std::make_unique<CharacterSoundHandler>(this); }

void CharacterManager::AddBlinkTweener()
{
    Engine::GameObject* root = root_.Get();
    if (!root) return;
    BlinkTweener* blink = root->AddComponent<BlinkTweener>();
    blink->Initialize(root, this);
    blink_ = blink;
}

void CharacterManager::AddAppearHandler(std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo)
{
    Engine::GameObject* root = root_.Get();
    if (!root) return;
    FallDownAppearHandler* appear = root->AddComponent<FallDownAppearHandler>();
    appear->Initialize(this, std::move(vfxInfo));
    appearHandler_ = appear;
}

void CharacterManager::AddBuffsHandler()
{
    Engine::GameObject* root = root_.Get();
    if (!root) return;
    auto* buffs = root->AddComponent<Combat::BuffsHandler>();
    // The buffs handler is given a plain pointer to the stats handler, which this manager
    // continues to own.
    buffs->Initialize(this, statsHandler_.get(), Services::ServicesHub::Instance().EventsService(), skinHandler_.Get());
    buffsHandler_ = buffs;
}

void CharacterManager::HookBlockedByAim()
{
    // Without a mover nothing is marked as hooked, so a later call can still hook it; once hooked,
    // another call adds no second listener.
    if (!movementController_ || hookedMover_) return;
    movementController_->OnBlockedByAim().Add(Services::Events::ListenerId::Of(this),
                                              [this](bool blocked) { SetIsBlocked(blocked); });
    hookedMover_ = true;
}

void CharacterManager::AddStartAbilities(const std::vector<std::shared_ptr<Data::AbilityInfo>>& abilities)
{
    // Without a handler in the slot the list is dropped, not kept for later.
    if (!abilitiesHandler_) return;
    for (const auto& ability : abilities) abilitiesHandler_->AddAbility(ability);
}

void CharacterManager::OnDestroy()
{
    // Disposed but not freed: the object lasts as long as this manager, so pointers taken from
    // StatsHandler() stay valid through the rest of the teardown. The sound handler is freed at
    // once.
    if (statsHandler_) statsHandler_->Dispose();
    soundHandler_.reset();
    if (hookedMover_ && movementController_)
        movementController_->OnBlockedByAim().Remove(Services::Events::ListenerId::Of(this));
    hookedMover_ = false;
}

} // namespace Brimrock::Character
