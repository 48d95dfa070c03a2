/*
 * Passes the calls a character's abilities receive down to the component copies that do the work.
 * AddAbility turns an asset into a new Ability or an upgrade of the held one, and Ability forwards
 * start, physics step, upgrade, bullet and disable calls to its components in the asset's order.
 * The handler's Initialize has to run before AddAbility, because the manager stored there is what
 * a new ability's components are started with.
 */
#include "game/combat/abilities/AbilitiesHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/combat/IAbilitiesService.h"
#include "game/services/core/ITimeService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

// ---------------------------------------------------------------- Ability

void Ability::Awake() { timeService_ = Services::ServicesHub::Instance().TimeService(); }

void Ability::Initialize(const Data::AbilityInfoPtr& abilityInfo, Character::ICharacterManager* characterManager)
{
    abilityInfo_ = abilityInfo;
    // Cleared before the null check, so a null info leaves an ability without components, for
    // which CanUpgrade answers true.
    abilityComponents_.clear();
    if (!abilityInfo) return;
    for (const auto& source : abilityInfo->GetAbilityComponents()) {
        // Empty entries of the asset are dropped here, since the loops further down call the
        // components without a null check.
        if (!source) continue;
        abilityComponents_.push_back(source->Copy());
    }
    // One component is completely started before the next is initialised.
    for (const auto& component : abilityComponents_) {
        component->Initialize(characterManager);
        component->ApplyAbility();
    }
}

void Ability::Upgrade()
{
    for (const auto& component : abilityComponents_) component->Upgrade();
}

void Ability::AddBulletBuffs(Engine::GameObject* bullet)
{
    for (const auto& component : abilityComponents_) component->AddBulletBuff(bullet);
}

bool Ability::CanUpgrade() const
{
    for (const auto& component : abilityComponents_)
        if (!component->CanUpgraded()) return false;
    return true;
}

void Ability::FixedUpdate()
{
    // Read once per step, so the components of one ability share the same dt; without a time
    // service the engine's own step is used.
    const float dt = timeService_ ? timeService_->FixedDeltaTime() : Engine::Time::FixedDeltaTime();
    for (const auto& component : abilityComponents_) component->CustomFixedUpdate(dt);
}

void Ability::OnDisable()
{
    for (const auto& component : abilityComponents_) component->Disable();
}

// ---------------------------------------------------------------- handlers

void AbilitiesHandler::AddAbility(const Data::AbilityInfoPtr& info)
{
    if (!info) return;
    for (Ability* held : availableAbilities_) {
        // The Id decides, not the pointer: another info object with the same Id upgrades the held
        // ability, which keeps the components copied from the first one.
        if (held->AbilityInfo() && held->AbilityInfo()->Id() == info->Id()) {
            held->Upgrade();
            return;
        }
    }
    auto* ability = GetGameObject()->AddComponent<Ability>();
    ability->Initialize(info, characterManager_);
    availableAbilities_.push_back(ability);
}

void AbilitiesHandler::AddBulletBuffs(Engine::GameObject* bullet)
{
    for (Ability* ability : availableAbilities_) ability->AddBulletBuffs(bullet);
}

void HeroAbilitiesHandler::Initialize(Character::ICharacterManager* manager)
{
    AbilitiesHandler::Initialize(manager);
    auto& hub = Services::ServicesHub::Instance();
    eventsService_ = hub.EventsService();
    abilitiesService_ = hub.AbilitiesService();
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::Ability, "Brimrock.Combat")
BRIM_COMPONENT(Brimrock::Combat::AbilitiesHandler, "Brimrock.Combat")
BRIM_COMPONENT(Brimrock::Combat::HeroAbilitiesHandler, "Brimrock.Combat", .Base<Brimrock::Combat::AbilitiesHandler>())
