/*
 * Narrows the attack event down to the owner's attacks and answers each with an effect at the
 * muzzle, while animation callbacks switch one part of the model off and on. Initialize supplies
 * the owner and effect id that the attack handler reads; until it has run with an owner, no attack
 * matches. OnEnable and OnDisable bracket the listening and share the events service kept in
 * between.
 */
#include "game/combat/weapons/Weapon.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Weapon {

void Weapon::Initialize(Character::ICharacterManager* characterManager, std::string effectId)
{
    manager_ = characterManager;
    shootEffectId_ = std::move(effectId);
}

void Weapon::AnimationEventAttackHit() { SetHiddenPartActive(false); }

void Weapon::AttackAnimationExit() { SetHiddenPartActive(true); }

void Weapon::SetHiddenPartActive(bool active)
{
    if (Engine::Transform* hidden = hiddenOnAttackTransform.Get()) hidden->GetGameObject()->SetActive(active);
}

void Weapon::OnEnable()
{
    events_ = Services::ServicesHub::Instance().EventsService();
    if (!events_) return;
    events_->CharacterEvents().OnCharacterAttack().Add(
        Services::Events::ListenerId::Of(this),
        [this](Character::ICharacterManager* character) { OnCharacterAttack(character); });
}

void Weapon::OnDisable()
{
    // Removal goes through the pointer kept by OnEnable, so it reaches the service that took the
    // listener; it is null when none was found.
    if (events_) events_->CharacterEvents().OnCharacterAttack().Remove(Services::Events::ListenerId::Of(this));
    events_.reset();
}

void Weapon::OnCharacterAttack(Character::ICharacterManager* character)
{
    // The null test matters before Initialize: manager_ is null then, so a null character would
    // compare equal and manager_ would be dereferenced below.
    if (!character || character != manager_) return;
    Engine::Transform* muzzle = muzzleEffectRoot.Get();
    if (!muzzle) return;
    auto& hub = Services::ServicesHub::Instance();
    auto levels = hub.LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    if (!level) return;
    auto vfx = hub.VfxService();
    if (!vfx) return;
    Character::ISkinHandler* skin = manager_->SkinHandler();
    Engine::Transform* skinRoot = skin ? skin->SkinRoot() : nullptr;
    // Direction comes from the skin, not from the muzzle's own rotation; without a skin root the
    // effect plays unrotated.
    const Engine::Quaternion rotation =
        skinRoot ? Engine::Quaternion::LookRotation(skinRoot->Forward()) : Engine::Quaternion::identity;
    vfx->PlayVFX(shootEffectId_, level->GetTransform(), muzzle->Position(), rotation, std::nullopt, true, true,
                 std::nullopt, std::nullopt);
}

} // namespace Brimrock::Weapon

BRIM_RECORD(Brimrock::Weapon::MultipleBulletsPoints, "Brimrock.Weapon")
BRIM_COMPONENT(Brimrock::Weapon::Weapon, "Brimrock.Weapon")
