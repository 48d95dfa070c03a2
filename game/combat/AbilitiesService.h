// The ability service the services hub builds with the event bus: random ability offers
// for a level-up choice.
//
// An offer leaves out abilities the character holds that can no longer be raised, and
// every ability with circle weapons once three held abilities carry them; the rest are
// drawn without repetition, uniformly, with the shared random generator. Nothing shows
// the offer yet (see ShowLevelUpAbilityPopup).
#pragma once

#include "engine/types/Object.h"
#include "game/combat/IAbilitiesService.h"
#include "game/combat/records/Abilities.h"
#include "game/services/events/IEventsService.h"

#include <functional>
#include <memory>
#include <vector>

namespace Brimrock::Combat {

class AbilitiesService final : public Engine::Object, public IAbilitiesService {
public:
    using ItemSelected = std::function<void(const Data::AbilityInfoPtr&)>;

    explicit AbilitiesService(std::shared_ptr<Services::Events::IEventsService> eventsService);

    // At most `abilitiesCount` of `abilityInfos`, in the order drawn.
    std::vector<Data::AbilityInfoPtr> GetPossibleAbilitiesList(const AbilitiesHandler* abilitiesHandler,
                                                               const std::vector<Data::AbilityInfoPtr>& abilityInfos,
                                                               int abilitiesCount) const;
    // Computes the offer; no screen takes it yet, so `itemSelected` is never called.
    void CreateAbilityScreen(const AbilitiesHandler* abilitiesHandler, const std::vector<Data::AbilityInfoPtr>& abilityInfos,
                             const ItemSelected& itemSelected, int abilitiesCount);
    void ShowLevelUpAbilityPopup(AbilitiesHandler* abilitiesHandler) override;

    const std::vector<Data::AbilityInfoPtr>& AngelAbilities() const { return angelAbilities_; }

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Data::SpecialEffectsData> specialEffectsData_;
    std::vector<Data::AbilityInfoPtr> angelAbilities_;
    // Never filled: the level-up list of the table is not taken yet.
    std::vector<Data::AbilityInfoPtr> levelUpAbilities_;
};

} // namespace Brimrock::Combat
