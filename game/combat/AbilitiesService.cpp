/*
 * Draws random ability offers for a character from a given list. ShowLevelUpAbilityPopup passes
 * its list to CreateAbilityScreen, which has GetPossibleAbilitiesList first filter the list
 * against the abilities held and then draw from what is left. The handler is only read while
 * drawing, so an offer changes nothing on the character.
 */
#include "game/combat/AbilitiesService.h"

#include "engine/math/Random.h"
#include "engine/types/TypeRegistry.h"
#include "game/combat/abilities/AbilitiesHandler.h"
#include "game/combat/abilities/OrbitAbilities.h"
#include "game/services/data/DataHub.h"

#include <algorithm>

namespace Brimrock::Combat {

AbilitiesService::AbilitiesService(std::shared_ptr<Services::Events::IEventsService> eventsService)
    : eventsService_(std::move(eventsService)), specialEffectsData_(Data::DataHub::Instance().SpecialEffects())
{
    if (specialEffectsData_) angelAbilities_ = specialEffectsData_->AngelAbilities();
}

std::vector<Data::AbilityInfoPtr> AbilitiesService::GetPossibleAbilitiesList(
    const AbilitiesHandler* abilitiesHandler, const std::vector<Data::AbilityInfoPtr>& abilityInfos,
    int abilitiesCount) const
{
    std::vector<std::string> spent;
    int circleWeapons = 0;
    if (abilitiesHandler) {
        for (const Ability* held : abilitiesHandler->AvailableAbilities()) {
            // Remembered by Id, because the offered infos are compared by Id below and need not be
            // the same objects.
            if (!held->CanUpgrade() && held->AbilityInfo()) spent.push_back(held->AbilityInfo()->Id());
            if (held->HasAbilityComponentType<CircleWeaponAbilityComponent>()) ++circleWeapons;
        }
    }
    // Counts held abilities, upgradable or not. At the limit every circle ability drops out of the
    // offer, including one that is held and could still be raised.
    const bool noMoreCircles = circleWeapons >= CircleWeaponAbilityComponent::MaxCountCanBe;
    std::vector<Data::AbilityInfoPtr> candidates;
    for (const auto& info : abilityInfos) {
        if (!info) continue;
        if (std::find(spent.begin(), spent.end(), info->Id()) != spent.end()) continue;
        if (noMoreCircles && info->HasAbilityComponentType<CircleWeaponAbilityComponent>()) continue;
        candidates.push_back(info);
    }
    std::vector<Data::AbilityInfoPtr> picks;
    // Stops early when the candidates run out: two candidates and a count of 3 give two picks. A
    // count of 0 or less gives none.
    while (!candidates.empty() && static_cast<int>(picks.size()) < abilitiesCount) {
        const int index = Engine::Random::Range(0, static_cast<int>(candidates.size()));
        picks.push_back(candidates[static_cast<std::size_t>(index)]);
        // Removing the drawn entry keeps it from being drawn again and leaves the rest for the
        // next draw.
        candidates.erase(candidates.begin() + index);
    }
    return picks;
}

void AbilitiesService::CreateAbilityScreen(const AbilitiesHandler* abilitiesHandler,
                                           const std::vector<Data::AbilityInfoPtr>& abilityInfos,
                                           const ItemSelected& /*itemSelected*/, int abilitiesCount)
{
    (void)GetPossibleAbilitiesList(abilitiesHandler, abilityInfos, abilitiesCount);
}

void AbilitiesService::ShowLevelUpAbilityPopup(AbilitiesHandler* abilitiesHandler)
{
    CreateAbilityScreen(
        abilitiesHandler, levelUpAbilities_,
        [abilitiesHandler](const Data::AbilityInfoPtr& info) {
            if (abilitiesHandler) abilitiesHandler->AddAbility(info);
        },
        3);
}

} // namespace Brimrock::Combat

// The constructor arguments registered here must be kept in step with the class's constructor.
BRIM_INTERFACE(Brimrock::Combat::IAbilitiesService, "Brimrock.Combat")
BRIM_TYPE(Brimrock::Combat::AbilitiesService, "Brimrock.Combat",
          .Implements<Brimrock::Combat::IAbilitiesService>()
              .Ctor<std::shared_ptr<Brimrock::Services::Events::IEventsService>>())
