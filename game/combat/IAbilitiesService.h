// The level-up ability service, a game service of the services hub.
#pragma once

namespace Brimrock::Combat {

class AbilitiesHandler;

class IAbilitiesService {
public:
    virtual ~IAbilitiesService() = default;
    // Draws an offer of three level-up abilities for the handler's character. The choice
    // is shown nowhere yet: the offer is computed and dropped.
    virtual void ShowLevelUpAbilityPopup(AbilitiesHandler* abilitiesHandler) = 0;
};

} // namespace Brimrock::Combat
